// Proof that code allocates nothing and makes no system call, for tests of
// the audio thread.
//
// Linking tonewise_test_allocation_hook replaces the global operator new and
// delete of the whole test program: a plug-in it loads binds its own calls
// to them too (the executable comes first in symbol lookup), so every
// allocation inside the plug-in is counted while an AllocationCounter lives.
// Give each such test a positive control that proves the hook sees the code.
#pragma once

#include <string>

namespace testsupport {

// Counts allocations and releases from construction to destruction.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long allocated() const;
    long released() const;
};

// Runs work in a child process under seccomp's strict mode, where any
// system call but read, write, exit and sigreturn kills the process, and
// describes how the child ended ("exited 0" when work made no system call).
// Run work once in the parent first, so that nothing is left to bind or
// fault in lazily inside the child.
std::string runWithoutSystemCalls(void (*work)(void*), void* context);

template <typename Work>
std::string runWithoutSystemCalls(Work work)
{
    return runWithoutSystemCalls([](void* context) { (*static_cast<Work*>(context))(); }, &work);
}

}  // namespace testsupport
