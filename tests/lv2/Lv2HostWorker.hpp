// The host's side of the LV2 worker for one plug-in instance, as the tests
// and the benchmark play host: the work:schedule feature handed to
// instantiate, a queue of requests, a queue of responses, and who runs
// work() when.
//
// Queued (the default): schedule_work only queues the request, and the
// caller runs the work when it chooses (runPendingWork, step), which lets a
// test put work() at any point between the instance's other calls.
// Threaded (startThread): a thread of this object runs work() as soon as a
// request comes, as jalv and Ardour run their workers.
// Immediate (workInsideSchedule): schedule_work itself runs work() and
// delivers its response, as a host may while free-wheeling.
//
// Either way schedule_work and respond only copy into fixed slots (no
// allocation, no lock), and in queued mode they make no system call, so a
// test of run() counts only the plug-in. The threaded mode wakes its
// thread with a semaphore, as the hosts do.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/worker/worker.h>
#include <semaphore.h>

#include <array>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace lv2test {

// Messages between two threads, one writing and one reading, in fixed slots.
class MessageRing {
public:
    static constexpr uint32_t kSlots = 16;
    static constexpr uint32_t kMaxBytes = 512;

    struct Message {
        uint32_t size = 0;
        alignas(16) unsigned char bytes[kMaxBytes];
    };

    // Writer. False, and nothing queued, when full or size is too large.
    bool push(uint32_t size, const void* data);
    // Reader. False when empty.
    bool pop(Message& message);
    // Either thread: the messages queued now.
    uint32_t count() const;

private:
    std::array<Message, kSlots> slots;
    std::atomic<uint32_t> written{0};
    std::atomic<uint32_t> taken{0};
};

class Lv2HostWorker {
public:
    Lv2HostWorker();
    ~Lv2HostWorker();
    Lv2HostWorker(const Lv2HostWorker&) = delete;
    Lv2HostWorker& operator=(const Lv2HostWorker&) = delete;

    // The work:schedule feature to hand to instantiate.
    const LV2_Feature* feature() const { return &scheduleFeature; }
    // The instance the work is for, after instantiate; false when the
    // plug-in has no worker interface.
    bool attach(const LV2_Descriptor* descriptor, LV2_Handle instance);
    // The same with the worker interface itself.
    void attach(const LV2_Worker_Interface* workerInterface, LV2_Handle instance);
    // The instance's worker interface, or null before attach.
    const LV2_Worker_Interface* interface() const { return workerInterface; }

    // Queued mode, any one thread: runs work() for every queued request.
    void runPendingWork();
    // The audio thread, after run(): work_response() for every response,
    // then end_run() if the plug-in has it.
    void deliverResponses();
    // Queued mode: runPendingWork, then deliverResponses.
    void step();

    // Threaded mode from now on: work() runs on a thread of this object.
    void startThread();
    // Ends the thread once it is between two work() calls; requests still
    // queued stay queued (a host that stops its worker drops them).
    void stopThread();
    // Threaded mode, not the audio thread: waits until every request
    // scheduled so far has been worked on.
    void waitUntilIdle();

    // Requests, queued, not worked on yet (either mode).
    uint32_t queuedRequests() const { return requests.count(); }
    // Requests the plug-in scheduled and this worker accepted.
    uint32_t scheduledCount() const { return scheduled.load(std::memory_order_acquire); }
    // work() calls made, and responses the plug-in sent through respond.
    uint32_t workCount() const { return worked.load(std::memory_order_acquire); }
    uint32_t responseCount() const { return responded.load(std::memory_order_acquire); }
    // Threaded mode: the longest single work() call so far, on the thread's
    // processor clock.
    double worstWorkSeconds() const { return worstWork.load(std::memory_order_acquire); }
    // Threaded mode, the audio thread: the wall-clock time schedule_work
    // spent waking the thread (a system call) since the last call; the
    // benchmark counts it apart from the plug-in's own time.
    double takeScheduleSeconds();
    // From now on schedule_work, or respond, refuses every message, as a
    // host whose queue is full does.
    void refuseRequests(bool refuse) { refusingRequests = refuse; }
    void refuseResponses(bool refuse) { refusing.store(refuse, std::memory_order_release); }
    // Immediate mode on or off (from the audio thread, between runs).
    void workInsideSchedule(bool immediate) { immediateWork = immediate; }

private:
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size,
                                          const void* data);
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, uint32_t size,
                                     const void* data);
    void work(const MessageRing::Message& request);
    void threadLoop();

    LV2_Worker_Schedule schedule;
    LV2_Feature scheduleFeature;
    const LV2_Worker_Interface* workerInterface = nullptr;
    LV2_Handle instance = nullptr;

    MessageRing requests;
    MessageRing responses;
    std::atomic<uint32_t> scheduled{0};
    std::atomic<uint32_t> worked{0};
    std::atomic<uint32_t> responded{0};
    std::atomic<double> worstWork{0.0};
    std::atomic<bool> refusing{false};
    double scheduleSeconds = 0.0;   // the audio thread's
    bool refusingRequests = false;  // the audio thread's
    bool immediateWork = false;     // the audio thread's

    std::atomic<bool> threaded{false};
    std::atomic<bool> stopping{false};
    sem_t wake;
    std::thread thread;
    std::mutex idleMutex;
    std::condition_variable idle;
};

}  // namespace lv2test
