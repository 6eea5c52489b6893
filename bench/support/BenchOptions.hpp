// Options of a benchmark program of its own, taken out of argv before
// Google Benchmark reads the rest (it refuses options it does not know).
#pragma once

#include <cstring>

namespace benchsupport {

// The value of the last "NAME=VALUE" argument whose "NAME=" is prefix, or
// null when there is none; every such argument is taken out of argv.
inline const char* takeOptionValue(int& argc, char** argv, const char* prefix)
{
    const char* value = nullptr;
    const std::size_t length = std::strlen(prefix);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, length) == 0)
            value = argv[i] + length;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return value;
}

// True when flag is among the arguments; every one of them is taken out.
inline bool takeFlag(int& argc, char** argv, const char* flag)
{
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0)
            found = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return found;
}

}  // namespace benchsupport
