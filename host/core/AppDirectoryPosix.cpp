#include "host/core/AppDirectory.hpp"

#include <unistd.h>

#include <vector>

namespace host {

std::string DirectoryOfPath(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        return path;
    }
    return path.substr(0, slash + 1);
}

std::string FileNameOfPath(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExecutablePath()
{
    // readlink does not say whether it cut the path; a result that fills the
    // buffer is taken as cut and the buffer grows.
    std::vector<char> buffer(256);
    while (buffer.size() <= 65536) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return std::string();
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::string();
}

}  // namespace host
