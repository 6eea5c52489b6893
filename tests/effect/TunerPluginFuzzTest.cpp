// A misbehaving host: random opcodes, indices, values and floats, null where
// a buffer is expected, buffers of exactly the promised sizes otherwise,
// processing in between; texts for effString2Parameter that are random or
// that a parameter takes. Both plug-ins must neither crash nor trip a
// sanitizer. Fixed seed, so a failure repeats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "TunerPluginFixture.hpp"

namespace {

using namespace vst2;
using tunertest::tunerLibrary;
using vst2test::dispatch;
using vst2test::testHostCallback;

constexpr int kCalls = 20000;
constexpr int32_t kMaxFrames = 1024;

class RandomHost {
public:
    explicit RandomHost(uint32_t seed) : random(seed) {}

    int32_t opcode()
    {
        // Mostly the published range, sometimes far outside it.
        if (chance(0.05))
            return pick<int32_t>({-1, 78, 100, 1000, std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max()});
        return std::uniform_int_distribution<int32_t>(0, 77)(random);
    }
    int32_t index()
    {
        return pick<int32_t>({0, 0, 1, -1, 2, 3, 4, 5, 6, 23, 24, 1000,
                              std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max()});
    }
    intptr_t value()
    {
        return pick<intptr_t>({0, 0, 1, 1, -1, 2, 512, 1024, 4096, intptr_t{1} << 40,
                               std::numeric_limits<intptr_t>::min(),
                               std::numeric_limits<intptr_t>::max()});
    }
    float opt()
    {
        return pick<float>(
            {0.0f, 44100.0f, 48000.0f, 96000.0f, 8000.0f, 1.0f, -44100.0f, 1.0e7f, 3.0e38f,
             std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()});
    }
    int32_t frames()
    {
        if (chance(0.1))
            return pick<int32_t>({0, -1, std::numeric_limits<int32_t>::min()});
        return std::uniform_int_distribution<int32_t>(1, kMaxFrames)(random);
    }
    float sample()
    {
        if (chance(0.01))
            return pick<float>({std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(), -1.0e30f,
                                std::numeric_limits<float>::denorm_min()});
        return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
    }
    // Texts some parameter takes, and some none does.
    const char* parameterText()
    {
        return pick<const char*>({"442", "415.3 Hz", "Guitar drop D", "bass-5", "3 frets", "None",
                                  "werckmeister3", "Db", "Strobe", "Needle and strobe", "",
                                  "7 frets 7 frets 7 frets 7 frets"});
    }
    bool chance(double probability) { return std::bernoulli_distribution(probability)(random); }
    uint8_t byte() { return static_cast<uint8_t>(random()); }

private:
    template <typename T>
    T pick(std::initializer_list<T> values)
    {
        const auto at = std::uniform_int_distribution<size_t>(0, values.size() - 1)(random);
        return *(values.begin() + at);
    }

    std::mt19937 random;
};

// Bytes a request may point at: sized for what the plug-in promises for
// that opcode, exactly, so that a write past it is caught by the sanitizer.
// parameterTextBytes: what it promises to write for a parameter's name and
// display (the label stays within the interface's 8).
std::vector<unsigned char> bufferFor(int32_t opcode, RandomHost& host, size_t parameterTextBytes)
{
    size_t size = 0;
    switch (opcode) {
    case effSetProgramName:
    case effGetProgramName:
    case effGetProgramNameIndexed:
        size = kVstMaxProgNameLen;
        break;
    case effGetParamLabel:
        size = kVstMaxParamStrLen;
        break;
    case effGetParamDisplay:
    case effGetParamName:
        size = parameterTextBytes;
        break;
    case effGetEffectName:
        size = kVstMaxEffectNameLen;
        break;
    case effGetVendorString:
    case effGetProductString:
        size = kVstMaxVendorStrLen;
        break;
    case effEditGetRect:
    case effGetChunk:
        size = sizeof(void*);
        break;
    case effCanDo:
    case effString2Parameter:
        size = 1 + host.byte() % 40;
        break;
    default:
        size = 256;  // requests whose structures this plug-in never reads
        break;
    }
    std::vector<unsigned char> bytes(size);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>('A' + host.byte() % 26);
    // Strings the host hands in are terminated; buffers it hands out need not be.
    if (opcode == effCanDo || opcode == effString2Parameter)
        bytes.back() = 0;
    if (opcode == effSetProgramName && host.chance(0.5))
        bytes[host.byte() % size] = 0;
    if (opcode == effString2Parameter && host.chance(0.5)) {
        const char* text = host.parameterText();
        bytes.assign(text, text + std::strlen(text) + 1);
    }
    return bytes;
}

bool needsNullPointer(int32_t opcode)
{
    // effEditOpen needs a real window: the fuzzer has none to give.
    // effProcessEvents and the speaker arrangements carry structures whose
    // contents the host must make valid; the fuzzer cannot.
    return opcode == effEditOpen || opcode == effProcessEvents ||
           opcode == effSetSpeakerArrangement || opcode == effGetSpeakerArrangement ||
           opcode == effVendorSpecific;
}

vst2test::PluginLibrary& preciseLibrary()
{
    static vst2test::PluginLibrary library(TUNER_PRECISE_PLUGIN_PATH);
    return library;
}

struct FuzzedPlugin {
    const char* name;
    vst2test::PluginLibrary& (*library)();
    size_t parameterTextBytes;
};

void PrintTo(const FuzzedPlugin& plugin, std::ostream* out)
{
    *out << plugin.name;
}

class TunerPluginFuzz : public ::testing::TestWithParam<FuzzedPlugin> {};

TEST_P(TunerPluginFuzz, SurvivesRandomRequestsFromAMisbehavingHost)
{
    vst2test::testHost().reset();
    vst2test::PluginLibrary& library = GetParam().library();
    ASSERT_TRUE(library.isLoaded()) << library.getError();
    AEffect* effect = library.create(testHostCallback);
    ASSERT_NE(effect, nullptr);

    RandomHost host(20240611u);
    std::vector<float> input(kMaxFrames);
    std::vector<float> output(kMaxFrames);
    int reopened = 0;

    for (int call = 0; call < kCalls; ++call) {
        if (host.chance(0.2)) {
            const int32_t frames = host.frames();
            for (int32_t i = 0; i < std::min(frames, kMaxFrames); ++i)
                input[i] = host.sample();
            float* inputs[] = {input.data()};
            float* outputs[] = {host.chance(0.3) ? input.data() : output.data()};
            effect->processReplacing(effect, inputs, outputs, frames);
            continue;
        }
        if (host.chance(0.02)) {
            effect->setParameter(effect, host.index(), host.opt());
            (void)effect->getParameter(effect, host.index());
            continue;
        }

        const int32_t opcode = host.opcode();
        if (opcode == effClose) {
            ASSERT_EQ(dispatch(effect, effClose), 1) << "call " << call;
            effect = library.create(testHostCallback);
            ASSERT_NE(effect, nullptr) << "call " << call;
            ++reopened;
            continue;
        }
        std::vector<unsigned char> buffer = bufferFor(opcode, host, GetParam().parameterTextBytes);
        void* ptr = needsNullPointer(opcode) || host.chance(0.3) ? nullptr : buffer.data();
        intptr_t value = host.value();
        if (opcode == effSetChunk && ptr != nullptr)
            value = static_cast<intptr_t>(buffer.size());
        dispatch(effect, opcode, host.index(), value, ptr, host.opt());
    }
    EXPECT_GT(reopened, 0) << "the run closed and reopened the effect at least once";

    // Still a working effect afterwards.
    EXPECT_EQ(dispatch(effect, effGetVstVersion), 2400);
    float in[] = {0.5f};
    float out[] = {0.0f};
    float* inputs[] = {in};
    float* outputs[] = {out};
    effect->processReplacing(effect, inputs, outputs, 1);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(dispatch(effect, effClose), 1);
}

// "Tuner" has no parameters: every text within the interface's 8 bytes.
// "Tuner Precise" writes names and displays of up to 24
// (InstrumentParameters::kTextBytes).
INSTANTIATE_TEST_SUITE_P(BothTuners, TunerPluginFuzz,
                         ::testing::Values(FuzzedPlugin{"Tuner", tunerLibrary, kVstMaxParamStrLen},
                                           FuzzedPlugin{"TunerPrecise", preciseLibrary, 24}),
                         [](const ::testing::TestParamInfo<FuzzedPlugin>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
