// Files for the tests: temporary directories, whole-file reads and writes,
// raw recordings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
void CopyFile(const std::string& from, const std::string& to, bool executable);

// Signed 16-bit stereo frames at 44100 Hz, interleaved.
std::vector<int16_t> SineFrames(double frequencyHz, double amplitude, int frames);
void WriteRaw(const std::string& path, const std::vector<int16_t>& interleaved);

}  // namespace testsupport
