// The ports of the tuner's LV2 plug-ins and how a readout travels through
// them. The plug-in writes each ReadoutResult into its output control ports
// (storeReadout); the UI, which sees only those ports, rebuilds the same
// ReadoutResult from them (readoutFromPorts), so the editor shows exactly
// what the VST editor would: the plug-in's own note, octave, deviation and
// frequency give the same lines and needle as the readout that produced
// them, whatever reference the plug-in named the note against.
//
// The precise tuner has more: the reference and the instrument (tuning,
// capo, temperament, key, display, strum) as input ports, which hosts save
// with the session as they save every input control, and the reading as
// the instrument tuner names it (string, target, deviation from the target)
// as output ports; and, while strum is on, every string of the tuning at
// once: whether it sounds and its deviation from its target, a pair of
// output ports per string. New ports only ever come after the existing
// ones, so that saved sessions keep their values (a session from before
// the strum port loads with strum off, its default).
//
// The strings' ports count strings as players do, as the string port
// does: string 1 is the last string the tuning lists (a guitar's high E),
// string 6 of a guitar its low E; a tuning of four strings uses strings 1
// to 4 and leaves 5 to 7 not sounding.
//
// The indices and symbols must match tonewise.ttl.in and the Turtle
// TunerLv2Turtle writes.
#pragma once

#include <array>
#include <cstdint>

#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"
#include "tuner/analysis/display/ReadoutResult.hpp"

namespace tuner::lv2port {

enum Port : uint32_t {
    kInput = 0,       // audio in
    kOutput = 1,      // audio out, the input bit for bit
    kFrequency = 2,   // Hz shown; 0 unless status is Reading
    kNote = 3,        // MIDI-style note number (A4 = 69) of the note named
    kNoteName = 4,    // 0..11 from A: A, A#, B, C, ... G#
    kOctave = 5,      // counted from A, as on the display (C below A4 is 3)
    kDeviation = 6,   // cents from the note, -50 .. <50
    kLevel = 7,       // the level meter's value, 0..1 over -60..0 dBFS
    kLevelDbfs = 8,   // the peak behind it in dBFS, kLowestLevelDbfs at silence
    kStatus = 9,      // a ReadoutStatus: 0 NotActive ... 4 Reading
    kReference = 10,  // input, precise tuner only: A4 in Hz, 400..480
    // Inputs, precise tuner only: an InstrumentChoice, field by field.
    kTuning = 11,       // 0 chromatic, 1.. the built-in tunings
    kCapo = 12,         // frets, 0..kHighestCapoFret
    kTemperament = 13,  // 0 (equal) .. the built-in temperaments
    kKey = 14,          // the temperament's key, a pitch class 0 (C) .. 11 (B)
    kDisplay = 15,      // a TunerDisplayMode
    // Outputs, precise tuner only: the reading's InstrumentReading; all 0
    // unless status is Reading.
    kString = 16,           // as players count, 1 the last string listed; 0 chromatic
    kTargetNote = 17,       // the target's MIDI note number (A4 = 69)
    kTargetFrequency = 18,  // the target in Hz, temperament and offsets included
    kTargetDeviation = 19,  // cents from the target, within +-kFurthestTargetCents
    // Input, precise tuner only: a StrumMode, 0 off, 1 on.
    kStrum = 20,
    // Outputs, precise tuner only, two per string from here on (see
    // stringSoundingPort, stringDeviationPort); all 0 while no strum is read.
    kFirstStringOutput = 21,
};
constexpr uint32_t kStandardPortCount = 10;
constexpr uint32_t kPortCountWithReference = 11;
constexpr uint32_t kPortsPerString = 2;
constexpr uint32_t kPreciseTunerPortCount =
    kFirstStringOutput + kPortsPerString * kMostStrumStrings;
constexpr uint32_t kFirstInstrumentInput = kTuning;
constexpr uint32_t kFirstInstrumentOutput = kString;

// The ports of string stringNumber (1 .. kMostStrumStrings, as players
// count): 1 while it sounds, else 0; and its deviation from its target in
// cents, within +-kFurthestStringCents (0 while it does not sound).
constexpr uint32_t stringSoundingPort(int stringNumber)
{
    return kFirstStringOutput + kPortsPerString * uint32_t(stringNumber - 1);
}
constexpr uint32_t stringDeviationPort(int stringNumber)
{
    return stringSoundingPort(stringNumber) + 1;
}
static_assert(stringDeviationPort(kMostStrumStrings) + 1 == kPreciseTunerPortCount,
              "the strings' ports are the last");

constexpr float kLowestLevelDbfs = -90.0f;
constexpr float kHighestLevelDbfs = 6.0f;
// Five octaves: more than lies between any string of a built-in tuning (a
// capo included) and any pitch the precise analysis reads (27.5..1700 Hz).
constexpr float kFurthestTargetCents = 6000.0f;
// A semitone: more than a strum analysis searches around any string.
constexpr float kFurthestStringCents = 100.0f;
constexpr int kHighestMidiNote = 127;

// The output control values of one readout, in port order.
struct ReadoutPorts {
    float frequency = 0.0f;
    float note = 0.0f;
    float noteName = 0.0f;
    float octave = 0.0f;
    float deviation = 0.0f;
    float level = 0.0f;
    float levelDbfs = kLowestLevelDbfs;
    float status = float(ReadoutStatus::NotActive);
    // The precise tuner's.
    float stringNumber = 0.0f;
    float targetNote = 0.0f;
    float targetFrequency = 0.0f;
    float targetDeviation = 0.0f;
    // By string number as players count, less one (string 1 first).
    std::array<float, kMostStrumStrings> stringSounding{};
    std::array<float, kMostStrumStrings> stringDeviation{};
};

// The instrument's input control values, in port order.
struct InstrumentPorts {
    float tuning = 0.0f;
    float capo = 0.0f;
    float temperament = 0.0f;
    float key = 0.0f;
    float display = 0.0f;
    float strum = 0.0f;
};

// The choice the ports make: each value rounded to the nearest whole number
// and taken into its range (the nearest end); a value that is not a number
// gives the port's default, 0. No allocation, no system call: run() calls it.
InstrumentChoice choiceOfPorts(const InstrumentPorts& ports) noexcept;
// The port values of a choice, taken into its ranges first.
InstrumentPorts portsOfChoice(const InstrumentChoice& choice);

// Takes one readout into ports: the level and the strings' ports always
// (from the strum reading, all 0 without one); status, frequency, note and
// the instrument's reading only for a status or a reading
// (ReadoutKind::Nothing leaves them as they were). shownFrequencyHz is the
// analysis's frequency on display after the readout, peak the linear input
// level the readout was given. No allocation, no system call: the audio
// thread calls it.
void storeReadout(const ReadoutResult& result, float shownFrequencyHz, float peak,
                  ReadoutPorts& ports);

// Takes the level alone into ports, as a readout of peak would (the meter
// value and the peak in dBFS), and leaves the rest as it was: what a host
// without a worker gets every 100 ms. No allocation, no system call: the
// audio thread calls it.
void storeLevel(float peak, ReadoutPorts& ports);

// The readout the ports describe, for the editor: the level meter from
// level, and the status's two words or the reading of the note the ports
// name (noteName, octave, deviation) at frequency. A status value out of
// range reads as NotActive; a reading whose ports name no note (a
// frequency not positive, a note index outside 0..11, an octave or a
// deviation out of range, values that are not numbers) as NotDetected.
//
// A reading also has its instrument reading when the instrument's ports
// name a target (a positive frequency, a note 0..127, a deviation within
// range) on a string of the tuning it was named in, which has stringCount
// strings (0: chromatic), as the UI knows from the tuning port: string 0
// reads as chromatic, strings 1..stringCount as that string (stringIndex
// counted back from the last one), any other (a reading of a tuning since
// changed) as no instrument reading.
//
// Whatever the status, the readout has a strum reading (hasStrumReading,
// active) when strumIsOn and the tuning has 1 to kMostStrumStrings
// strings: each string of it, in the tuning's order, sounding when its
// sounding port is above 0.5, with its deviation (taken into
// +-kFurthestStringCents, not a number reading as not sounding) and the
// frequency that deviation gives from the string's target in
// targetsHz (tuning order; 0 where the caller knows none).
//
// The string's target note is written as spellings (the tuning's, in its
// order, stringCount of them) has that string's: "Eb2" half a step down;
// with sharps without them, or when chromatic.
ReadoutResult readoutFromPorts(const ReadoutPorts& ports, int stringCount = 0,
                               bool strumIsOn = false, const float* targetsHz = nullptr,
                               const Accidentals* spellings = nullptr);

}  // namespace tuner::lv2port
