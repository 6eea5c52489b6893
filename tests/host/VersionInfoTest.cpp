// tunerhost's version as the About box and the desktop entry show it, from
// the project version (TONEWISE_VERSION_* come from CMake's PROJECT_VERSION_*).
#include <gtest/gtest.h>

#include <string>

#include "host/core/VersionInfo.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

const std::string kMajor = std::to_string(TONEWISE_VERSION_MAJOR);
const std::string kMinor = std::to_string(TONEWISE_VERSION_MINOR);
const std::string kPatch = std::to_string(TONEWISE_VERSION_PATCH);

TEST(Version, AboutLineDesktopEntryAndAppStreamReleaseCarryTheProjectVersion)
{
    // "major.minor (patch)" for people, four parts for the file version.
    const std::string productVersion = kMajor + "." + kMinor + " (" + kPatch + ")";
    const std::string fileVersion = kMajor + "." + kMinor + "." + kPatch + ".0";
    EXPECT_EQ(host::AboutVersionLine(), "Version " + productVersion);
    EXPECT_EQ(host::FileVersion(), fileVersion);
    const std::string entry = testsupport::ReadFile(TONEWISE_DESKTOP_ENTRY);
    EXPECT_NE(entry.find("\nExec=tunerhost\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=tunerhost\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nX-Tonewise-Version=" + fileVersion + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("version " + productVersion), std::string::npos) << entry;
    const std::string metainfo = testsupport::ReadFile(TONEWISE_METAINFO);
    const std::string version = kMajor + "." + kMinor + "." + kPatch;
    EXPECT_NE(metainfo.find("<release version=\"" + version + "\" date=\""), std::string::npos)
        << metainfo;
}

}  // namespace
