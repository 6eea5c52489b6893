#include "tuner/analysis/precise/PreciseAnalysis.hpp"

#include <cmath>
#include <new>

#include "tuner/analysis/display/BlockPeak.hpp"
#include "tuner/analysis/display/Cents.hpp"
#include "tuner/analysis/display/LevelMeter.hpp"
#include "tuner/analysis/precise/HarmonicFit.hpp"
#include "tuner/analysis/precise/NoteOnset.hpp"
#include "tuner/analysis/precise/PeriodChoice.hpp"
#include "tuner/analysis/precise/VoicingGate.hpp"

namespace tuner {
namespace {

// McLeod and Wyvill's constant: the period is the first key maximum of at
// least this share of the highest.
constexpr double kPeakThresholdRatio = 0.9;
// A multiple of the period enters the refinement only when its maximum is
// at least this share of the chosen one: lower ones are blurred by decay or
// by noise more than they help.
constexpr double kMultipleHeightRatio = 0.5;
// A readout analyses again only once this much new input has come in.
constexpr double kNewInputSeconds = 0.01;
// The partials are measured over the note so far, up to this long a window
// (two overlapping stretches of two thirds of it each).
constexpr double kLongestWindowSeconds = 0.25;
// The stretches must hold this many periods for the partials to stand apart.
constexpr double kPeriodsPerStretch = 4.0;
// Longer stretches would add cost but little precision.
constexpr double kMostPeriodsPerStretch = 24.0;
constexpr int32_t kMostPartials = 8;
static_assert(kMostPartials <= kMostFittedPartials, "every partial is judged for strays");
// A young note's stretches: fewer periods (the Blackman window's first zero
// lies three bins out, so the neighbouring partials, 2.5 bins out, still
// lie low on its main lobe) and a hop of at least this many periods.
constexpr double kFewestPeriodsPerStretch = 2.5;
constexpr double kShortestHopPeriods = 0.4;
// While the display follows a note, a maximum within this many semitones of
// its period is the note's, and is kept against the McLeod choice while at
// least kFollowShare of that choice's height.
constexpr double kFollowSemitones = 1.0;
constexpr double kFollowShare = 0.8;
// How much more periodic one of two octave-related periods must be to count
// as the note's (see keepsFollowed).
constexpr double kOctaveMargin = 0.03;
// The octave of a followed note is judged again (lowerOctaveWhileClearer)
// once the note is this old: over the first fifth of a second of some
// plucked bass notes every second period is alike, and the function's
// maxima favour the octave below.
constexpr double kOctaveJudgedAfterSeconds = 0.25;
// A followed note whose window is too noisy for the voicing gate still reads
// while its partials carry this share of the latest input's power and its
// period still shows at this clarity.
constexpr double kPartialHoldShare = 0.1;
constexpr double kPartialHoldClarity = 0.15;
// A note reads once it fills this share of the window.
constexpr double kYoungestNoteWindows = 0.75;
// The attack, from the onset, and how much a fit of B over it counts. As
// long as the glide the fit leaves out (kGlideSeconds): a longer attack
// keeps B at kAttackInharmonicity for longer, and a stiff string with a
// weak fundamental (whose first partial the fit extrapolates from the
// others) then reads a few cents sharp for the first 300 ms.
constexpr double kAttackSeconds = 0.05;
constexpr double kAttackFitWeight = 0.01;
// Until a fit past the attack has come, B is taken as at most this: about
// a guitar string's, where the attack's fits often show several times more.
constexpr double kAttackInharmonicity = 1e-4;
// What remains of the weight of earlier fits of B at each readout: enough
// that a held note's B, and with it the first partial, stays steady in
// noise, little enough that a poor fit fades within a second.
constexpr double kInharmonicityMemory = 0.8;
// The onset search's frames: at least this long, and this many periods.
constexpr double kOnsetFramePeriods = 1.5;
constexpr double kOnsetFrameSeconds = 0.005;
constexpr double kHighestPartialHz = 6000.0;
// A measured partial further than this share from n x the period's
// frequency is not that partial.
constexpr double kPartialTolerance = 0.03;
// A plucked string's pitch glides while the pluck's extra tension settles
// (sharp after a hard pluck, flat at the start of some fingered notes), for
// a few tens of milliseconds. Up to this much of a note's start is left out
// of its fit, as long as this many periods of it remain.
constexpr double kGlideSeconds = 0.05;
constexpr double kPeriodsPastGlide = 5.0;
// A partial whose first partial lies further than this from the others'
// (their weighted median) is left out of the fit. A sounding string's
// partials agree to a cent or two; a young note's partial that beats with
// the ring of the note before, a few hertz away, can be measured ten or
// more cents off and would pull the pitch.
constexpr double kStrayPartialCents = 8.0;
// A change of pitch larger than this (in semitones) starts a new note.
constexpr double kNewNoteSemitones = 0.3;
// A held note's readings are smoothed (PitchSmoother) as a random walk of
// this variance per second of input: loose enough that the readings follow
// a sounding string's drift (a cent or so over its first second) as fast
// as unsmoothed ones on clean notes, tight enough to steady them in noise.
// Set with the next one on the accuracy corpus, at a readout every 100 ms.
constexpr double kPitchWalkCents2PerSecond = 1.0;
// The variance of a reading, as a multiple of the bound its partials'
// noise sets (firstPartialVarianceCents2). The phase advance between two
// Blackman-windowed stretches spreads about four times as much as the
// bound in white noise; a little less counts the readings for more, as
// the drift of a note in noise wants.
constexpr double kReadingVarianceOverBound = 3.0;
// Above this rate the input is halved on its way into the ring, this many
// input samples at a time (a stack buffer on the audio thread).
constexpr float kHighestAnalysedRateHz = 192000.0f;
constexpr int32_t kHalvingChunk = 512;

void showStatus(ReadoutResult& result, float& shownFrequency, ReadoutStatus status)
{
    setStatus(result, status);
    shownFrequency = 0.0f;
}

}  // namespace

PreciseAnalysis::PreciseAnalysis(float threshold)
    : levelThreshold(threshold), smoother(kPitchWalkCents2PerSecond)
{}

void PreciseAnalysis::setSampleRate(float rate)
{
    if (rate != inputRate) {
        inputRate = rate;
        start();
    }
}

void PreciseAnalysis::start()
{
    stop();
    if (!(inputRate >= kLowestRateHz && inputRate <= kHighestRateHz)) {
        return;
    }
    // Above kHighestAnalysedRateHz the input is halved on its way into the
    // ring: the partials lie far below either Nyquist frequency, and the
    // readout's cost grows with the samples in its windows.
    halving = inputRate > kHighestAnalysedRateHz;
    sampleRate = halving ? inputRate / 2.0f : inputRate;
    decimator.reset();
    active = allocateForRate();
    if (!active) {
        stop();
    }
}

bool PreciseAnalysis::allocateForRate()
{
    // Lags up to one period of the lowest pitch (and the neighbour the
    // interpolation needs); the window holds two such periods, so every lag
    // sums at least one period of samples.
    const int32_t lagCount = static_cast<int32_t>(std::ceil(sampleRate / kLowestPitchHz)) + 2;
    const int32_t windowLength = 2 * lagCount;
    longestWindow = static_cast<int32_t>(sampleRate * kLongestWindowSeconds);
    history.reset(new (std::nothrow) float[static_cast<size_t>(longestWindow)]);
    measured.reset(new (std::nothrow) Partial[kMostPartials]);
    if (!history || !measured || !ring.allocate(2 * longestWindow) || !maxima.allocate(lagCount) ||
        !difference.configure(windowLength, lagCount) || !partials.allocate(longestWindow)) {
        return false;
    }
    shortestLag = static_cast<int32_t>(sampleRate / kHighestPitchHz);
    newSamplesNeeded = static_cast<int32_t>(sampleRate * kNewInputSeconds);
    onsetFrame = static_cast<int32_t>(sampleRate * kOnsetFrameSeconds);
    analysedUpTo = 0;
    smoother.forget();
    return true;
}

void PreciseAnalysis::stop()
{
    active = false;
    ring.release();
    history.reset();
    measured.reset();
    partials.release();
    difference.release();
    maxima.release();
    analysedUpTo = 0;
}

float PreciseAnalysis::feedBlock(const float* block, int32_t frames, float* passThrough)
{
    if (block == nullptr || frames <= 0)
        return 0.0f;
    const float peak = copyThroughAndMeasurePeak(block, frames, passThrough);
    if (!halving) {
        ring.write(block, frames);
        return peak;
    }
    // The peak is the input's; the ring takes the halved input, a stack
    // chunk at a time.
    float halved[kHalvingChunk / 2];
    for (int32_t done = 0; done < frames; done += kHalvingChunk) {
        const int32_t part = frames - done < kHalvingChunk ? frames - done : kHalvingChunk;
        ring.write(halved, decimator.process(block + done, part, halved));
    }
    return peak;
}

ReadoutResult PreciseAnalysis::runReadout(float inputLevel, float& shownFrequency)
{
    ReadoutResult result;
    result.meterValue = meterValueForLevel(inputLevel);
    if (!active) {
        showStatus(result, shownFrequency, ReadoutStatus::NotActive);
        return result;
    }
    const int32_t length = difference.getWindowLength();
    const uint64_t written = ring.getWrittenCount();
    if (written < static_cast<uint64_t>(length) ||
        written - analysedUpTo < static_cast<uint64_t>(newSamplesNeeded)) {
        return result;  // nothing new yet
    }
    const int32_t available = written < static_cast<uint64_t>(longestWindow)
                                  ? static_cast<int32_t>(written)
                                  : longestWindow;
    if (!ring.copyLatest(history.get(), available, historyEnd)) {
        return result;  // overwritten while copying: the next readout tries again
    }
    analysedUpTo = historyEnd;
    analyse(available, result, shownFrequency);
    return result;
}

void PreciseAnalysis::analyse(int32_t available, ReadoutResult& result, float& shownFrequency)
{
    const int32_t length = difference.getWindowLength();
    const float* window = history.get() + (available - length);
    if (!(measurePeak(window, length) >= levelThreshold)) {
        showStatus(result, shownFrequency, ReadoutStatus::NoSignal);
        return;
    }
    if (!difference.compute(window)) {
        showStatus(result, shownFrequency, ReadoutStatus::NotDetected);
        return;
    }
    maxima.find(difference.values(), difference.getLagCount(), shortestLag);
    const Candidate candidate = chooseCandidate(shownFrequency);
    if (!candidate.found) {
        showStatus(result, shownFrequency, ReadoutStatus::NotDetected);
        return;
    }
    if (!candidate.followsShown && !markNoteStart(available, candidate.frequency)) {
        // The pluck lies inside the window: what came before it would
        // mislead the function. The next readout has the note alone.
        showStatus(result, shownFrequency, ReadoutStatus::NotDetected);
        return;
    }
    if (candidate.followsShown && candidate.octavesDown > 0) {
        // The shown note, an octave lower: the fits of B so far numbered
        // its partials wrongly.
        forgetInharmonicity();
        smoother.forget();
    }
    const NoteFit fit = fitOverTheNote(candidate.frequency, candidate.clarity, available);
    const bool heldByPartials = candidate.followsShown && fit.fitted &&
                                candidate.clarity >= kPartialHoldClarity &&
                                fit.harmonicShare >= kPartialHoldShare;
    const double followedHz = std::ldexp(shownFrequency, -candidate.octavesDown);
    if (!isVoiced(candidate.clarity, candidate.frequency, followedHz) && !heldByPartials) {
        showStatus(result, shownFrequency, ReadoutStatus::NotDetected);
        return;
    }
    // Only a note that fills the whole window is smoothed: a younger one's
    // readings come from shorter stretches and still glide, and the
    // display should reach the note as soon as they allow.
    const bool smoothed = fit.fitted && fillsTheWindow(available);
    if (!smoothed) {
        smoother.forget();
    }
    const double fittedHz =
        smoothed ? smoothReading(fit.frequency, fit.varianceCents2) : fit.frequency;
    const float shown = static_cast<float>(fit.fitted ? fittedHz : candidate.frequency);
    if (setReading(result, shown, getReferencePitch())) {
        shownFrequency = shown;
    } else {
        shownFrequency = 0.0f;
    }
}

// The McLeod choice, unless the display follows a note whose period still
// has a maximum that should be kept (keepsFollowed): then that one. While
// the display follows a note, the period goes an octave down when the
// function shows that it is half the note's (lowerOctaveWhileClearer), so
// that an octave too high, once shown, does not stay: the McLeod choice
// is then the shown period too, and nothing else would weigh it against
// the one an octave down. Not while the note is young
// (kOctaveJudgedAfterSeconds) nor in a window too noisy to hold a reading
// (kHoldClarity), where the maxima do not tell the octave.
PreciseAnalysis::Candidate PreciseAnalysis::chooseCandidate(double shownHz) const
{
    Candidate candidate;
    const PeriodEstimate estimate = choosePeriod(maxima, kPeakThresholdRatio);
    PeriodEstimate chosen = estimate;
    if (shownHz > 0.0) {
        const PeriodEstimate followed =
            maximumNearPeriod(maxima, sampleRate / shownHz, kFollowSemitones);
        if (followed.found && keepsFollowed(followed, estimate)) {
            chosen = followed;
            candidate.followsShown = true;
        }
    }
    if (candidate.followsShown && chosen.clarity >= kHoldClarity &&
        historyEnd >= noteBeganBy + static_cast<uint64_t>(kOctaveJudgedAfterSeconds * sampleRate)) {
        chosen = lowerOctaveWhileClearer(maxima, chosen, kOctaveMargin, candidate.octavesDown);
    }
    if (!chosen.found) {
        return candidate;
    }
    candidate.found = true;
    candidate.frequency =
        sampleRate / refinePeriod(maxima, chosen.period, kMultipleHeightRatio * chosen.clarity);
    candidate.clarity = chosen.clarity;
    return candidate;
}

// Whether the maximum at the followed note's period wins against the McLeod
// choice. A note is as periodic at a multiple of its period as at the
// period itself (less a little for its decay), and less periodic at a
// fraction of it. So against a choice an octave or more above, the
// followed period stays only while clearly more periodic (a fundamental
// fading against its second partial); against one an octave or more
// below, the choice wins when clearly more periodic (the display followed
// a partial); otherwise the followed period stays while nearly as high.
bool PreciseAnalysis::keepsFollowed(const PeriodEstimate& followed,
                                    const PeriodEstimate& estimate) const
{
    if (!estimate.found || estimate.clarity < kOnsetClarity) {
        return true;
    }
    if (estimate.period * 1.5 < followed.period) {
        return followed.clarity > estimate.clarity + kOctaveMargin;
    }
    if (estimate.period > 1.5 * followed.period) {
        return estimate.clarity <= followed.clarity + kOctaveMargin;
    }
    return followed.clarity >= kFollowShare * estimate.clarity;
}

// A new note: it began where the energy shows its pluck, or else, to be
// safe, halfway through the window that first shows it (though then it
// began before the input at hand, which is what noteBeganBy keeps). False
// when the pluck came so recently that the window holds mostly what came
// before it.
bool PreciseAnalysis::markNoteStart(int32_t available, double frequency)
{
    const int32_t length = difference.getWindowLength();
    // Frames of at least a period and a half, so that the energy does not
    // dip between the loud parts of one period.
    const auto frame = static_cast<int32_t>(
        std::fmax(onsetFrame, std::ceil(kOnsetFramePeriods * sampleRate / frequency)));
    const int32_t onset = findNoteOnset(history.get(), available, frame);
    forgetInharmonicity();
    smoother.forget();
    if (onset < 0) {
        noteSince = historyEnd - static_cast<uint64_t>(length / 2);
        noteBeganBy = historyEnd - static_cast<uint64_t>(available);
        return true;
    }
    noteSince = historyEnd - static_cast<uint64_t>(available - onset);
    noteBeganBy = noteSince;
    return available - onset >= kYoungestNoteWindows * length;
}

void PreciseAnalysis::forgetInharmonicity()
{
    inharmonicitySum = 0.0;
    inharmonicityWeight = 0.0;
    inharmonicitySettled = false;
}

// The stretches over the note so far, less its glide (kGlideSeconds): 2/3
// of it each (at most kMostPeriodsPerStretch periods), half a stretch apart;
// a young note gets kFewestPeriodsPerStretch periods and whatever hop is
// left. False while the note is too young even for those.
bool PreciseAnalysis::chooseStretches(double period, int32_t available, int32_t& stretch,
                                      int32_t& hop) const
{
    uint64_t age = historyEnd - noteSince;
    const double glide = std::fmin(kGlideSeconds * sampleRate,
                                   static_cast<double>(age) - kPeriodsPastGlide * period);
    if (glide > 0.0) {
        age -= static_cast<uint64_t>(glide);
    }
    const int32_t length =
        age < static_cast<uint64_t>(available) ? static_cast<int32_t>(age) : available;
    stretch = static_cast<int32_t>(std::fmin((2 * length) / 3, kMostPeriodsPerStretch * period));
    hop = stretch / 2;
    if (stretch >= kPeriodsPerStretch * period) {
        return true;
    }
    stretch = static_cast<int32_t>(std::ceil(kFewestPeriodsPerStretch * period));
    hop = length - stretch;
    return hop >= kShortestHopPeriods * period;
}

// The first partial fitted over the partials of the note so far, with its
// variance in the noise the window's clarity shows; not fitted when the
// note is too young, or when the fit does not confirm the coarse frequency.
PreciseAnalysis::NoteFit PreciseAnalysis::fitOverTheNote(double coarseHz, double clarity,
                                                         int32_t available)
{
    NoteFit fit;
    int32_t stretch = 0;
    int32_t hop = 0;
    if (!chooseStretches(sampleRate / coarseHz, available, stretch, hop)) {
        return fit;
    }
    partials.prepare(history.get() + (available - stretch - hop), stretch, hop);
    double partialPower = 0.0;
    // Fits over the attack count little towards the note's inharmonicity.
    const uint64_t spanStart = historyEnd - static_cast<uint64_t>(stretch + hop);
    const bool pastAttack =
        spanStart >= noteSince + static_cast<uint64_t>(kAttackSeconds * sampleRate);
    inharmonicitySettled = inharmonicitySettled || pastAttack;
    int32_t count = 0;
    const double firstHz = measureAndFit(
        coarseHz, (pastAttack ? 1.0 : kAttackFitWeight) * hop * hop, partialPower, count);
    const double newNoteRatio = ratioOfSemitones(kNewNoteSemitones);
    if (!(firstHz > coarseHz / newNoteRatio && firstHz < coarseHz * newNoteRatio)) {
        return fit;
    }
    const double inputPower = partials.getLaterStretchPower();
    fit.fitted = true;
    fit.frequency = firstHz;
    fit.harmonicShare = inputPower > 0.0 ? partialPower / inputPower : 0.0;
    // The noise's share of the input is 1 - clarity: the function's height
    // at the period is about SNR / (1 + SNR) for a note in white noise
    // (VoicingGate). What the measured partials leave of the input would
    // count the partials above them as noise too.
    const double noisePower = inputPower * std::fmax(1.0 - clarity, 0.0);
    fit.varianceCents2 =
        kReadingVarianceOverBound *
        firstPartialVarianceCents2(measured.get(), count, noisePower, stretch + hop, sampleRate);
    return fit;
}

// Partials 1 to 4 where the coarse frequency puts them; the next four where
// the fit of those predicts them, since a stiff string's upper partials
// drift further from n x f than the phase advance can tell. Answers the
// fitted first partial (0 for none) and the measured partials' power.
double PreciseAnalysis::measureAndFit(double coarseHz, double weight, double& partialPower,
                                      int32_t& count)
{
    const double highest = std::fmin(kHighestPartialHz, 0.45 * sampleRate);
    count = 0;
    double firstHz = 0.0;
    double inharmonicity = 0.0;
    partialPower = 0.0;
    for (int32_t base = 1; base <= kMostPartials; base += kPartialsPerPass) {
        int32_t numbers[kPartialsPerPass];
        double predicted[kPartialsPerPass];
        for (int k = 0; k < kPartialsPerPass; ++k) {
            numbers[k] = base + k;
            predicted[k] =
                partialFrequency(firstHz > 0.0 ? firstHz : coarseHz, inharmonicity, numbers[k]);
        }
        if (predicted[0] >= highest) {
            break;
        }
        Partial pass[kPartialsPerPass];
        partials.measure(numbers, predicted, sampleRate, pass);
        for (const Partial& partial : pass) {
            if (partial.frequency < highest &&
                std::fabs(partial.frequency / partial.number - coarseHz) <=
                    kPartialTolerance * coarseHz) {
                measured[count++] = partial;
                partialPower += partial.power;
            }
        }
        inharmonicity = fitInharmonicity(measured.get(), count);
        const int32_t kept =
            dropStrayPartials(measured.get(), count, inharmonicity, kStrayPartialCents);
        if (kept < count) {
            count = kept;
            inharmonicity = fitInharmonicity(measured.get(), count);
        }
        firstHz = firstPartialOf(measured.get(), count, inharmonicity);
    }
    // The string's inharmonicity does not change while it sounds: a mean of
    // the note's recent fits is steadier than this readout's alone. Each
    // fit counts by weight (the square of its hop, as its frequencies'
    // precision goes, and little over the attack, where the pitch glides
    // fastest and the partials disagree), and older fits fade
    // (kInharmonicityMemory per readout) so that a poor one does not linger.
    inharmonicitySum = kInharmonicityMemory * inharmonicitySum + weight * inharmonicity;
    inharmonicityWeight *= kInharmonicityMemory;
    inharmonicityWeight += weight;
    if (count > 0) {
        double b = inharmonicitySum / inharmonicityWeight;
        if (!inharmonicitySettled) {
            b = std::fmin(b, kAttackInharmonicity);
        }
        firstHz = firstPartialOf(measured.get(), count, b);
    }
    return firstHz;
}

// Whether the note so far, less its glide, fills all of the available
// input: its stretches are then as long as they get.
bool PreciseAnalysis::fillsTheWindow(int32_t available) const
{
    return historyEnd - noteSince >=
           static_cast<uint64_t>(available) + static_cast<uint64_t>(kGlideSeconds * sampleRate);
}

// A fitted reading through the smoother, in cents; the time between
// readings is the input analysed since the previous one.
double PreciseAnalysis::smoothReading(double measuredHz, double varianceCents2)
{
    const double elapsedSeconds = static_cast<double>(historyEnd - smoothedAt) / sampleRate;
    smoothedAt = historyEnd;
    const double cents = kCentsPerOctave * std::log2(measuredHz);
    return std::exp2(smoother.update(cents, varianceCents2, elapsedSeconds) / kCentsPerOctave);
}

}  // namespace tuner
