// Where tunerhost looks for the plug-in: the directory of its own executable.
// The rules are the platform's: a slash on Linux, a backslash on Windows.
#include <gtest/gtest.h>

#include <string>

#include "host/core/AppDirectory.hpp"

namespace {

struct PathCase {
    const char* path;
    const char* directory;
    const char* fileName;
};

#if defined(_WIN32)
// The last backslash from the second character on: a program at the root
// of a drive looks for C:\tuner.dll.
TEST(AppDirectory, KeepsTheTrailingBackslashAndFindsTheRootOfADrive)
{
    const PathCase cases[] = {
        {"C:\\Tools\\tunerhost.exe", "C:\\Tools\\", "tunerhost.exe"},
        {"C:\\tunerhost.exe", "C:\\", "tunerhost.exe"},
        {"C:\\Program Files\\Tonewise\\tunerhost.exe", "C:\\Program Files\\Tonewise\\",
         "tunerhost.exe"},
        {"\\tunerhost.exe", "\\tunerhost.exe", "\\tunerhost.exe"},  // the first character is no cut
        {"tunerhost.exe", "tunerhost.exe", "tunerhost.exe"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(host::DirectoryOfPath(c.path), c.directory) << c.path;
        EXPECT_EQ(host::FileNameOfPath(c.path), c.fileName) << c.path;
    }
}

TEST(AppDirectory, ReadsThePathOfTheRunningExecutable)
{
    const std::string path = host::ExecutablePath();
    ASSERT_GT(path.size(), 3u);
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    EXPECT_EQ(host::FileNameOfPath(path), "host_plugin_tests.exe");
}
#else
TEST(AppDirectory, KeepsTheTrailingSlashAndFindsTheRootDirectory)
{
    const PathCase cases[] = {
        {"/opt/tonewise/lib/tonewise/tunerhost", "/opt/tonewise/lib/tonewise/", "tunerhost"},
        {"/tunerhost", "/", "tunerhost"},  // started from the root: looks for /tuner.so
        {"/a b/c/tunerhost", "/a b/c/", "tunerhost"},
        {"tunerhost", "tunerhost", "tunerhost"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(host::DirectoryOfPath(c.path), c.directory) << c.path;
        EXPECT_EQ(host::FileNameOfPath(c.path), c.fileName) << c.path;
    }
}

TEST(AppDirectory, ReadsThePathOfTheRunningExecutable)
{
    const std::string path = host::ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(host::FileNameOfPath(path), "host_plugin_tests");
}
#endif

}  // namespace
