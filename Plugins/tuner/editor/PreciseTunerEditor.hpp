// The editor of "Tuner Precise": a window of 440 x 220 in the described
// editor's visual language (its grey, its LED level meter, its yellow scale
// and black text boxes) that shows a reading as the instrument tuner names
// it, to a tenth of a cent.
//
// From top to bottom: the 20-LED level meter; the needle meter, moving in
// tenths of a cent (CPreciseNeedleMeter); the strobe band (CStrobeBand),
// whose bars move at a speed proportional to the deviation in cents, to the
// right when sharp; three text boxes with the note in scientific pitch
// notation ("E2"), the deviation to a tenth ("+1.3 cents") and the
// frequency ("82.41 Hz"), or the two words of a status ("No" "Signal"); in
// a tuning the row of its strings with the one being read lit, beside a
// line that names its target ("String 6: E2 82.41 Hz"); and the settings,
// which the user clicks: whether a strum's strings are read together (a
// choice box left of the strings), the tuning, the capo, the temperament
// and its key (choice boxes that open a list), the reference pitch (in
// steps of 0.1 Hz and of 1 Hz) and the display mode (needle and strobe,
// needle, or strobe alone, another choice box).
//
// While readouts carry a strum reading (the core reads strums in a tuning
// of at most seven strings), the strum view (CStrumMeters) takes the place
// of the needle, the strobe and the three text boxes: a column per string
// with its name, its own meter and its deviation; the line beside the
// strings counts those in tune. The first readout without one brings the
// single-note view back as it was, empty until the next reading. Strum on
// in a chromatic tuning has no strings to read: the core reads no strum
// and the single-note view stays.
//
// The settings are its owner's (InstrumentSettings): the VST effect keeps
// them as parameters, the LV2 UI as the plug-in's ports. The editor asks
// for them at every readout and shows what it gets; a click hands the new
// choice to the owner and shows what the owner took. An editor made
// without settings keeps them in its core (CoreInstrumentSettings).
//
// Readouts come as for the described editor: from the core at every idle,
// or, for an editor without a core, through showReadout. The strings and
// the naming come from the core's instrument; without a core the editor
// builds the instrument the settings choose.
//
// The strobe's phase is integrated over the time between readouts, read
// from a clock that a test may replace.
//
// Threads: as TunerEditor, everything but reportInputLevel on the host's
// user-interface thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tuner/analysis/display/Instrument.hpp"
#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/editor/StrobeMotion.hpp"
#include "tuner/editor/TunerEditor.hpp"

namespace gui {
class CChoiceControl;
class CStepControl;
}  // namespace gui

namespace tuner {

class CPreciseNeedleMeter;
class CStringRow;
class CStrobeBand;
class CStrumMeters;
class InstrumentSettings;
struct InstrumentReading;
struct StrumReading;

class PreciseTunerEditor : public TunerEditor {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int32_t kWidth = 440;
    static constexpr int32_t kHeight = 220;

    // As TunerEditor; settings (may be null: the editor then keeps its own,
    // in core when there is one) outlive the editor. clock gives the time
    // the strobe moves by.
    PreciseTunerEditor(vst2::AudioEffect* effect, TunerCore* core, InstrumentSettings* settings,
                       Clock clock = std::chrono::steady_clock::now);
    ~PreciseTunerEditor() override;

    // A host changed a parameter: the settings are shown again now.
    void setParameter(int32_t index, float value) override;
    // A setting control changed: the new value goes to the settings.
    void valueChanged(gui::CDrawContext* context, gui::CControl* control) override;

    // Shows one readout while open, in one picture: the level, and the
    // status or the reading, after the settings as they are now. Every call
    // moves the strobe on by the time since the previous one at the speed
    // of the last reading (a status stops it).
    void showReadout(const ReadoutResult& result) override;
    void showStatus(const char* firstWord, const char* secondWord) override;

    InstrumentSettings& getSettings() const { return *settings; }

    // The window's parts, for its owner's tests; null while closed.
    CPreciseNeedleMeter* getNeedleMeter() const { return views.preciseNeedle; }
    CStrobeBand* getStrobeBand() const { return views.strobeBand; }
    CStringRow* getStringRow() const { return views.stringRow; }
    CStrumMeters* getStrumMeters() const { return views.strumMeters; }
    gui::CTextEdit* getNoteLine() const { return noteLine; }
    gui::CTextEdit* getDeviationLine() const { return views.deviationLine; }
    gui::CTextEdit* getFrequencyLine() const { return frequencyLine; }
    gui::CTextEdit* getTargetLine() const { return views.targetLine; }
    gui::CChoiceControl* getTuningChoice() const { return views.tuningChoice; }
    gui::CChoiceControl* getCapoChoice() const { return views.capoChoice; }
    gui::CChoiceControl* getTemperamentChoice() const { return views.temperamentChoice; }
    gui::CChoiceControl* getKeyChoice() const { return views.keyChoice; }
    gui::CTextEdit* getReferenceLine() const { return views.referenceLine; }
    gui::CStepControl* getFineReferenceStep() const { return views.fineReferenceStep; }
    gui::CStepControl* getCoarseReferenceStep() const { return views.coarseReferenceStep; }
    gui::CChoiceControl* getDisplayChoice() const { return views.displayChoice; }
    gui::CChoiceControl* getStrumChoice() const { return views.strumChoice; }
    const StrobeMotion& getStrobeMotion() const { return strobeMotion; }

protected:
    bool buildWindow(void* parentWindow) override;
    void forgetControls() override;

private:
    bool addMeters();
    bool addReadingLines();
    bool addStrumMeters();
    bool addSettingControls();
    gui::CChoiceControl* addChoice(const gui::CRect& size, int32_t tag,
                                   const std::vector<std::string>& entries);
    gui::CStepControl* addReferenceStep(const gui::CRect& size, int32_t tag, float stepHz);
    bool addCaption(const gui::CRect& size, const char* text);
    template <typename View>
    View* addView(View* view);

    // Paints what changed into context, in one picture.
    void repaint(gui::CDrawContext* context);
    // Shows the settings as they are now: names, display mode, strings.
    void showSettings();
    void showStrings();
    void showReading(const ReadoutResult& result);
    void showStrum(const StrumReading& strum);
    // Shows the strum view or the single-note view; a change empties the
    // single-note view and repaints the window whole.
    void showStrumView(bool strum);
    void showStatusWords(const char* firstWord, const char* secondWord);
    // The instrument readings are named against: the core's once it named
    // one, else the one the settings choose, built here.
    const Instrument* currentInstrument();
    bool nameReading(const ReadoutResult& result, InstrumentReading& reading);

    std::unique_ptr<InstrumentSettings> ownSettings;  // when the owner gave none
    InstrumentSettings* const settings;
    const Clock clock;
    StrobeMotion strobeMotion;

    // The instrument built from the settings for an editor without a core
    // (or before its core's first readout), and what it was built from.
    std::optional<Instrument> ownInstrument;
    std::optional<InstrumentChoice> ownInstrumentChoice;
    float ownInstrumentReferenceHz = 0.0f;

    // What the setting boxes show, to repaint them only on a change.
    std::optional<InstrumentChoice> shownChoice;
    float shownReferenceHz = 0.0f;

    // The window's views, owned by the frame; all null while closed.
    struct Views {
        CPreciseNeedleMeter* preciseNeedle = nullptr;
        CStrobeBand* strobeBand = nullptr;
        CStringRow* stringRow = nullptr;
        CStrumMeters* strumMeters = nullptr;
        gui::CTextEdit* deviationLine = nullptr;
        gui::CTextEdit* targetLine = nullptr;
        gui::CChoiceControl* tuningChoice = nullptr;
        gui::CChoiceControl* capoChoice = nullptr;
        gui::CChoiceControl* temperamentChoice = nullptr;
        gui::CChoiceControl* keyChoice = nullptr;
        gui::CTextEdit* referenceLine = nullptr;
        gui::CStepControl* fineReferenceStep = nullptr;
        gui::CStepControl* coarseReferenceStep = nullptr;
        gui::CChoiceControl* displayChoice = nullptr;
        gui::CChoiceControl* strumChoice = nullptr;
    };
    Views views;
};

}  // namespace tuner
