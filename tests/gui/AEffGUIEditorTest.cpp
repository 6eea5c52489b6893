// The kit's editor base as the effect and a host see it.
#include <gtest/gtest.h>

#include "gui/AEffGUIEditor.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CFrame.hpp"
#include "gui/CView.hpp"
#include "vst2/AudioEffect.hpp"

using gui::CRect;

namespace {

// The least effect an editor can be attached to: no host callback and no sound processing, since
// these tests use only its record and its editor pointer.
class SilentEffect : public vst2::AudioEffect {
public:
    SilentEffect() : vst2::AudioEffect(nullptr, 1, 0) {}
    void processReplacing(float**, float**, int32_t) override {}
};

// Stands in for a real editor and gives the tests a way to set the base class's rectangle and
// frame.
class TestEditor : public gui::AEffGUIEditor {
public:
    explicit TestEditor(vst2::AudioEffect* effect) : gui::AEffGUIEditor(effect)
    {
        // The order is top, left, bottom, right, so this is 240 wide and 113 high.
        rect = vst2::ERect{0, 0, 113, 240};
    }
    void attach(gui::CFrame* newFrame) { frame = newFrame; }
};

// Calls the editor's idle from inside its own painting, as a listener
// reacting to a repaint might.
class ReentrantView : public gui::CView {
public:
    ReentrantView(gui::AEffGUIEditor& editor) : gui::CView(CRect(0, 0, 4, 4)), editor(editor) {}
    void draw(gui::CDrawContext*) override
    {
        // This override does not call the base draw, so it clears the mark itself before it calls
        // idle again.
        setDirty(false);
        ++draws;
        editor.idle();
    }
    gui::AEffGUIEditor& editor;
    int draws = 0;
};

TEST(GuiEditor, RegistersItselfAsTheEffectsEditor)
{
    SilentEffect effect;
    // The constructor alone registers the editor; no setter is called on the effect.
    auto* editor = new TestEditor(&effect);  // the effect deletes it
    EXPECT_EQ(effect.getEditor(), editor);
    EXPECT_NE(effect.getAeffect()->flags & vst2::effFlagsHasEditor, 0);
}

TEST(GuiEditor, ReportsItsOwnRectangle)
{
    SilentEffect effect;
    auto* editor = new TestEditor(&effect);
    vst2::ERect* rect = nullptr;
    EXPECT_TRUE(editor->getRect(&rect));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 240);
    EXPECT_EQ(rect->bottom, 113);
}

TEST(GuiEditor, IdleRepaintsDirtyViewsButNotFromWithinItself)
{
    SilentEffect effect;
    auto* editor = new TestEditor(&effect);
    auto* frame = new gui::CFrame(CRect(0, 0, 10, 10), nullptr, editor);
    editor->attach(frame);  // the editor deletes it
    auto* view = new ReentrantView(*editor);
    frame->addView(view);

    // Nothing has marked the view yet, and still it is painted once: a new view starts out dirty.
    editor->idle();
    EXPECT_EQ(view->draws, 1);
    view->setDirty(true);
    editor->idle();
    EXPECT_EQ(view->draws, 2);
    // Without a new mark, idle leaves the count at 2.
    editor->idle();
    EXPECT_EQ(view->draws, 2);
}

TEST(GuiEditor, OpenRecordsTheParentAndCloseForgetsIt)
{
    SilentEffect effect;
    auto* editor = new TestEditor(&effect);
    // Only the address matters: any non-null pointer serves as the parent window here.
    int parent = 0;
    EXPECT_TRUE(editor->open(&parent));
    EXPECT_TRUE(editor->isOpen());
    editor->close();
    EXPECT_FALSE(editor->isOpen());
    editor->idle();  // no frame: nothing to do
}

}  // namespace
