// processReplacing of tuner.so allocates nothing and makes no system call.
//
// This binary replaces the global operator new and delete; the plug-in's
// own calls to them bind to these (the executable comes first in symbol
// lookup), so every allocation inside tuner.so is counted while a counter
// is armed. A positive control proves the hook sees the plug-in.
#include <gtest/gtest.h>

#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "TunerPluginFixture.hpp"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> deallocations{0};

void* allocate(std::size_t size, std::size_t alignment = 0)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0)
        size = 1;
    void* memory = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&memory, alignment, size) != 0)
            memory = nullptr;
    } else {
        memory = std::malloc(size);
    }
    return memory;
}

void release(void* memory)
{
    if (memory == nullptr)
        return;
    if (counting.load(std::memory_order_relaxed))
        deallocations.fetch_add(1, std::memory_order_relaxed);
    std::free(memory);
}

// Counts allocations and releases from construction to destruction.
class AllocationCounter {
public:
    AllocationCounter()
    {
        allocations = 0;
        deallocations = 0;
        counting = true;
    }
    ~AllocationCounter() { counting = false; }
    long allocated() const { return allocations.load(); }
    long released() const { return deallocations.load(); }
};

}  // namespace

void* operator new(std::size_t size)
{
    if (void* memory = allocate(size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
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
    if (void* memory = allocate(size, static_cast<std::size_t>(alignment)))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(alignment));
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

namespace {

using namespace vst2;
using tunertest::TunerPlugin;

class TunerRealTime : public TunerPlugin {
protected:
    static constexpr int32_t kFrames = 1024;

    void SetUp() override
    {
        TunerPlugin::SetUp();
        input.resize(kFrames);
        output.resize(kFrames);
        for (int32_t i = 0; i < kFrames; ++i)
            input[i] = 0.5f * std::sin(static_cast<float>(i) * 0.0627f);
    }
    // Eight blocks: the analyzer fills its 3528-sample block and then drops
    // samples, so every state the audio thread meets is crossed.
    void processBlocks(int blocks = 8)
    {
        for (int block = 0; block < blocks; ++block)
            process(input.data(), output.data(), kFrames);
        process(input.data(), output.data(), 0);
    }

    std::vector<float> input;
    std::vector<float> output;
};

TEST_F(TunerRealTime, ProcessingAllocatesNothingAfterConstructionResumeOrSuspend)
{
    {
        AllocationCounter counter;
        processBlocks();
        EXPECT_EQ(counter.allocated(), 0) << "after construction";
        EXPECT_EQ(counter.released(), 0) << "after construction";
    }
    {
        AllocationCounter counter;
        send(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        send(effMainsChanged, 0, 1);
        EXPECT_GT(counter.allocated(), 0) << "the hook must see the plug-in's own allocations";
    }
    {
        AllocationCounter counter;
        processBlocks();
        EXPECT_EQ(counter.allocated(), 0) << "after resume";
        EXPECT_EQ(counter.released(), 0) << "after resume";
    }
    send(effMainsChanged, 0, 0);
    {
        AllocationCounter counter;
        processBlocks();
        EXPECT_EQ(counter.allocated(), 0) << "after suspend";
        EXPECT_EQ(counter.released(), 0) << "after suspend";
    }
}

TEST_F(TunerRealTime, TheEntryPointCreatesNothingForAHostWithoutAVersion)
{
    vst2test::testHost().versionAnswer = 0;
    AllocationCounter counter;
    EXPECT_EQ(tunertest::tunerLibrary().create(vst2test::testHostCallback), nullptr);
    EXPECT_EQ(counter.allocated(), 0);
}

// Runs work in a child process under seccomp's strict mode, where any
// system call but read, write, exit and sigreturn kills the process, and
// describes how the child ended ("exited 0" when work made no system call).
template <typename Work>
std::string runWithoutSystemCalls(Work work)
{
    const pid_t child = fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0)
            syscall(SYS_exit, 2);
        work();
        syscall(SYS_exit, 0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return "waitpid failed";
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exited " + std::to_string(WEXITSTATUS(status));
}

TEST_F(TunerRealTime, ProcessingMakesNoSystemCall)
{
    ASSERT_EQ(runWithoutSystemCalls([] { (void)syscall(SYS_getppid); }), "killed by signal 9")
        << "the harness must catch a system call";

    for (bool resumed : {false, true}) {
        if (resumed)
            send(effMainsChanged, 0, 1);
        // Run every path once in the parent first, so that nothing is left
        // to bind or fault in lazily inside the child.
        processBlocks();
        if (resumed)
            send(effMainsChanged, 0, 1);
        EXPECT_EQ(runWithoutSystemCalls([this] { processBlocks(); }), "exited 0")
            << (resumed ? "after resume" : "after construction");
    }
}

}  // namespace
