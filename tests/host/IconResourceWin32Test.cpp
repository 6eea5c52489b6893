// tunerhost.exe's icon as Windows draws it (title bar, About box, Start
// menu, list of programs): every image of its icon resources is black in
// its colour image wherever its mask leaves the background showing.
#include <gtest/gtest.h>

#include <string>

#include "host/core/AppDirectory.hpp"
#include "tests/support/IconImages.hpp"

namespace {

TEST(TunerHostExeIcon, IsBlackUnderItsMaskInEveryImage)
{
    const std::string program = host::DirectoryOfPath(host::ExecutablePath()) + "tunerhost.exe";
    const testsupport::IconImagesCheck check =
        testsupport::CheckIconImages(testsupport::IconResourcesOf(program));
    EXPECT_TRUE(check.passed) << program << ":\n" << check.text;
}

}  // namespace
