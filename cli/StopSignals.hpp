// SIGINT and SIGTERM as a request to stop instead of an abrupt end, so that a
// live run can stop its capture and restore the terminal line before it exits.
//
// While an instance lives, both signals run a handler that only records the
// signal and writes to an eventfd (both async-signal-safe); the main loop
// polls that descriptor. The previous handlers come back with the destructor.
// One instance at a time per process.
#pragma once

#include <signal.h>

namespace cli {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();

    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // False when the descriptor or a handler could not be set up.
    bool isInstalled() const { return installed; }
    // Readable once a stop was requested.
    int getWakeFd() const { return wakeFd; }
    bool isStopRequested() const;

private:
    int wakeFd = -1;
    bool installed = false;
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
};

}  // namespace cli
