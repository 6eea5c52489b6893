/*
 * Turns SIGINT and SIGTERM into a flag that can be asked for and a wake-up that can be polled. A
 * signal handler receives no object pointer, so the instance and the handler share two file-level
 * atomics. The constructor publishes the descriptor before it installs the handlers.
 */
#include "StopSignals.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace cli {
namespace {

// Shared with the handler; lock-free atomics are async-signal-safe.
std::atomic<int> stopSignal{0};
std::atomic<int> handlerWakeFd{-1};

void onStopSignal(int signalNumber)
{
    // write may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    stopSignal.store(signalNumber, std::memory_order_relaxed);
    const int fd = handlerWakeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
    }
    errno = savedErrno;
}

}  // namespace

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

StopSignals::StopSignals()
{
    // Forgets a stop recorded during an earlier instance's life.
    stopSignal.store(0, std::memory_order_relaxed);
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        return;
    }
    handlerWakeFd.store(wakeFd, std::memory_order_relaxed);
    struct sigaction action {};
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    // Restart interrupted writes to the output; poll() returns early anyway.
    action.sa_flags = SA_RESTART;
    installed = sigaction(SIGINT, &action, &previousInterrupt) == 0 &&
                sigaction(SIGTERM, &action, &previousTerminate) == 0;
}

StopSignals::~StopSignals()
{
    if (wakeFd < 0) {
        return;
    }
    // The old handlers return first; only then is the descriptor withdrawn and closed, since the
    // handler writes to it.
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    handlerWakeFd.store(-1, std::memory_order_relaxed);
    close(wakeFd);
}

bool StopSignals::isStopRequested() const
{
    return stopSignal.load(std::memory_order_relaxed) != 0;
}

}  // namespace cli
