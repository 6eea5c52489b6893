/*
 * Plays the host's part of an LV2 worker around two rings. What the plug-in schedules goes into
 * the requests ring, work() takes it from there, and what work() answers waits in the responses
 * ring until deliverResponses hands it to work_response. Without the thread, the caller or
 * scheduleWork itself drives these steps; with it, a semaphore wakes threadLoop. The scheduled and
 * worked counts tell waitUntilIdle when the two sides are level.
 */
#include "Lv2HostWorker.hpp"

#include <time.h>

#include <cerrno>
#include <cstring>

namespace lv2test {
namespace {

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

// Both counters only grow, and their unsigned difference is the fill level, right even after they
// wrap because 16 divides 2^32. With written 18 and taken 3, 15 are queued, so the message goes
// into slot 2; at written 19 the ring is full.
bool MessageRing::push(uint32_t size, const void* data)
{
    const uint32_t next = written.load(std::memory_order_relaxed);
    if (size > kMaxBytes || next - taken.load(std::memory_order_acquire) >= kSlots)
        return false;
    Message& slot = slots[next % kSlots];
    slot.size = size;
    // An empty message may come with null data, which memcpy must not be given even for zero
    // bytes.
    if (size > 0)
        std::memcpy(slot.bytes, data, size);
    // Stored after the slot is filled: pop's acquire load then sees the whole message.
    written.store(next + 1, std::memory_order_release);
    return true;
}

bool MessageRing::pop(Message& message)
{
    const uint32_t next = taken.load(std::memory_order_relaxed);
    if (next == written.load(std::memory_order_acquire))
        return false;
    const Message& slot = slots[next % kSlots];
    message.size = slot.size;
    std::memcpy(message.bytes, slot.bytes, slot.size);
    // Gives the slot back only after the copy, since push may overwrite it from here on.
    taken.store(next + 1, std::memory_order_release);
    return true;
}

uint32_t MessageRing::count() const
{
    return written.load(std::memory_order_acquire) - taken.load(std::memory_order_acquire);
}

// The feature points into this object, which must therefore outlive the plug-in's use of it.
Lv2HostWorker::Lv2HostWorker()
    : schedule{this, scheduleWork}, scheduleFeature{LV2_WORKER__schedule, &schedule}
{
    sem_init(&wake, 0, 0);
}

Lv2HostWorker::~Lv2HostWorker()
{
    // The thread waits on the semaphore, so it has to be joined before that is destroyed.
    stopThread();
    sem_destroy(&wake);
}

bool Lv2HostWorker::attach(const LV2_Descriptor* descriptor, LV2_Handle instanceToServe)
{
    attach(
        static_cast<const LV2_Worker_Interface*>(descriptor->extension_data(LV2_WORKER__interface)),
        instanceToServe);
    return workerInterface != nullptr;
}

// These are plain fields that threadLoop reads, so attach before startThread.
void Lv2HostWorker::attach(const LV2_Worker_Interface* interfaceToCall, LV2_Handle instanceToServe)
{
    workerInterface = interfaceToCall;
    instance = instanceToServe;
}

LV2_Worker_Status Lv2HostWorker::scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size,
                                              const void* data)
{
    auto* worker = static_cast<Lv2HostWorker*>(handle);
    if (worker->refusingRequests || !worker->requests.push(size, data))
        return LV2_WORKER_ERR_NO_SPACE;
    // Refused requests are not counted, or waitUntilIdle would wait for work that never comes.
    worker->scheduled.fetch_add(1, std::memory_order_acq_rel);
    if (worker->threaded.load(std::memory_order_acquire)) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        sem_post(&worker->wake);
        worker->scheduleSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    } else if (worker->immediateWork) {
        // The plug-in gets work_response and end_run before its own schedule_work call has
        // returned.
        worker->step();
    }
    return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status Lv2HostWorker::respond(LV2_Worker_Respond_Handle handle, uint32_t size,
                                         const void* data)
{
    auto* worker = static_cast<Lv2HostWorker*>(handle);
    if (worker->refusing.load(std::memory_order_acquire) || !worker->responses.push(size, data))
        return LV2_WORKER_ERR_NO_SPACE;
    worker->responded.fetch_add(1, std::memory_order_acq_rel);
    return LV2_WORKER_SUCCESS;
}

double Lv2HostWorker::takeScheduleSeconds()
{
    const double seconds = scheduleSeconds;
    scheduleSeconds = 0.0;
    return seconds;
}

// Queued or immediate, work() alone, so that a test of run() under seccomp
// can step the worker too; threaded, timed, and waitUntilIdle told.
void Lv2HostWorker::work(const MessageRing::Message& request)
{
    if (!threaded.load(std::memory_order_acquire)) {
        workerInterface->work(instance, respond, this, request.size, request.bytes);
        worked.fetch_add(1, std::memory_order_acq_rel);
        return;
    }
    const double start = threadCpuSeconds();
    workerInterface->work(instance, respond, this, request.size, request.bytes);
    const double seconds = threadCpuSeconds() - start;
    if (seconds > worstWork.load(std::memory_order_relaxed))
        worstWork.store(seconds, std::memory_order_release);
    // Counting under the mutex keeps a waiter that has just checked the counts from missing the
    // notification.
    std::lock_guard<std::mutex> lock(idleMutex);
    worked.fetch_add(1, std::memory_order_acq_rel);
    idle.notify_all();
}

void Lv2HostWorker::runPendingWork()
{
    MessageRing::Message request;
    while (workerInterface != nullptr && requests.pop(request))
        work(request);
}

void Lv2HostWorker::deliverResponses()
{
    if (workerInterface == nullptr)
        return;
    MessageRing::Message response;
    while (responses.pop(response))
        workerInterface->work_response(instance, response.size, response.bytes);
    if (workerInterface->end_run != nullptr)
        workerInterface->end_run(instance);
}

void Lv2HostWorker::step()
{
    runPendingWork();
    deliverResponses();
}

void Lv2HostWorker::startThread()
{
    if (thread.joinable())
        return;
    stopping.store(false, std::memory_order_release);
    // Set before the thread exists, so that its first work() is already timed and notified.
    threaded.store(true, std::memory_order_release);
    thread = std::thread([this] { threadLoop(); });
    // Requests queued before are the thread's too.
    for (uint32_t n = requests.count(); n > 0; --n)
        sem_post(&wake);
}

void Lv2HostWorker::stopThread()
{
    if (!thread.joinable())
        return;
    stopping.store(true, std::memory_order_release);
    sem_post(&wake);
    thread.join();
    threaded.store(false, std::memory_order_release);
}

void Lv2HostWorker::threadLoop()
{
    // One post per request, one more for the stop.
    MessageRing::Message request;
    // A signal can interrupt the wait, which must not end the loop.
    while (sem_wait(&wake) == 0 || errno == EINTR) {
        if (stopping.load(std::memory_order_acquire))
            return;
        // May find nothing: stopping with 2 requests queued leaves their 2 posts, and the next
        // startThread adds 2 more.
        if (workerInterface != nullptr && requests.pop(request))
            work(request);
    }
}

// Needs the thread running and an interface attached, otherwise outstanding requests are never
// counted as worked.
void Lv2HostWorker::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(idleMutex);
    idle.wait(lock, [this] {
        return worked.load(std::memory_order_acquire) == scheduled.load(std::memory_order_acquire);
    });
}

}  // namespace lv2test
