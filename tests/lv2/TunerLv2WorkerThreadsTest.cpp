// The LV2 tuners with their readouts on a worker thread, as jalv and Ardour
// run them: the readout runs while run() feeds the analysis, deactivate
// and activate come while the worker works, and deactivate and cleanup
// wait for a readout in progress before they free what it reads. Run under
// ThreadSanitizer (label threaded) and AddressSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Lv2Bundle.hpp"
#include "TunerLv2PluginWorker.hpp"
#include "tuner/analysis/AnalysisChoice.hpp"
#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/lv2/TunerPorts.hpp"
#include "tuner/lv2/TunerUris.hpp"

namespace {

using namespace std::chrono_literals;
using namespace tuner::lv2port;
using lv2test::TunerInstance;

constexpr double kRate = 44100.0;
constexpr uint32_t kBlock = 256;
constexpr uint32_t kPeriod = 4410;  // 100 ms of audio

class TunerLv2WorkerThread : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.isLoaded()) << library.error();
        descriptor = lv2test::findPlugin(library, GetParam());
        ASSERT_NE(descriptor, nullptr);
    }

    void activate(TunerInstance& instance)
    {
        instance.activate();
        sinceActivation = 0;
    }

    // frames of a 440 Hz tone in blocks, the worker's replies delivered
    // after each block, as a host's audio thread does. keepingUp: before the
    // block that ends 100 ms of audio, waits until the worker has answered,
    // as a worker keeping up in real time would have, so that every 100 ms
    // brings a readout (which runs while the next blocks are fed).
    // beforeBlock: what the host does before each block.
    void runTone(
        TunerInstance& instance, uint32_t frames, bool keepingUp,
        const std::function<void()>& beforeBlock = [] {})
    {
        const std::vector<float> tone = lv2test::sine(440.0, 0.5f, kRate, frames, played);
        for (uint32_t done = 0; done < frames; done += kBlock) {
            const uint32_t block = std::min(kBlock, frames - done);
            beforeBlock();
            if (keepingUp && (sinceActivation + block) / kPeriod > sinceActivation / kPeriod) {
                instance.worker().waitUntilIdle();
                instance.worker().deliverResponses();
            }
            instance.run(tone.data() + done, block);
            instance.worker().deliverResponses();
            sinceActivation += block;
        }
        played += frames;
    }

    lv2test::Lv2Library library{"tonewise.so"};
    const LV2_Descriptor* descriptor = nullptr;
    uint64_t played = 0;
    uint64_t sinceActivation = 0;
};

TEST_P(TunerLv2WorkerThread, ReadsAToneWithItsWorkerOnAThreadOfItsOwn)
{
    TunerInstance instance(descriptor, kRate, kPortCountWithReference);
    ASSERT_TRUE(instance.isValid());
    instance.setControl(kReference, 440.0f);
    instance.worker().startThread();
    activate(instance);
    runTone(instance, uint32_t(kRate), true);
    instance.worker().waitUntilIdle();
    instance.worker().deliverResponses();
    EXPECT_EQ(instance.worker().scheduledCount(), 10u);
    EXPECT_EQ(instance.worker().responseCount(), 10u);
    EXPECT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::Reading));
    EXPECT_NEAR(instance.control(kFrequency), 440.0f, 0.5f);
    EXPECT_EQ(instance.control(kNote), 69.0f);
    instance.deactivate();
}

// Deactivated and activated again, over and over, with requests in every
// state: queued, being worked on, answered. Each activation reads afresh.
TEST_P(TunerLv2WorkerThread, DeactivatesAndActivatesWhileItsWorkerWorks)
{
    TunerInstance instance(descriptor, kRate, kPortCountWithReference);
    ASSERT_TRUE(instance.isValid());
    instance.setControl(kReference, 440.0f);
    instance.worker().startThread();
    for (uint32_t cycle = 0; cycle < 20; ++cycle) {
        activate(instance);
        runTone(instance, kPeriod + 1000 * cycle, false);
        instance.deactivate();
    }
    activate(instance);
    runTone(instance, uint32_t(kRate), true);
    instance.worker().waitUntilIdle();
    instance.worker().deliverResponses();
    EXPECT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::Reading));
    EXPECT_EQ(instance.control(kNote), 69.0f);
    instance.deactivate();
}

INSTANTIATE_TEST_SUITE_P(Tuners, TunerLv2WorkerThread,
                         ::testing::Values(tuner::lv2uri::kStandardTuner,
                                           tuner::lv2uri::kPreciseTuner),
                         [](const auto& info) { return info.index == 0 ? "Standard" : "Precise"; });

// The precise tuner's instrument, which run() hands to the core and the
// worker builds to name its readouts with.
using PreciseTunerWorkerThread = TunerLv2WorkerThread;

// The host changes the instrument before every block while the worker
// reads out on its thread, strum on and off too (the worker then hands the
// strum analysis its strings while run() feeds it); the readouts after the
// last change name the tone with the instrument it chose.
TEST_P(PreciseTunerWorkerThread, TakesAnotherInstrumentAtEveryBlockWhileItsWorkerReadsOut)
{
    TunerInstance instance(descriptor, kRate, kPreciseTunerPortCount);
    ASSERT_TRUE(instance.isValid());
    instance.setControl(kReference, 440.0f);
    for (uint32_t port = kFirstInstrumentInput; port < kFirstInstrumentOutput; ++port)
        instance.setControl(port, 0.0f);
    instance.setControl(kStrum, 1.0f);
    instance.worker().startThread();
    activate(instance);
    int block = 0;
    runTone(instance, uint32_t(kRate), true, [&] {
        instance.setControl(kTuning, float(block % tuner::kTuningChoiceCount));
        instance.setControl(kCapo, float(block % tuner::kCapoChoiceCount));
        instance.setControl(kStrum, float(block / 7 % 2));
        ++block;
    });
    instance.setControl(kTuning, float(tuner::tuningChoiceIndex("ukulele")));
    instance.setControl(kCapo, 0.0f);
    instance.setControl(kStrum, 0.0f);
    runTone(instance, uint32_t(kRate / 2), true);
    instance.worker().waitUntilIdle();
    instance.worker().deliverResponses();
    EXPECT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::Reading));
    EXPECT_EQ(instance.control(kString), 1.0f) << "the ukulele's A string";
    EXPECT_EQ(instance.control(kTargetNote), 69.0f);
    for (int number = 1; number <= tuner::kMostStrumStrings; ++number)
        EXPECT_EQ(instance.control(stringSoundingPort(number)), 0.0f)
            << "strum off, string " << number;
    instance.deactivate();
}

INSTANTIATE_TEST_SUITE_P(Tuners, PreciseTunerWorkerThread,
                         ::testing::Values(tuner::lv2uri::kPreciseTuner),
                         [](const auto&) { return "Precise"; });

// What GatedAnalysis saw, kept by the test (it outlives the analysis).
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool inReadout = false;
    bool stopped = false;
    bool destroyed = false;
    bool stoppedDuringReadout = false;
    bool destroyedDuringReadout = false;
};

// The standard analysis, whose readout waits at a gate the test opens, and
// which notes a stop or its destruction while a readout is in progress.
class GatedAnalysis : public tuner::TunerAnalysis {
public:
    explicit GatedAnalysis(Gate& gate)
        : inner(tuner::createTunerAnalysis(tuner::kStandardAnalysisName)), gate(gate)
    {}
    ~GatedAnalysis() override
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.destroyed = true;
        gate.destroyedDuringReadout = gate.destroyedDuringReadout || gate.inReadout;
        gate.changed.notify_all();
    }
    const char* name() const override { return inner->name(); }
    void setSampleRate(float sampleRateHz) override { inner->setSampleRate(sampleRateHz); }
    void start() override { inner->start(); }
    void stop() override
    {
        {
            std::lock_guard<std::mutex> lock(gate.mutex);
            gate.stopped = true;
            gate.stoppedDuringReadout = gate.stoppedDuringReadout || gate.inReadout;
            gate.changed.notify_all();
        }
        inner->stop();
    }
    float feedBlock(const float* block, int32_t frames, float* passThrough) override
    {
        return inner->feedBlock(block, frames, passThrough);
    }
    tuner::ReadoutResult runReadout(float inputLevel, float& shownFrequency) override
    {
        {
            std::unique_lock<std::mutex> lock(gate.mutex);
            gate.inReadout = true;
            gate.changed.notify_all();
            gate.changed.wait(lock, [this] { return gate.open; });
        }
        const tuner::ReadoutResult result = inner->runReadout(inputLevel, shownFrequency);
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.inReadout = false;
        return result;
    }

private:
    std::unique_ptr<tuner::TunerAnalysis> inner;
    Gate& gate;
};

// A TunerLv2Plugin on a GatedAnalysis whose first readout is in progress on
// a worker thread of the fixture's own.
class ReadoutInProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugin = std::make_unique<tuner::TunerLv2Plugin>(std::make_unique<GatedAnalysis>(gate),
                                                         kRate, false, lv2test::scheduleOf(worker));
        worker.attach(lv2test::workerInterfaceOfPlugin(), plugin.get());
        plugin->connectPort(kInput, tone.data());
        plugin->connectPort(kOutput, tone.data());
        for (uint32_t port = kFrequency; port < kStandardPortCount; ++port)
            plugin->connectPort(port, &controls[port]);
        plugin->activate();
        plugin->run(uint32_t(tone.size()));
        ASSERT_EQ(worker.queuedRequests(), 1u);
        workerThread = std::thread([this] { worker.runPendingWork(); });
        std::unique_lock<std::mutex> lock(gate.mutex);
        gate.changed.wait(lock, [this] { return gate.inReadout; });
    }

    void TearDown() override
    {
        openGate();
        if (workerThread.joinable())
            workerThread.join();
    }

    // With the readout held at the gate, gives a call that did not wait for
    // it 200 ms to reach what it must not do yet; answers whether it did
    // (seen through what the gate saw).
    template <typename Happened>
    bool happensWhileTheReadoutIsHeld(Happened happened)
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        return gate.changed.wait_for(lock, 200ms, [&] { return happened(); });
    }

    void openGate()
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
        gate.changed.notify_all();
    }

    Gate gate;
    lv2test::Lv2HostWorker worker;
    std::unique_ptr<tuner::TunerLv2Plugin> plugin;
    std::vector<float> tone = lv2test::sine(440.0, 0.5f, kRate, 4410);
    float controls[kStandardPortCount] = {};
    std::thread workerThread;
};

// deactivate() while work() runs: the analysis is stopped (its buffers
// freed) only once the readout is done, and the reply of that readout is
// not published after the next activate.
TEST_F(ReadoutInProgress, DeactivateWaitsForItBeforeStoppingTheAnalysis)
{
    std::thread deactivating([this] { plugin->deactivate(); });
    EXPECT_FALSE(happensWhileTheReadoutIsHeld([this] { return gate.stopped; }));
    openGate();
    workerThread.join();
    deactivating.join();
    EXPECT_TRUE(gate.stopped);
    EXPECT_FALSE(gate.stoppedDuringReadout);
    EXPECT_EQ(worker.responseCount(), 1u);
    plugin->activate();
    worker.deliverResponses();
    plugin->run(0);
    EXPECT_EQ(controls[kStatus], float(tuner::ReadoutStatus::NotActive));
    EXPECT_EQ(controls[kLevelDbfs], kLowestLevelDbfs);
    plugin->deactivate();
}

// cleanup while work() runs: the analysis is destroyed only once the
// readout is done.
TEST_F(ReadoutInProgress, CleanupWaitsForItBeforeDestroyingTheAnalysis)
{
    std::thread cleaningUp([this] { plugin.reset(); });
    EXPECT_FALSE(happensWhileTheReadoutIsHeld([this] { return gate.destroyed; }));
    openGate();
    workerThread.join();
    cleaningUp.join();
    EXPECT_TRUE(gate.destroyed);
    EXPECT_FALSE(gate.destroyedDuringReadout);
}

}  // namespace
