// When the editor cannot be created (here: its background bitmap is not
// found) the effect keeps no editor and the module remembers the failure;
// from then on the entry point refuses every effect.
#include <gtest/gtest.h>

#include "PluginLoader.hpp"
#include "tuner/effect/ModuleState.hpp"
#include "tuner/effect/TunerEffect.hpp"

namespace {

using namespace vst2;
using vst2test::dispatch;
using vst2test::PluginLibrary;
using vst2test::testHost;
using vst2test::testHostCallback;

TEST(EditorCreationFailure, LeavesTheEffectWithoutAnEditorAndSetsTheModuleFlag)
{
    EXPECT_FALSE(tuner::editorCreationFailed.load()) << "clear when the module loads";
    auto* effect = new tuner::TunerEffect(testHostCallback);
    AEffect* record = effect->getAeffect();
    EXPECT_TRUE(tuner::editorCreationFailed.load());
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

TEST(EditorCreationFailure, TheEntryPointAnswersNullEveryTime)
{
    PluginLibrary library(TUNER_WITHOUT_BITMAPS_PATH);
    ASSERT_TRUE(library.isLoaded()) << library.getError();
    for (int attempt = 0; attempt < 3; ++attempt) {
        testHost().reset();
        EXPECT_EQ(library.create(testHostCallback), nullptr) << "attempt " << attempt;
        EXPECT_EQ(testHost().callsOf(audioMasterVersion), 1);
    }
}

}  // namespace
