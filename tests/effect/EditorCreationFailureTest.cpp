// When the editor cannot be created (here: its background bitmap is not
// found) the effect keeps no editor and the entry point refuses that
// effect. The failure belongs to that effect alone: a later effect of the
// same module whose editor can be made is created as usual.
#include <gtest/gtest.h>

#include "PluginLoader.hpp"
#include "tuner/effect/TunerEffect.hpp"

namespace {

using namespace vst2;
using vst2test::dispatch;
using vst2test::PluginLibrary;
using vst2test::testHost;
using vst2test::testHostCallback;

TEST(EditorCreationFailure, LeavesTheEffectWithoutAnEditorAndSaysSo)
{
    auto* effect = new tuner::TunerEffect(testHostCallback);
    AEffect* record = effect->getAeffect();
    EXPECT_TRUE(effect->editorCreationFailed());
    EXPECT_EQ(effect->getEditor(), nullptr);
    EXPECT_EQ(record->flags, effFlagsCanReplacing) << "no effFlagsHasEditor";

    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(record, effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    float samples[] = {0.5f, -0.25f};
    float* channels[] = {samples};
    record->processReplacing(record, channels, channels, 2);
    EXPECT_EQ(samples[1], -0.25f) << "an effect without editor still processes";
    EXPECT_EQ(dispatch(record, effClose), 1);
}

TEST(EditorCreationFailure, TheEntryPointAnswersNullWhileNoEditorCanBeMade)
{
    PluginLibrary library(TUNER_WITHOUT_BITMAPS_PATH);
    ASSERT_TRUE(library.isLoaded()) << library.getError();
    for (int attempt = 0; attempt < 3; ++attempt) {
        testHost().reset();
        EXPECT_EQ(library.create(testHostCallback), nullptr) << "attempt " << attempt;
        EXPECT_EQ(testHost().callsOf(audioMasterVersion), 1);
    }
}

TEST(EditorCreationFailure, StaysWithTheEffectThatHadIt)
{
    PluginLibrary library(TUNER_FIRST_BACKGROUND_MISSING_PATH);
    ASSERT_TRUE(library.isLoaded()) << library.getError();
    testHost().reset();
    EXPECT_EQ(library.create(testHostCallback), nullptr) << "the first editor finds no background";

    AEffect* later[2] = {library.create(testHostCallback), library.create(testHostCallback)};
    for (AEffect* effect : later) {
        ASSERT_NE(effect, nullptr) << "a later effect whose editor can be made is refused";
        EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanReplacing);
        ERect* rect = nullptr;
        EXPECT_EQ(dispatch(effect, effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right - rect->left, 240);
        EXPECT_EQ(rect->bottom - rect->top, 113);
    }
    for (AEffect* effect : later)
        dispatch(effect, effClose);
}

}  // namespace
