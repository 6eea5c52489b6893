// Writes the bundle's tonewise.ttl from its template, with the precise
// tuner's instrument ports (the strum's too) in place of
// @TONEWISE_LV2_INSTRUMENT_PORTS@:
//
//   tuner-write-lv2-turtle TEMPLATE OUTPUT
//
// The build runs it (Plugins/tuner/lv2/CMakeLists.txt). The ports come from
// the code's own tables: indices from TunerPorts.hpp, the tunings'
// and temperaments' names and their order from InstrumentChoice, the keys'
// names from PitchNotation, the display and strum modes' from
// displayModeName and strumModeName, the strings' ports from
// kMostStrumStrings; so the scale points a host shows always name what the
// plug-in reads.
// Exits 1 with a message when a file cannot be read or written, or the
// template lacks the placeholder.
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/analysis/display/InstrumentChoiceTitles.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"
#include "tuner/lv2/TunerPorts.hpp"

namespace {

using namespace tuner;

constexpr std::string_view kPlaceholder = "@TONEWISE_LV2_INSTRUMENT_PORTS@";

// One row of the port tables, and all that writePort knows of a port. The rows are filled by
// position, so reordering fields changes their meaning; isToggled stands last with a default so
// that rows can leave it out.
struct ControlPort {
    bool isInput;
    // Written as lv2:index, by which the host connects the port, so it has to be the number the
    // plug-in uses for it.
    uint32_t index;
    // The port's lasting identifier for hosts, which may save values under it: renaming one can
    // lose saved settings. LV2 allows letters, digits and underscores, with no digit first.
    std::string symbol;
    std::string name;
    std::string comment;
    // Decides how number writes the default and the limits, even for a toggled port.
    bool isInteger;
    // Both limits are inclusive, and the range must contain 0, which writePort gives as the
    // default.
    double minimum;
    double maximum;
    std::string unit;                 // "" for none, else a units: name
    std::vector<std::string> labels;  // an enumeration's, by value from 0
    bool isToggled = false;           // 0 or 1 only
};

// A Turtle string: the labels are the code's names, which hold no quote or
// backslash, but a name that did would still be written right.
std::string turtleString(std::string_view text)
{
    // Only quotes and backslashes are escaped. A line break would end up raw in the output, which
    // a string in single double quotes may not hold in Turtle, so texts must stay on one line.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string number(const ControlPort& port, double value)
{
    // Integer ports give 127 and others 100.0. The cast drops any fraction, so an integer port's
    // limits must be whole; fixed keeps 20000 as 20000.0, where one digit of precision alone would
    // give 2e+04.
    std::ostringstream out;
    if (port.isInteger)
        out << static_cast<long>(value);
    else
        out << std::fixed << std::setprecision(1) << value;
    return out.str();
}

// Calls labelOf for 0 to count - 1 in order. A label's place in the result becomes its rdf:value
// in writePort, so no value may be skipped.
template <typename LabelOf>
std::vector<std::string> labels(int count, LabelOf labelOf)
{
    std::vector<std::string> all;
    for (int value = 0; value < count; ++value)
        all.push_back(labelOf(value));
    return all;
}

std::vector<ControlPort> instrumentPorts()
{
    using namespace tuner::lv2port;
    // The rows run in index order, 11 to 20, which puts the strum input after the outputs. A
    // maximum taken from a count is count - 1, the last valid choice. Capo has no labels, so it is
    // written as a plain integer range.
    return {
        {true, kTuning, "tuning", "Tuning",
         "Chromatic names the nearest note of the temperament; a tuning names the nearest of its "
         "strings.",
         true, 0, kTuningChoiceCount - 1, "", labels(kTuningChoiceCount, tuningChoiceTitle)},
        {true,
         kCapo,
         "capo",
         "Capo",
         "The fret of the capo: every string's target that many semitones up.",
         true,
         0,
         kCapoChoiceCount - 1,
         "",
         {}},
        {true, kTemperament, "temperament", "Temperament",
         "The temperament the notes and the strings' targets are tuned in.", true, 0,
         kTemperamentChoiceCount - 1, "", labels(kTemperamentChoiceCount, temperamentChoiceTitle)},
        {true, kKey, "key", "Key", "The key the temperament is laid on; its note keeps 0 cents.",
         true, 0, kKeyChoiceCount - 1, "", labels(kKeyChoiceCount, keyChoiceTitle)},
        {true, kDisplay, "display", "Display", "What the editor shows of a reading.", true, 0,
         kTunerDisplayModeCount - 1, "", labels(kTunerDisplayModeCount, displayModeChoiceTitle)},
        {false,
         kString,
         "string",
         "String",
         "The string read, as players count them: 1 is the last string the tuning lists (a "
         "guitar's high E); 0 when chromatic or when there is no reading.",
         true,
         0,
         double(kMostTuningStrings),
         "",
         {}},
        {false,
         kTargetNote,
         "target_note",
         "Target note",
         "The note of the string or note read, as a MIDI note number (A4 = 69); 0 when there is "
         "no reading.",
         true,
         0,
         kHighestMidiNote,
         "midiNote",
         {}},
        {false,
         kTargetFrequency,
         "target_frequency",
         "Target frequency",
         "The frequency the string or note read is tuned to, temperament and capo included; 0 "
         "when there is no reading.",
         false,
         0,
         20000,
         "hz",
         {}},
        {false,
         kTargetDeviation,
         "target_deviation",
         "Deviation from target",
         "Cents from the target; negative is flat.",
         false,
         -kFurthestTargetCents,
         kFurthestTargetCents,
         "cent",
         {}},
        {true, kStrum, "strum", "Strum",
         "On reads every string of the tuning at once, as a strum sounds them; for tunings of up "
         "to 7 strings.",
         true, 0, kStrumModeCount - 1, "", labels(kStrumModeCount, strumModeChoiceTitle)},
    };
}

// Two outputs per string, string_N_sounding and string_N_deviation, N
// counted as players count strings.
std::vector<ControlPort> stringPorts()
{
    using namespace tuner::lv2port;
    std::vector<ControlPort> ports;
    // String 1 takes ports 21 and 22, string 7 ports 33 and 34, continuing straight after the
    // strum port.
    for (int number = 1; number <= kMostStrumStrings; ++number) {
        const std::string n = std::to_string(number);
        const std::string which =
            "String " + n +
            " as players count strings: 1 is the last string the tuning lists (a guitar's high "
            "E), 6 a six-string guitar's low E.";
        // Marked as an integer so that its limits are written as 0 and 1 without decimals.
        ControlPort sounding{false,
                             stringSoundingPort(number),
                             "string_" + n + "_sounding",
                             "String " + n + " sounding",
                             "1 while a strum is read and string " + n + " sounds, else 0. " +
                                 which,
                             true,
                             0,
                             1,
                             "",
                             {}};
        sounding.isToggled = true;
        ports.push_back(sounding);
        // The limits are those storeStrumReading clamps to, so the plug-in stays within the range
        // told to the host.
        ports.push_back({false,
                         stringDeviationPort(number),
                         "string_" + n + "_deviation",
                         "String " + n + " deviation",
                         "Cents of string " + n +
                             " from its target while it sounds in a strum, else 0; negative is "
                             "flat. " +
                             which,
                         false,
                         -kFurthestStringCents,
                         kFurthestStringCents,
                         "cent",
                         {}});
    }
    return ports;
}

// Writes one port as a bracketed Turtle node without a separator after it; instrumentPortsTurtle
// puts those between the ports.
void writePort(std::ostream& out, const ControlPort& port)
{
    out << "[\n        a lv2:ControlPort, " << (port.isInput ? "lv2:InputPort" : "lv2:OutputPort")
        << " ;\n";
    out << "        lv2:index " << port.index << " ;\n";
    out << "        lv2:symbol " << turtleString(port.symbol) << " ;\n";
    out << "        lv2:name " << turtleString(port.name) << " ;\n";
    out << "        rdfs:comment " << turtleString(port.comment) << " ;\n";
    // The order of the tests matters: toggled and labelled ports are integers as well, so testing
    // isInteger first would lose the more exact property.
    if (port.isToggled)
        out << "        lv2:portProperty lv2:toggled ;\n";
    else if (!port.labels.empty())
        out << "        lv2:portProperty lv2:integer, lv2:enumeration ;\n";
    else if (port.isInteger)
        out << "        lv2:portProperty lv2:integer ;\n";
    out << "        lv2:default " << number(port, 0.0) << " ;\n";
    out << "        lv2:minimum " << number(port, port.minimum) << " ;\n";
    // Left without a closing semicolon because the unit and the scale points are optional;
    // whichever follows writes its own in front.
    out << "        lv2:maximum " << number(port, port.maximum);
    if (!port.unit.empty())
        out << " ;\n        units:unit units:" << port.unit;
    // The first label opens the scalePoint property after a semicolon, and later ones join the
    // same property with commas. Without labels nothing is written.
    for (std::size_t value = 0; value < port.labels.size(); ++value) {
        out << (value == 0 ? " ;\n        lv2:scalePoint " : " ,\n            ") << "[ rdfs:label "
            << turtleString(port.labels[value]) << " ; rdf:value " << value << " ]";
    }
    out << "\n    ]";
}

std::string instrumentPortsTurtle()
{
    std::ostringstream out;
    std::vector<ControlPort> ports = instrumentPorts();
    // The temporary vector lives until the loop ends, so its rows can be moved from instead of
    // copied.
    for (ControlPort& port : stringPorts())
        ports.push_back(std::move(port));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // The comma goes before each port but the first, so the list has no stray separator at
        // either end and the template supplies what surrounds it.
        if (i > 0)
            out << " , ";
        writePort(out, ports[i]);
    }
    return out.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "Usage: tuner-write-lv2-turtle TEMPLATE OUTPUT\n";
        return 1;
    }
    std::ifstream in(argv[1]);
    std::ostringstream text;
    // Inserting a stream buffer that yields no characters sets the fail bit, so an empty template
    // is also reported as unreadable.
    if (!in.is_open() || !(text << in.rdbuf())) {
        std::cerr << "Cannot read the template " << argv[1] << "\n";
        return 1;
    }
    std::string turtle = text.str();
    const std::size_t at = turtle.find(kPlaceholder);
    // Checked before the output is opened, so a bad template leaves an existing output file as it
    // was.
    if (at == std::string::npos) {
        std::cerr << "The template " << argv[1] << " has no " << kPlaceholder << "\n";
        return 1;
    }
    // Replaces the first occurrence alone; a second placeholder would stay in the output as text.
    turtle.replace(at, kPlaceholder.size(), instrumentPortsTurtle());
    // Opening empties an existing file. If it fails, the insertion below does nothing and the
    // stream stays failed, so the test after it covers both cases.
    std::ofstream out(argv[2]);
    out << turtle;
    // The flush forces buffered text out, so that a write error such as a full disk shows here and
    // not after success has been returned.
    if (!out.flush()) {
        std::cerr << "Cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
