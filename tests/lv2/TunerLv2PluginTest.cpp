// tonewise.so as an LV2 host sees it: loaded with dlopen and driven through
// its descriptor only, with a host worker that the tests step. The audio
// passes through bit for bit, the readout is asked of the worker every
// 100 ms of audio whatever the host's block sizes, and the output ports
// carry the reading once the worker has made it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Lv2Bundle.hpp"
#include "tuner/lv2/TunerPorts.hpp"
#include "tuner/lv2/TunerUris.hpp"

namespace {

using namespace tuner::lv2port;
using lv2test::TunerInstance;

class TunerLv2Plugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(library.isLoaded()) << library.error();
        descriptor = lv2test::findPlugin(library, tuner::lv2uri::kStandardTuner);
        ASSERT_NE(descriptor, nullptr);
    }

    // Runs samples through instance in blocks of the given sizes, in turn,
    // stepping its worker after each block, and answers the output.
    static std::vector<float> runInBlocks(TunerInstance& instance,
                                          const std::vector<float>& samples,
                                          const std::vector<uint32_t>& blockSizes,
                                          bool inPlace = false)
    {
        std::vector<float> output;
        size_t next = 0;
        for (size_t done = 0; done < samples.size(); next = (next + 1) % blockSizes.size()) {
            const uint32_t frames =
                uint32_t(std::min<size_t>(blockSizes[next], samples.size() - done));
            const std::vector<float>& out = instance.run(samples.data() + done, frames, inPlace);
            output.insert(output.end(), out.begin(), out.end());
            instance.worker().step();
            done += frames;
        }
        return output;
    }

    lv2test::Lv2Library library{"tonewise.so"};
    const LV2_Descriptor* descriptor = nullptr;
};

TEST_F(TunerLv2Plugin, TheBinaryDescribesTheStandardAndThePreciseTuner)
{
    auto entry = reinterpret_cast<LV2_Descriptor_Function>(library.symbol("lv2_descriptor"));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry(0)->URI, "https://tonewise.org/plugins/tuner");
    EXPECT_STREQ(entry(1)->URI, "https://tonewise.org/plugins/tuner-precise");
    EXPECT_EQ(entry(2), nullptr);
    EXPECT_EQ(entry(1000), nullptr);
    EXPECT_EQ(descriptor->extension_data("http://lv2plug.in/ns/ext/state#interface"), nullptr);
    const auto* worker =
        static_cast<const LV2_Worker_Interface*>(descriptor->extension_data(LV2_WORKER__interface));
    ASSERT_NE(worker, nullptr);
    EXPECT_NE(worker->work, nullptr);
    EXPECT_NE(worker->work_response, nullptr);
}

// The precise tuner names a 440 Hz tone against its reference port: A at
// 440 Hz, A# one cent sharp at 415 Hz.
TEST_F(TunerLv2Plugin, ThePreciseTunerNamesTheNoteAgainstItsReferencePort)
{
    const LV2_Descriptor* precise = lv2test::findPlugin(library, tuner::lv2uri::kPreciseTuner);
    ASSERT_NE(precise, nullptr);
    for (const auto& [reference, note] : {std::pair{440.0f, 69.0f}, std::pair{415.0f, 70.0f}}) {
        SCOPED_TRACE(reference);
        TunerInstance instance(precise, 44100.0, kPortCountWithReference);
        ASSERT_TRUE(instance.isValid());
        instance.setControl(kReference, reference);
        instance.activate();
        runInBlocks(instance, lv2test::sine(440.0, 0.5f, 44100.0, 44100), {512});
        EXPECT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::Reading));
        EXPECT_NEAR(instance.control(kFrequency), 440.0f, 0.1f);
        EXPECT_EQ(instance.control(kNote), note);
        instance.deactivate();
    }
}

TEST_F(TunerLv2Plugin, PassesItsInputThroughBitForBitInPlaceOrNot)
{
    // A tone with the samples a float can hold that arithmetic would
    // change: a NaN, infinities, a denormal, negative zero.
    std::vector<float> samples = lv2test::sine(440.0, 0.5f, 44100.0, 20000);
    samples[100] = NAN;
    samples[101] = INFINITY;
    samples[102] = -INFINITY;
    samples[103] = 1e-40f;
    samples[104] = -0.0f;
    for (bool inPlace : {false, true}) {
        TunerInstance instance(descriptor, 44100.0);
        ASSERT_TRUE(instance.isValid());
        instance.activate();
        const std::vector<float> output =
            runInBlocks(instance, samples, {1, 64, 4410, 0, 1023, 8192}, inPlace);
        ASSERT_EQ(output.size(), samples.size());
        EXPECT_EQ(std::memcmp(output.data(), samples.data(), samples.size() * sizeof(float)), 0)
            << (inPlace ? "in place" : "separate buffers");
        instance.deactivate();
    }
}

TEST_F(TunerLv2Plugin, ReadsA440HzToneOnItsOutputPorts)
{
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        TunerInstance instance(descriptor, rate);
        ASSERT_TRUE(instance.isValid());
        instance.activate();
        runInBlocks(instance, lv2test::sine(440.0, 0.5f, rate, uint32_t(rate / 2)), {512});
        EXPECT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::Reading));
        EXPECT_NEAR(instance.control(kFrequency), 440.0f, 0.5f);
        EXPECT_EQ(instance.control(kNote), 69.0f);
        EXPECT_EQ(instance.control(kNoteName), 0.0f);
        EXPECT_EQ(instance.control(kOctave), 4.0f);
        EXPECT_NEAR(instance.control(kDeviation), 0.0f, 2.0f);
        EXPECT_NEAR(instance.control(kLevelDbfs), -6.02f, 0.05f);
        EXPECT_NEAR(instance.control(kLevel), 0.9f, 0.01f);
        instance.deactivate();
    }
}

// The readout is asked for after exactly 100 ms of audio (4410 frames at
// 44.1 kHz) and every 4410 frames from then on, whatever the blocks look
// like; run() only asks, the worker's work makes the readout.
TEST_F(TunerLv2Plugin, ReadsOutEvery100MsOfAudioCountedInFrames)
{
    TunerInstance instance(descriptor, 44100.0);
    ASSERT_TRUE(instance.isValid());
    ASSERT_NE(instance.worker().interface(), nullptr);
    instance.activate();
    const std::vector<float> tone = lv2test::sine(440.0, 0.5f, 44100.0, 4409);
    runInBlocks(instance, tone, {1000, 7});
    EXPECT_EQ(instance.worker().scheduledCount(), 0u);
    EXPECT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::NotActive))
        << "no readout yet";
    EXPECT_EQ(instance.control(kLevelDbfs), kLowestLevelDbfs);
    const float oneMore[] = {0.5f};
    instance.run(oneMore, 1);
    EXPECT_EQ(instance.worker().queuedRequests(), 1u);
    EXPECT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::NotActive))
        << "run() only asks";
    instance.worker().step();
    EXPECT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::Reading));
    EXPECT_EQ(instance.control(kLevelDbfs), 20.0f * std::log10(0.5f));

    // Silence: the next readout, 4410 frames on, says "No" "Signal".
    const std::vector<float> silence(4409, 0.0f);
    instance.run(silence.data(), 4409);
    instance.worker().step();
    EXPECT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::Reading));
    instance.run(silence.data(), 1);
    instance.worker().step();
    EXPECT_EQ(instance.worker().scheduledCount(), 2u);
    EXPECT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::NoSignal));
    EXPECT_EQ(instance.control(kFrequency), 0.0f);
    EXPECT_EQ(instance.control(kLevelDbfs), kLowestLevelDbfs);
}

TEST_F(TunerLv2Plugin, StartsAfreshWhenActivatedAgain)
{
    TunerInstance instance(descriptor, 44100.0);
    ASSERT_TRUE(instance.isValid());
    instance.activate();
    runInBlocks(instance, lv2test::sine(110.0, 0.5f, 44100.0, 22050), {256});
    EXPECT_EQ(instance.control(kNote), 45.0f);
    instance.deactivate();
    instance.activate();
    // The count starts again: half a readout period of 440 Hz shows the old
    // reading, a whole one the new note.
    runInBlocks(instance, lv2test::sine(440.0, 0.5f, 44100.0, 4400), {256});
    EXPECT_EQ(instance.control(kNote), 45.0f);
    runInBlocks(instance, lv2test::sine(440.0, 0.5f, 44100.0, 4410 * 3, 4400), {256});
    EXPECT_EQ(instance.control(kNote), 69.0f);
}

TEST_F(TunerLv2Plugin, RefusesARateItCannotRunAt)
{
    const LV2_Feature* const features[] = {nullptr};
    for (double rate : {0.0, -44100.0, double(NAN)}) {
        EXPECT_EQ(
            descriptor->instantiate(descriptor, rate, lv2test::bundlePath().c_str(), features),
            nullptr)
            << rate;
    }
}

}  // namespace
