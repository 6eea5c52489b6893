// The LV2 tuners' readouts on the host's worker, tonewise.so driven through
// its descriptor with a queued host worker (Lv2HostWorker) that each test
// steps where it wants the work to run: what run() asks for and when, what
// travels with a request, what a host without a worker gets, and the orders
// of schedule, work, response, deactivate, activate and cleanup a host may
// take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Lv2Bundle.hpp"
#include "tuner/lv2/TunerPorts.hpp"
#include "tuner/lv2/TunerUris.hpp"

namespace {

using namespace tuner::lv2port;
using lv2test::TunerInstance;

constexpr double kRate = 44100.0;
constexpr uint32_t kPeriod = 4410;  // 100 ms of audio

class TunerLv2Worker : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.isLoaded()) << library.error();
        descriptor = lv2test::findPlugin(library, GetParam());
        ASSERT_NE(descriptor, nullptr);
    }

    std::unique_ptr<TunerInstance> makeInstance(bool offerWorker = true)
    {
        auto instance = std::make_unique<TunerInstance>(descriptor, kRate, kPortCountWithReference,
                                                        offerWorker);
        instance->setControl(kReference, 440.0f);
        return instance;
    }

    // periods of 100 ms of a 440 Hz tone at amplitude, in blocks of 441
    // frames, without stepping the worker.
    void runTone(TunerInstance& instance, int periods, float amplitude = 0.5f)
    {
        const std::vector<float> tone = lv2test::sine(440.0, amplitude, kRate, kPeriod, played);
        for (int period = 0; period < periods; ++period) {
            for (uint32_t done = 0; done < kPeriod; done += 441)
                instance.run(tone.data() + done, 441);
        }
        played += uint64_t(periods) * kPeriod;
    }

    // Periods of the tone, the worker stepped after each: the readings of a
    // host whose worker keeps up.
    void runToneAndStep(TunerInstance& instance, int periods)
    {
        for (int period = 0; period < periods; ++period) {
            runTone(instance, 1);
            instance.worker().step();
        }
    }

    lv2test::Lv2Library library{"tonewise.so"};
    const LV2_Descriptor* descriptor = nullptr;
    uint64_t played = 0;
};

TEST_P(TunerLv2Worker, RunAsksForOneReadoutEvery100MsAndNoSecondWhileOneIsPending)
{
    auto instance = makeInstance();
    ASSERT_TRUE(instance->isValid());
    instance->activate();
    runTone(*instance, 10);
    EXPECT_EQ(instance->worker().scheduledCount(), 1u) << "one request, pending for 1 s";
    EXPECT_EQ(instance->control(kStatus), float(tuner::ReadoutStatus::NotActive));
    instance->worker().step();
    EXPECT_EQ(instance->worker().responseCount(), 1u);
    runTone(*instance, 3);
    EXPECT_EQ(instance->worker().scheduledCount(), 2u);
    instance->worker().step();
    runToneAndStep(*instance, 10);
    EXPECT_EQ(instance->worker().scheduledCount(), 12u);
    EXPECT_EQ(instance->worker().workCount(), 12u);
    EXPECT_EQ(instance->control(kStatus), float(tuner::ReadoutStatus::Reading));
    EXPECT_NEAR(instance->control(kFrequency), 440.0f, 0.5f);
    EXPECT_EQ(instance->control(kNote), 69.0f);
    instance->deactivate();
}

// The peak since the last request travels with the next one: a loud stretch
// while a request is pending shows in the next readout's level, though the
// last 100 ms before it were quiet.
TEST_P(TunerLv2Worker, TheNextRequestCarriesThePeakSinceTheLastOne)
{
    auto instance = makeInstance();
    ASSERT_TRUE(instance->isValid());
    instance->activate();
    runTone(*instance, 1, 0.5f);
    runTone(*instance, 1, 0.25f);  // pending: no request
    runTone(*instance, 1, 0.0f);
    instance->worker().step();
    EXPECT_NEAR(instance->control(kLevelDbfs), -6.02f, 0.01f);
    runTone(*instance, 1, 0.0f);
    ASSERT_EQ(instance->worker().scheduledCount(), 2u);
    instance->worker().step();
    EXPECT_NEAR(instance->control(kLevelDbfs), -12.04f, 0.01f);
    runTone(*instance, 1, 0.0f);
    instance->worker().step();
    EXPECT_EQ(instance->control(kLevelDbfs), kLowestLevelDbfs);
    EXPECT_EQ(instance->control(kLevel), 0.0f);
    instance->deactivate();
}

// Without a worker nothing reads the tuner: the audio passes through, the
// level ports follow every 100 ms, and the reading ports say "Not" "Active".
TEST_P(TunerLv2Worker, WithoutAWorkerPassesTheAudioAndTheLevelAndShowsNotActive)
{
    auto instance = makeInstance(false);
    ASSERT_TRUE(instance->isValid());
    instance->activate();
    const std::vector<float> tone = lv2test::sine(440.0, 0.5f, kRate, 5 * kPeriod);
    for (uint32_t done = 0; done < tone.size(); done += 441) {
        const std::vector<float>& output = instance->run(tone.data() + done, 441);
        ASSERT_EQ(std::memcmp(output.data(), tone.data() + done, 441 * sizeof(float)), 0);
    }
    EXPECT_NEAR(instance->control(kLevelDbfs), -6.02f, 0.05f);
    EXPECT_NEAR(instance->control(kLevel), 0.9f, 0.01f);
    EXPECT_EQ(instance->control(kStatus), float(tuner::ReadoutStatus::NotActive));
    EXPECT_EQ(instance->control(kFrequency), 0.0f);
    EXPECT_EQ(instance->control(kNote), 0.0f);
    const std::vector<float> silence(kPeriod, 0.0f);
    instance->run(silence.data(), kPeriod);
    EXPECT_EQ(instance->control(kLevelDbfs), kLowestLevelDbfs);
    EXPECT_EQ(instance->control(kLevel), 0.0f);
    EXPECT_EQ(instance->worker().scheduledCount(), 0u);
    instance->deactivate();
}

// A host that runs the work inside schedule_work and hands the reply back at
// once, as while free-wheeling: the readout is on the ports when run()
// returns, and the next request still comes 100 ms later.
TEST_P(TunerLv2Worker, AHostThatWorksInsideScheduleGetsTheReadoutAtOnce)
{
    auto instance = makeInstance();
    ASSERT_TRUE(instance->isValid());
    instance->worker().workInsideSchedule(true);
    instance->activate();
    runTone(*instance, 10);
    EXPECT_EQ(instance->worker().scheduledCount(), 10u);
    EXPECT_EQ(instance->worker().responseCount(), 10u);
    EXPECT_EQ(instance->control(kStatus), float(tuner::ReadoutStatus::Reading));
    EXPECT_EQ(instance->control(kNote), 69.0f);
    instance->deactivate();
}

// A request the host refuses is asked for again 100 ms later with the peak
// of both periods; a reply the host refuses does not leave the instance
// waiting for it forever.
TEST_P(TunerLv2Worker, ARefusedRequestOrReplyIsAskedForAgain)
{
    auto instance = makeInstance();
    ASSERT_TRUE(instance->isValid());
    instance->activate();
    instance->worker().refuseRequests(true);
    runTone(*instance, 1, 0.5f);
    EXPECT_EQ(instance->worker().scheduledCount(), 0u);
    instance->worker().refuseRequests(false);
    runTone(*instance, 1, 0.25f);
    ASSERT_EQ(instance->worker().scheduledCount(), 1u);
    instance->worker().step();
    EXPECT_NEAR(instance->control(kLevelDbfs), -6.02f, 0.01f);

    instance->worker().refuseResponses(true);
    runTone(*instance, 1);
    instance->worker().step();
    EXPECT_EQ(instance->worker().workCount(), 2u);
    EXPECT_EQ(instance->worker().responseCount(), 1u);
    instance->worker().refuseResponses(false);
    runTone(*instance, 1);
    EXPECT_EQ(instance->worker().scheduledCount(), 3u) << "not waiting for the lost reply";
    instance->worker().step();
    EXPECT_EQ(instance->worker().responseCount(), 2u);
    instance->deactivate();
}

// schedule, deactivate, then the host runs the work: the analysis's buffers
// are gone, so the work is dropped (no readout, no reply); activated again,
// the instance asks anew and reads.
TEST_P(TunerLv2Worker, WorkAfterDeactivateIsDropped)
{
    auto instance = makeInstance();
    ASSERT_TRUE(instance->isValid());
    instance->activate();
    runTone(*instance, 1);
    ASSERT_EQ(instance->worker().queuedRequests(), 1u);
    instance->deactivate();
    instance->worker().step();
    EXPECT_EQ(instance->worker().workCount(), 1u);
    EXPECT_EQ(instance->worker().responseCount(), 0u);
    EXPECT_EQ(instance->control(kStatus), float(tuner::ReadoutStatus::NotActive));

    instance->activate();
    runToneAndStep(*instance, 10);
    EXPECT_EQ(instance->worker().scheduledCount(), 11u);
    EXPECT_EQ(instance->control(kStatus), float(tuner::ReadoutStatus::Reading));
    EXPECT_EQ(instance->control(kNote), 69.0f);
    instance->deactivate();
}

// schedule, deactivate, activate, then the work: it belongs to the analysis
// before the restart, and is dropped; the new activation's requests are not
// held up by it.
TEST_P(TunerLv2Worker, WorkFromBeforeAReactivationIsDropped)
{
    auto instance = makeInstance();
    ASSERT_TRUE(instance->isValid());
    instance->activate();
    runTone(*instance, 1);
    instance->deactivate();
    instance->activate();
    instance->worker().step();
    EXPECT_EQ(instance->worker().responseCount(), 0u);
    runTone(*instance, 1);
    EXPECT_EQ(instance->worker().scheduledCount(), 2u);
    instance->worker().step();
    EXPECT_EQ(instance->worker().responseCount(), 1u);
    instance->deactivate();
}

// The work ran before the deactivate, its reply comes after the next
// activate: it is ignored (the ports keep what they had), and the new
// activation's pending request stays pending until its own reply.
TEST_P(TunerLv2Worker, AReplyFromBeforeAReactivationIsIgnored)
{
    auto instance = makeInstance();
    ASSERT_TRUE(instance->isValid());
    instance->activate();
    runTone(*instance, 1);
    instance->worker().runPendingWork();
    ASSERT_EQ(instance->worker().responseCount(), 1u);
    instance->deactivate();
    instance->activate();
    runTone(*instance, 1);
    ASSERT_EQ(instance->worker().scheduledCount(), 2u);
    instance->worker().deliverResponses();
    EXPECT_EQ(instance->control(kStatus), float(tuner::ReadoutStatus::NotActive));
    EXPECT_EQ(instance->control(kLevelDbfs), kLowestLevelDbfs);
    runTone(*instance, 1);
    EXPECT_EQ(instance->worker().scheduledCount(), 2u) << "the new request is still pending";
    instance->worker().step();
    EXPECT_NEAR(instance->control(kLevelDbfs), -6.02f, 0.01f);
    instance->deactivate();
}

// cleanup with a request queued, active or deactivated: the host drops the
// request with the instance (ASan sees any use of freed memory).
TEST_P(TunerLv2Worker, CleanupWithWorkPendingLeavesNothingBehind)
{
    for (bool deactivateFirst : {false, true}) {
        SCOPED_TRACE(deactivateFirst ? "deactivated" : "active");
        auto instance = makeInstance();
        ASSERT_TRUE(instance->isValid());
        instance->activate();
        runTone(*instance, 1);
        instance->worker().runPendingWork();
        runTone(*instance, 1);
        ASSERT_EQ(instance->worker().queuedRequests(), 0u);
        instance->worker().deliverResponses();
        runTone(*instance, 1);
        EXPECT_EQ(instance->worker().queuedRequests(), 1u);
        if (deactivateFirst)
            instance->deactivate();
        instance.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Tuners, TunerLv2Worker,
                         ::testing::Values(tuner::lv2uri::kStandardTuner,
                                           tuner::lv2uri::kPreciseTuner),
                         [](const auto& info) { return info.index == 0 ? "Standard" : "Precise"; });

}  // namespace
