// Checks .ico files the way Windows draws them (IconImages.hpp): every
// image readable, and every pixel its mask leaves transparent black in its
// colour image. For the tests' shell scripts.
//
//   tonewise-icon-mask-check FILE.ico...
//
// One line per image on stdout; exit status 0 when every image of every
// file passes, 1 otherwise, 2 on bad usage.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/IconImages.hpp"

namespace {

bool CheckFile(const char* path)
{
    std::ifstream stream(path, std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(stream),
                                          std::istreambuf_iterator<char>()};
    const testsupport::IconImagesCheck check =
        testsupport::CheckIconImages(testsupport::ImagesOfIcoFile(file));
    std::printf("%s:\n%s", path, check.text.c_str());
    return check.passed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Usage: tonewise-icon-mask-check FILE.ico...\n");
        return 2;
    }
    bool passed = true;
    for (int i = 1; i < argc; ++i) {
        passed = CheckFile(argv[i]) && passed;
    }
    return passed ? 0 : 1;
}
