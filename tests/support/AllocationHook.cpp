/*
 * Counts heap traffic by replacing the global operators new and delete: the forms of new lead to
 * allocate, those of delete to release, and both add to shared atomic counters while the counting
 * flag is set. An AllocationCounter zeroes the counters and opens that window, then closes it when
 * destroyed. The counters are global, so it sees the work of all threads, and two counters must
 * not overlap. Separately, runWithoutSystemCalls judges work by how a forked child ends.
 */
#include "AllocationHook.hpp"

#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> deallocations{0};

void* allocate(std::size_t size, std::size_t alignment = 0)
{
    // Counted before the memory is asked for, so a request that fails counts too.
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which allocateOrThrow would take for exhaustion and turn into
    // bad_alloc.
    if (size == 0)
        size = 1;
    void* memory = nullptr;
    // Plain new passes 0 and takes malloc; an alignment of 64 takes posix_memalign. free accepts
    // memory from either, so release needs no alignment.
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&memory, alignment, size) != 0)
            memory = nullptr;
    } else {
        memory = std::malloc(size);
    }
    return memory;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = 0)
{
    if (void* memory = allocate(size, alignment))
        return memory;
    throw std::bad_alloc();
}

void release(void* memory)
{
    // Deleting null is legal and frees nothing, so it must not count as a release.
    if (memory == nullptr)
        return;
    if (counting.load(std::memory_order_relaxed))
        deallocations.fetch_add(1, std::memory_order_relaxed);
    std::free(memory);
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, std::size_t(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, std::size_t(alignment));
}
void operator delete(void* memory) noexcept
{
    release(memory);
}
void operator delete[](void* memory) noexcept
{
    release(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    release(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    release(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    release(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    release(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    release(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    release(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    release(memory);
}

namespace testsupport {

AllocationCounter::AllocationCounter()
{
    // The flag goes up last, so that no allocation already counted is wiped by the zeroing.
    allocations = 0;
    deallocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    counting = false;
}

long AllocationCounter::allocated() const
{
    return allocations.load();
}

long AllocationCounter::released() const
{
    return deallocations.load();
}

std::string runWithoutSystemCalls(void (*work)(void*), void* context)
{
    const pid_t child = fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0)
            syscall(SYS_exit, 2);
        work(context);
        // The raw call ends the child with exit; glibc's _exit uses exit_group, which strict mode
        // kills, and finished work would then look like a forbidden call.
        syscall(SYS_exit, 0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return "waitpid failed";
    // A forbidden system call reads "killed by signal 9"; "exited 2" means strict mode could not
    // be entered.
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exited " + std::to_string(WEXITSTATUS(status));
}

}  // namespace testsupport
