// The ports of the tuner's LV2 plug-ins and how a readout travels through
// them. The plug-in writes each ReadoutResult into its output control ports
// (storeReadout); the UI, which sees only those ports, rebuilds the same
// ReadoutResult from them (readoutFromPorts), so the editor shows exactly
// what the VST editor would: the plug-in's own note, octave, deviation and
// frequency give the same lines and needle as the readout that produced
// them, whatever reference the plug-in named the note against.
//
// The indices and symbols must match tonewise.ttl.in.
#pragma once

#include <cstdint>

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
};
constexpr uint32_t kStandardPortCount = 10;
constexpr uint32_t kPortCountWithReference = 11;

constexpr float kLowestLevelDbfs = -90.0f;
constexpr float kHighestLevelDbfs = 6.0f;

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
};

// Takes one readout into ports: the level always; status, frequency and note
// only for a status or a reading (ReadoutKind::Nothing leaves them as they
// were). shownFrequencyHz is the analysis's frequency on display after the
// readout, peak the linear input level the readout was given. No allocation,
// no system call: the audio thread calls it.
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
ReadoutResult readoutFromPorts(const ReadoutPorts& ports);

}  // namespace tuner::lv2port
