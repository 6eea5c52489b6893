// Waiting for a condition in the tests of the Windows build: for a window,
// a text, a count of captured blocks. The limit guards against hanging; it
// is never a measure of speed. (The Linux tests have the same in
// ChildProcess.hpp.)
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// Calls done every 50 ms until it answers true (then true) or the limit
// has passed (then false).
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace testsupport
