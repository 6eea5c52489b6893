// Where the running program lives, on Windows.
#include <windows.h>

#include "host/core/AppDirectory.hpp"

namespace host {
namespace {

// The buffer GetModuleFileNameA fills: MAX_PATH characters. The system cuts
// a longer path, always ending it inside the buffer; the plug-in path made
// from a cut one is wrong, and loading then fails.
constexpr DWORD kPathBufferChars = 260;

// The last backslash at index 1 or later, or npos.
std::string::size_type LastSeparator(const std::string& path)
{
    for (std::string::size_type i = path.size(); i-- > 1;) {
        if (path[i] == '\\') {
            return i;
        }
    }
    return std::string::npos;
}

}  // namespace

std::string DirectoryOfPath(const std::string& path)
{
    const std::string::size_type separator = LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(0, separator + 1);
}

std::string FileNameOfPath(const std::string& path)
{
    const std::string::size_type separator = LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string ExecutablePath()
{
    char buffer[kPathBufferChars] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, kPathBufferChars);
    if (length == 0) {
        return std::string();
    }
    return std::string(buffer, length < kPathBufferChars ? length : kPathBufferChars - 1);
}

}  // namespace host
