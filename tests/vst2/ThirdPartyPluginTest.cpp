// Real Linux VST 2.4 plug-ins from Debian packages, opened through our
// AEffect.hpp by the same loader that opens tuner.so. They were built
// against other headers by other people: if our record layout, opcode
// numbers or calling convention were wrong, these readings would be too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "PluginLoader.hpp"

namespace {

using namespace vst2;
using vst2test::dispatch;
using vst2test::PluginLibrary;
using vst2test::testHost;
using vst2test::testHostCallback;

// What one installed plug-in is expected to report; the tests compare these values with its record
// and its answers.
struct KnownPlugin {
    const char* path;
    const char* entryName;  // the only entry point the file exports
    int32_t inputs;
    int32_t outputs;
    bool hasEditor;
    const char* effectName;
    const char* vendor;
};

// GoogleTest finds this by argument-dependent lookup and prints the path in its messages instead
// of the struct's raw bytes.
void PrintTo(const KnownPlugin& plugin, std::ostream* out)
{
    *out << plugin.path;
}

// The table covers both entry point names, effects with and without an editor, and one with
// unequal channel counts, 2 in and 1 out.
const KnownPlugin knownPlugins[] = {
    {"/usr/lib/vst/CycleShifter-vst.so", "main", 1, 1, true, "Cycle Shifter", "ndc Plugs"},
    {"/usr/lib/vst/MaFreeverb-vst.so", "main", 1, 1, false, "MaFreeverb", "DISTRHO"},
    {"/usr/lib/vst/ZamComp-vst.so", "main", 2, 1, true, "ZamComp", "Damien Zammit"},
    {"/usr/lib/vst/lsp-plugins/compressor-mono.so", "VSTPluginMain", 1, 1, true, "Compressor Mono",
     "LSP VST"},
};

bool fileExists(const char* path)
{
    struct stat info {};
    return stat(path, &info) == 0;
}

// Loads the plug-in and creates one effect for each test. The library has to outlive the effect,
// whose code lies inside it.
class ThirdPartyPlugin : public ::testing::TestWithParam<KnownPlugin> {
protected:
    void SetUp() override
    {
        // A skip, like a failed ASSERT below, ends SetUp and keeps the test body from running, but
        // TearDown still runs. It must therefore cope with a null effect and an empty library.
        if (!fileExists(GetParam().path))
            GTEST_SKIP() << GetParam().path << " is not installed (scripts/install-deps)";
        // Must come before create, because the entry point already calls the host and the record
        // test checks that count.
        testHost().reset();
        library = std::make_unique<PluginLibrary>(GetParam().path);
        ASSERT_TRUE(library->isLoaded()) << library->getError();
        effect = library->create(testHostCallback);
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override
    {
        if (effect != nullptr) {
            EXPECT_NE(dispatch(effect, effClose), 0) << "effClose answers 1";
        }
        // Unloading comes after effClose; the other way round, the dispatcher pointer would lead
        // into unmapped code.
        library.reset();
    }

    std::unique_ptr<PluginLibrary> library;
    AEffect* effect = nullptr;
};

TEST_P(ThirdPartyPlugin, ReadsASaneRecordThroughOurHeader)
{
    const KnownPlugin& known = GetParam();
    EXPECT_EQ(library->getEntryName(), known.entryName);
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numInputs, known.inputs);
    EXPECT_EQ(effect->numOutputs, known.outputs);
    // The comparison with 0 turns the masked bit into a bool that can be matched with hasEditor.
    EXPECT_EQ((effect->flags & effFlagsHasEditor) != 0, known.hasEditor);
    EXPECT_NE(effect->flags & effFlagsCanReplacing, 0);
    EXPECT_GE(effect->numPrograms, 0);
    EXPECT_GE(effect->numParams, 0);
    // Neither DPF nor LSP sets ioRatio or object; uniqueID, version and
    // processReplacing sit past them and pin the layout down.
    EXPECT_NE(effect->uniqueID, 0);
    EXPECT_GT(effect->version, 0);
    EXPECT_NE(effect->processReplacing, nullptr);
    // The counter was reset just before create, and this test dispatches nothing, so the calls
    // come from creating the effect.
    EXPECT_GT(testHost().callsOf(audioMasterVersion), 0)
        << "every entry point asks for the version";
}

TEST_P(ThirdPartyPlugin, NamesItselfWithinTheBuffersTheInterfacePromises)
{
    // One guard byte after each buffer: a plug-in writing past the promised
    // size would show here (and to AddressSanitizer, were it instrumented).
    char name[kVstMaxEffectNameLen + 1];
    char vendor[kVstMaxVendorStrLen + 1];
    std::memset(name, '#', sizeof name);
    std::memset(vendor, '#', sizeof vendor);
    dispatch(effect, effGetEffectName, 0, 0, name);
    dispatch(effect, effGetVendorString, 0, 0, vendor);
    EXPECT_STREQ(name, GetParam().effectName);
    EXPECT_STREQ(vendor, GetParam().vendor);
    // The arrays are one longer than the promised size, so this index is the last element, the
    // guard byte.
    EXPECT_EQ(name[kVstMaxEffectNameLen], '#');
    EXPECT_EQ(vendor[kVstMaxVendorStrLen], '#');
    EXPECT_EQ(dispatch(effect, effGetPlugCategory) >= 0, true);
}

TEST_P(ThirdPartyPlugin, ProcessesBlocksWhileResumed)
{
    constexpr int32_t kFrames = 512;
    dispatch(effect, effOpen);
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effect, effSetBlockSize, 0, kFrames);
    // Resumes the effect only after it has been told the sample rate and block size it will run
    // with.
    dispatch(effect, effMainsChanged, 0, 1);

    std::vector<std::vector<float>> inputs(effect->numInputs, std::vector<float>(kFrames));
    // 12345 lies far outside the 0.25 amplitude of the input, so it marks samples that were never
    // written.
    std::vector<std::vector<float>> outputs(effect->numOutputs,
                                            std::vector<float>(kFrames, 12345.0f));
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    // Pointers are collected once the channel vectors have their final size, since a later
    // reallocation would leave them dangling.
    for (auto& channel : inputs)
        inputPointers.push_back(channel.data());
    for (auto& channel : outputs)
        outputPointers.push_back(channel.data());

    for (int block = 0; block < 4; ++block) {
        // The phase runs on across blocks: block 1 starts at frame 512, so the sine has no jump at
        // the boundary.
        for (auto& channel : inputs)
            for (int32_t i = 0; i < kFrames; ++i)
                channel[i] = 0.25f * std::sin(2.0f * 3.14159265f * 440.0f *
                                              static_cast<float>(block * kFrames + i) / 44100.0f);
        effect->processReplacing(effect, inputPointers.data(), outputPointers.data(), kFrames);
    }
    // The outputs are not refilled between blocks, so this sees the last block's samples, and the
    // marker remains only where no block wrote.
    for (auto& channel : outputs)
        for (float sample : channel) {
            ASSERT_TRUE(std::isfinite(sample));
            ASSERT_NE(sample, 12345.0f) << "processReplacing replaces every output sample";
        }

    // Suspends the effect before TearDown sends effClose.
    dispatch(effect, effMainsChanged, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(DebianPackages, ThirdPartyPlugin, ::testing::ValuesIn(knownPlugins),
                         [](const ::testing::TestParamInfo<KnownPlugin>& info) {
                             std::string name = info.param.effectName;
                             // GoogleTest allows only letters, digits and underscores here, so
                             // "Compressor Mono" becomes "Compressor_Mono". The cast is needed
                             // because isalnum is undefined for negative char values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
