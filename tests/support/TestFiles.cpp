/*
 * Creates and removes scratch directories, moves whole files in and out of memory, and generates
 * sine recordings. SineFrames makes the samples and WriteRaw stores them through WriteFile, which
 * replaces old content and throws when the stream reports an error.
 */
#include "tests/support/TestFiles.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/tonewise-test-XXXXXX";
    // mkdtemp replaces the X's in pattern itself, so the string holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("Cannot create a temporary directory from " + pattern);
    }
    m_path = pattern;
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failures there instead of throwing, which a destructor
    // must not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("Cannot write " + path);
    }
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void CopyFile(const std::string& from, const std::string& to, bool executable)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    if (executable) {
        std::filesystem::permissions(to, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    }
}

std::vector<int16_t> SineFrames(double frequencyHz, double amplitude, int frames)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double value = amplitude * 32767.0 * std::sin(2.0 * M_PI * frequencyHz * i / 44100.0);
        // One sample goes to both channels: frame 3 fills elements 6 and 7.
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(std::lround(value));
    }
    return samples;
}

void WriteRaw(const std::string& path, const std::vector<int16_t>& interleaved)
{
    WriteFile(path, std::string(reinterpret_cast<const char*>(interleaved.data()),
                                interleaved.size() * sizeof(int16_t)));
}

}  // namespace testsupport
