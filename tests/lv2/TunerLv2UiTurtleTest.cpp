// The UI as lilv, the library most LV2 hosts read bundles with, finds it in
// the build tree's bundle: an X11 UI of both tuners that requires a parent
// window and the host's idle calls (its only time to read ports and draw),
// takes the host's resizing when offered, and asks to be told the ports it
// shows the plug-in's reading and settings from, and no others.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <set>
#include <string>

#include "tuner/analysis/display/StrumReading.hpp"
#include "tuner/lv2/TunerUris.hpp"

namespace {

// One lilv world with the bundle loaded, and the nodes the checks need.
class TunerLv2UiTurtle : public ::testing::Test {
protected:
    void SetUp() override
    {
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, TONEWISE_LV2_BUNDLE "/");
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
        // The manifest names the UI; what it is comes from its data file, as
        // a host loads it before instantiating the UI.
        ASSERT_EQ(lilv_world_load_resource(world, ui), 1);
    }

    void TearDown() override
    {
        for (LilvNode* node : {ui, requiredFeature, optionalFeature, extensionData,
                               portNotification, pluginOfNotification, symbol})
            lilv_node_free(node);
        lilv_world_free(world);
    }

    LilvNode* uri(const char* text) { return lilv_new_uri(world, text); }

    bool uiStates(const LilvNode* predicate, const char* objectUri)
    {
        LilvNode* object = uri(objectUri);
        const bool stated = lilv_world_ask(world, ui, predicate, object);
        lilv_node_free(object);
        return stated;
    }

    // The symbols of the ports of pluginUri that the UI asks to be told.
    std::set<std::string> notifiedSymbols(const char* pluginUri)
    {
        std::set<std::string> symbols;
        LilvNodes* notifications = lilv_world_find_nodes(world, ui, portNotification, nullptr);
        LILV_FOREACH(nodes, i, notifications)
        {
            const LilvNode* notification = lilv_nodes_get(notifications, i);
            LilvNode* plugin = lilv_world_get(world, notification, pluginOfNotification, nullptr);
            LilvNode* port = lilv_world_get(world, notification, symbol, nullptr);
            if (plugin != nullptr && port != nullptr &&
                std::string(lilv_node_as_uri(plugin)) == pluginUri)
                symbols.insert(lilv_node_as_string(port));
            lilv_node_free(plugin);
            lilv_node_free(port);
        }
        lilv_nodes_free(notifications);
        return symbols;
    }

    LilvWorld* world = lilv_world_new();
    LilvNode* ui = uri(tuner::lv2uri::kEditorUi);
    LilvNode* requiredFeature = uri(LV2_CORE__requiredFeature);
    LilvNode* optionalFeature = uri(LV2_CORE__optionalFeature);
    LilvNode* extensionData = uri(LV2_CORE__extensionData);
    LilvNode* portNotification = uri(LV2_UI__portNotification);
    LilvNode* pluginOfNotification = uri(LV2_UI__plugin);
    LilvNode* symbol = uri(LV2_CORE__symbol);
};

TEST_F(TunerLv2UiTurtle, IsTheX11UiOfBothTuners)
{
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
    for (const char* pluginUri : {tuner::lv2uri::kStandardTuner, tuner::lv2uri::kPreciseTuner}) {
        SCOPED_TRACE(pluginUri);
        LilvNode* pluginNode = uri(pluginUri);
        const LilvPlugin* plugin = lilv_plugins_get_by_uri(plugins, pluginNode);
        lilv_node_free(pluginNode);
        ASSERT_NE(plugin, nullptr);
        LilvUIs* uis = lilv_plugin_get_uis(plugin);
        const LilvUI* found = lilv_uis_get_by_uri(uis, ui);
        ASSERT_NE(found, nullptr);
        LilvNode* x11Ui = uri(LV2_UI__X11UI);
        EXPECT_TRUE(lilv_ui_is_a(found, x11Ui));
        lilv_node_free(x11Ui);
        lilv_uis_free(uis);
    }
}

TEST_F(TunerLv2UiTurtle, RequiresTheParentAndTheIdleInterfaceAndMayResize)
{
    EXPECT_TRUE(uiStates(requiredFeature, LV2_UI__parent));
    EXPECT_TRUE(uiStates(requiredFeature, LV2_UI__idleInterface));
    EXPECT_FALSE(uiStates(optionalFeature, LV2_UI__idleInterface));
    EXPECT_TRUE(uiStates(extensionData, LV2_UI__idleInterface));
    EXPECT_TRUE(uiStates(optionalFeature, LV2_UI__resize));
    EXPECT_FALSE(uiStates(requiredFeature, LV2_UI__resize));
}

// The reading's ports and the level; not the standard tuner's reference,
// which its UI has no use for: the note comes named. The precise tuner's
// UI also asks for the settings its editor shows (the reference and the
// instrument, strum included), for the instrument's reading and for every
// string's ports of a strum.
TEST_F(TunerLv2UiTurtle, AsksForThePortsOfTheReadingOfEachTuner)
{
    const std::set<std::string> reading{"status", "frequency", "note_name",
                                        "octave", "deviation", "level"};
    EXPECT_EQ(notifiedSymbols(tuner::lv2uri::kStandardTuner), reading);
    std::set<std::string> precise = reading;
    precise.insert({"reference", "tuning", "capo", "temperament", "key", "display", "string",
                    "target_note", "target_frequency", "target_deviation", "strum"});
    for (int number = 1; number <= tuner::kMostStrumStrings; ++number) {
        const std::string string = "string_" + std::to_string(number);
        precise.insert({string + "_sounding", string + "_deviation"});
    }
    EXPECT_EQ(notifiedSymbols(tuner::lv2uri::kPreciseTuner), precise);
}

}  // namespace
