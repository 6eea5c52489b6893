// tuner.so as a host sees it: loaded once per test binary through the
// shared test loader, one effect per test, spoken to only through its record.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "PluginLoader.hpp"

namespace tunertest {

// The built plug-in; the path comes from the build (TUNER_PLUGIN_PATH).
vst2test::PluginLibrary& tunerLibrary();

class TunerPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        vst2test::testHost().reset();
        ASSERT_TRUE(tunerLibrary().isLoaded()) << tunerLibrary().getError();
        effect = tunerLibrary().create(vst2test::testHostCallback);
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override
    {
        if (effect != nullptr) {
            EXPECT_EQ(vst2test::dispatch(effect, vst2::effClose), 1);
        }
    }

    intptr_t send(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f)
    {
        return vst2test::dispatch(effect, opcode, index, value, ptr, opt);
    }
    void process(float* input, float* output, int32_t frames)
    {
        float* inputs[] = {input};
        float* outputs[] = {output};
        effect->processReplacing(effect, inputs, outputs, frames);
    }

    vst2::AEffect* effect = nullptr;
};

// A host string buffer of the promised size, filled with '#', with guard
// bytes after it that a plug-in must never write.
template <int promisedBytes>
struct HostText {
    static constexpr int kGuardBytes = 8;
    char bytes[promisedBytes + kGuardBytes];

    HostText() { std::memset(bytes, '#', sizeof bytes); }
    char* data() { return bytes; }
    std::string text() const { return std::string(bytes, strnlen(bytes, promisedBytes)); }
    bool untouched() const
    {
        for (char c : bytes)
            if (c != '#')
                return false;
        return true;
    }
    bool guardsIntact() const
    {
        for (int i = promisedBytes; i < promisedBytes + kGuardBytes; ++i)
            if (bytes[i] != '#')
                return false;
        return true;
    }
};

}  // namespace tunertest
