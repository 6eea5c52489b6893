#include "tuner/analysis/strum/StrumAnalysis.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "tuner/analysis/display/BlockPeak.hpp"
#include "tuner/analysis/display/Cents.hpp"
#include "tuner/analysis/precise/HarmonicFit.hpp"
#include "tuner/analysis/precise/NoteOnset.hpp"

namespace tuner {
namespace {

// The input is halved while the result stays at or above this rate.
constexpr float kLowestHalvedRateHz = 11000.0f;
// Below 0.3 of a halved rate the halfband filters pass the input unchanged
// (within 0.002 dB), and fold nothing onto it; an unhalved rate keeps what
// lies below 0.45 of it. Partials above kHighestPartialHz add little.
constexpr double kHalvedPartialShare = 0.3;
constexpr double kPartialShare = 0.45;
constexpr double kHighestPartialHz = 5000.0;
// The stretch each readout analyses: the input since the strum, less its
// glide, at most kLongestSpanSeconds; the strings read once the strum has
// kShortestSpanSeconds. The phase vocoder's two stretches take two thirds
// of it each, a third apart.
constexpr double kLongestSpanSeconds = 0.45;
constexpr double kShortestSpanSeconds = 0.2;
constexpr double kGlideSeconds = 0.03;
// The onset search looks this far back, in frames this long (one and a half
// periods of the lowest string of a bass).
constexpr double kHistorySeconds = 0.7;
constexpr double kOnsetFrameSeconds = 0.02;
// The level gate looks at the latest stretch this long.
constexpr double kLevelSeconds = 0.05;
// The strings count as let go when the latest kLevelSeconds hold less than
// this share of the span's mean power (-15 dB).
constexpr double kFadedShare = 0.03;
constexpr double kNewInputSeconds = 0.01;
// How far from its target a string is looked for: at most this, and no
// further than halfway to the next string's target.
constexpr double kSearchCents = 60.0;
// Strings whose targets lie closer than this are one note for the search.
constexpr double kSameNoteCents = 1.0;
// Two partials closer than this many of the stretch's bins (the Blackman
// window's main lobe reaches three) are measured together.
constexpr double kSharedLobeBins = 3.5;
// A measured partial further than this share from n x the string's coarse
// fundamental is not that partial.
constexpr double kPartialTolerance = 0.03;
constexpr double kStrayPartialCents = 8.0;
constexpr double kLargestInharmonicity = 5e-4;
// A shared partial counts for a string by its amplitude times the square of
// the share of its peak that the string was found to own; below this share
// it does not count at all.
constexpr double kFewestOwnShare = 0.3;
// What remains of a string's earlier fits of B at each readout.
constexpr double kInharmonicityMemory = 0.7;
// A fit may land this far outside the string's search range and still be
// the string's.
constexpr double kRangeMarginCents = 15.0;
constexpr int32_t kHalvingChunk = 512;
// A partial that partials of strings measured before overlap is fitted
// beside them (MagnitudeSpectrum::fitBeside): found this many of the span's
// bins or more from each, it is the string's own.
constexpr double kResolvedBins = 1.0;
// A fitted partial under this share of the largest known one beside it is
// what the fit makes of two partials on one another, or of a known one's
// own departure from the window's shape (its decay): the partial stays
// shared. Known partials all under this share of the fitted one are hardly
// there: the partial is the string's own as the phase vocoder measured it.
constexpr double kFewestBesideShare = 0.2;
// Two partials both there and resolved: the fitted one counts as the
// string's own (the string is read on its own partials, and B fitted on
// them), but weighs for its pitch a hundredth of a partial standing clear,
// as the fit leaves out both partials' decay. On the phase vocoder's scale
// a sine of amplitude A shows A times the Blackman window's sum, 0.42 of
// the stretch, in each of the two stretches.
constexpr double kBesideWeight = 0.01;
constexpr double kBlackmanMean = 0.42;

// The partial of a string with first partial f0Hz and B of inharmonicity
// that lies within withinHz of frequencyHz, 0 when none does.
double partialNear(double f0Hz, double inharmonicity, double frequencyHz, double withinHz)
{
    const auto nearest = static_cast<int32_t>(std::lround(frequencyHz / f0Hz));
    for (int32_t m = std::max(1, nearest - 1); m <= nearest + 1; ++m) {
        const double hz = partialFrequency(f0Hz, inharmonicity, m);
        if (std::fabs(hz - frequencyHz) < withinHz) {
            return hz;
        }
    }
    return 0.0;
}

}  // namespace

StrumAnalysis::StrumAnalysis(float threshold) : levelThreshold(threshold) {}

void StrumAnalysis::setSampleRate(float rate)
{
    if (rate != inputRate) {
        inputRate = rate;
        start();
    }
}

void StrumAnalysis::start()
{
    stop();
    if (!(inputRate >= kLowestRateHz && inputRate <= kHighestRateHz)) {
        return;
    }
    halvings = 0;
    sampleRate = inputRate;
    while (halvings < kMostHalvings && sampleRate / 2.0f >= kLowestHalvedRateHz) {
        sampleRate /= 2.0f;
        ++halvings;
    }
    for (HalfbandDecimator& decimator : decimators) {
        decimator.reset();
    }
    active = allocateForRate();
    if (!active) {
        stop();
    }
}

bool StrumAnalysis::allocateForRate()
{
    historyLength = static_cast<int32_t>(sampleRate * kHistorySeconds);
    longestSpan = static_cast<int32_t>(sampleRate * kLongestSpanSeconds);
    shortestSpan = static_cast<int32_t>(sampleRate * kShortestSpanSeconds);
    glide = static_cast<int32_t>(sampleRate * kGlideSeconds);
    onsetFrame = static_cast<int32_t>(sampleRate * kOnsetFrameSeconds);
    levelSpan = static_cast<int32_t>(sampleRate * kLevelSeconds);
    newSamplesNeeded = static_cast<int32_t>(sampleRate * kNewInputSeconds);
    highestPartialHz = std::fmin(kHighestPartialHz,
                                 (halvings > 0 ? kHalvedPartialShare : kPartialShare) * sampleRate);
    history.reset(new (std::nothrow) float[static_cast<size_t>(historyLength)]);
    if (!history || !ring.allocate(2 * historyLength) || !spectrum.configure(longestSpan) ||
        !search.configure(spectrum.getBinCount()) || !partials.allocate(longestSpan)) {
        return false;
    }
    analysedUpTo = 0;
    clearStrings();
    return true;
}

void StrumAnalysis::stop()
{
    active = false;
    ring.release();
    history.reset();
    spectrum.release();
    search.release();
    partials.release();
    analysedUpTo = 0;
    clearStrings();
}

bool StrumAnalysis::configure(const TuningTargets& targets)
{
    const auto& strings = targets.targets();
    stringCount = 0;
    clearStrings();
    if (strings.empty() || strings.size() > static_cast<size_t>(kMostStrumStrings)) {
        return false;
    }
    const auto count = static_cast<int32_t>(strings.size());
    for (int32_t i = 0; i < count; ++i) {
        const double target = strings[i].frequencyHz;
        double below = kSearchCents;
        double above = kSearchCents;
        for (int32_t j = 0; j < count; ++j) {
            const double apart = centsOfRatio(strings[j].frequencyHz / target);
            if (apart >= kSameNoteCents) {
                above = std::fmin(above, apart / 2.0);
            } else if (apart <= -kSameNoteCents) {
                below = std::fmin(below, -apart / 2.0);
            }
        }
        ranges[i] = StringRange{target, target / ratioOfCents(below), target * ratioOfCents(above)};
    }
    stringCount = count;
    return true;
}

void StrumAnalysis::clearStrings()
{
    latest.fill(StringReading{});
    inharmonicity.fill(0.0);
}

void StrumAnalysis::feedBlock(const float* block, int32_t frames)
{
    if (block == nullptr || frames <= 0 || !active) {
        return;
    }
    if (halvings == 0) {
        ring.write(block, frames);
        return;
    }
    // Each stage halves the one before, a stack chunk at a time.
    float first[kHalvingChunk / 2];
    float second[kHalvingChunk / 2];
    for (int32_t done = 0; done < frames; done += kHalvingChunk) {
        const int32_t part = std::min(frames - done, kHalvingChunk);
        int32_t count = decimators[0].process(block + done, part, first);
        float* from = first;
        float* to = second;
        for (int32_t stage = 1; stage < halvings; ++stage) {
            count = decimators[stage].process(from, count, to);
            std::swap(from, to);
        }
        ring.write(from, count);
    }
}

void StrumAnalysis::runReadout(StrumReading& reading)
{
    reading = StrumReading{};
    if (!active || stringCount == 0) {
        return;
    }
    reading.active = true;
    reading.stringCount = stringCount;
    const uint64_t written = ring.getWrittenCount();
    if (written >= analysedUpTo + static_cast<uint64_t>(newSamplesNeeded) &&
        written >= static_cast<uint64_t>(shortestSpan)) {
        const int32_t available = written < static_cast<uint64_t>(historyLength)
                                      ? static_cast<int32_t>(written)
                                      : historyLength;
        uint64_t end = 0;
        if (ring.copyLatest(history.get(), available, end)) {
            analysedUpTo = end;
            analyse(available);
        }
    }
    std::copy(latest.begin(), latest.begin() + stringCount, reading.strings.begin());
}

// The input since the latest strum, less its glide, at most longestSpan.
int32_t StrumAnalysis::spanSinceStrum(int32_t available) const
{
    const int32_t onset = findNoteOnset(history.get(), available, onsetFrame);
    const int32_t sinceStrum = onset < 0 ? available : available - onset - glide;
    return std::min(sinceStrum, longestSpan);
}

void StrumAnalysis::analyse(int32_t available)
{
    bool wasSounding[kMostStrumStrings] = {};
    for (int32_t i = 0; i < stringCount; ++i) {
        wasSounding[i] = latest[i].sounding;
    }
    latest.fill(StringReading{});
    const int32_t span = spanSinceStrum(available);
    if (span < shortestSpan ||
        !(measurePeak(history.get() + available - levelSpan, levelSpan) >= levelThreshold)) {
        return;
    }
    const float* segment = history.get() + (available - span);
    if (hasFaded(segment, span)) {
        return;
    }
    spectrum.compute(segment, span);
    const SpectrumView view{spectrum.magnitudes(), spectrum.getBinCount(),
                            sampleRate / static_cast<double>(spectrum.getTransformSize()),
                            sampleRate / static_cast<double>(span), highestPartialHz};
    FoundString found[kMostStrumStrings];
    search.search(view, ranges.data(), wasSounding, inharmonicity.data(), stringCount, found);
    const int32_t stretch = (2 * span) / 3;
    partials.prepare(segment, stretch, span - stretch);
    double measuredHz[kMostStrumStrings] = {};
    for (int32_t i = 0; i < stringCount; ++i) {
        double firstHz = 0.0;
        if (!found[i].sounding || !measureString(i, found, measuredHz, stretch, firstHz)) {
            continue;
        }
        measuredHz[i] = firstHz;
        const StringRange& range = ranges[i];
        const double margin = ratioOfCents(kRangeMarginCents);
        if (!(firstHz > range.lowestHz / margin && firstHz < range.highestHz * margin)) {
            continue;
        }
        latest[i] = StringReading{true, static_cast<float>(firstHz),
                                  static_cast<float>(centsOfRatio(firstHz / range.targetHz))};
    }
}

// Whether the strings were let go (or damped) within the span: the latest
// kLevelSeconds hold less than kFadedShare of the span's mean power. A
// plucked string's own decay (some 10 dB a second) never falls that fast,
// but a span that still holds the chord before its release would read it
// for as long as the span lasts.
bool StrumAnalysis::hasFaded(const float* segment, int32_t span) const
{
    double total = 0.0;
    double latest = 0.0;
    for (int32_t i = 0; i < span; ++i) {
        const double power = static_cast<double>(segment[i]) * segment[i];
        total += power;
        latest += i >= span - levelSpan ? power : 0.0;
    }
    return latest / levelSpan < kFadedShare * (total / span);
}

// Partials 1 to 4 where the coarse fundamental and the string's B put them,
// the next four where the fit of those does. Those that another sounding
// string's partials overlap are left out while the string has any of its
// own, unless a fit beside the lower strings' partials (measuredHz, 0 for
// a string not measured) tells them apart; a string with none is measured
// on the shared ones, each counting by the share of it the string owns.
// B is fitted on the string's own partials while it has three or more, as
// a shared partial's frequency is partly another's.
bool StrumAnalysis::measureString(int32_t index, const FoundString* found, const double* measuredHz,
                                  int32_t stretch, double& firstHz)
{
    const FoundString& string = found[index];
    const double coarseHz = string.coarseHz;
    const double lobeHz = kSharedLobeBins * sampleRate / stretch;
    Partial own[kMostPartials];
    Partial shared[kMostPartials];
    int32_t ownCount = 0;
    int32_t sharedCount = 0;
    double b = inharmonicity[index];
    double fitted = 0.0;
    for (int32_t base = 1; base <= kMostPartials; base += kPartialsPerPass) {
        int32_t numbers[kPartialsPerPass];
        double predicted[kPartialsPerPass];
        const double from = fitted > 0.0 ? fitted : coarseHz;
        for (int k = 0; k < kPartialsPerPass; ++k) {
            numbers[k] = base + k;
            predicted[k] = partialFrequency(from, b, numbers[k]);
        }
        if (predicted[0] >= highestPartialHz) {
            break;
        }
        Partial pass[kPartialsPerPass];
        partials.measure(numbers, predicted, sampleRate, pass);
        for (int k = 0; k < kPartialsPerPass; ++k) {
            Partial partial = pass[k];
            if (!(partial.frequency < highestPartialHz) ||
                !(std::fabs(partial.frequency / partial.number - coarseHz) <=
                  kPartialTolerance * coarseHz)) {
                continue;
            }
            const int32_t sharing = stringsSharing(index, found, predicted[k], lobeHz);
            if (sharing == 0) {
                own[ownCount++] = partial;
                continue;
            }
            if (fitBesideMeasured(index, measuredHz, partial.number, predicted[k], lobeHz, stretch,
                                  sharing, partial)) {
                own[ownCount++] = partial;
                continue;
            }
            const double share =
                partial.number <= kSharedPartials ? string.ownShare[partial.number - 1] : 0.0;
            if (share >= kFewestOwnShare) {
                partial.amplitude *= share * share;
                shared[sharedCount++] = partial;
            }
        }
        if (ownCount >= 3) {
            const double fit = std::fmin(kLargestInharmonicity, fitInharmonicity(own, ownCount));
            ownCount = dropStrayPartials(own, ownCount, fit, kStrayPartialCents);
        }
        fitted = ownCount > 0 ? firstPartialOf(own, ownCount, b)
                              : firstPartialOf(shared, std::min(sharedCount, 1), b);
    }
    if (!(fitted > 0.0)) {
        return false;
    }
    // A string's B does not change while it sounds: a fading mean of its
    // fits is steadier than one readout's, and the first partial is taken
    // again with it.
    // With too few partials of its own for a line, B comes from all of them.
    Partial all[2 * kMostPartials];
    std::copy(own, own + ownCount, all);
    std::copy(shared, shared + sharedCount, all + ownCount);
    const double fit = ownCount >= 3 ? fitInharmonicity(own, ownCount)
                                     : fitInharmonicity(all, ownCount + sharedCount);
    if (ownCount + sharedCount >= 3) {
        b = kInharmonicityMemory * b +
            (1.0 - kInharmonicityMemory) * std::fmin(kLargestInharmonicity, fit);
        inharmonicity[index] = b;
    }
    // With no partial of its own but high ones, whose first partial depends
    // on B, the string is taken at its lowest shared partial: its share in
    // the lowest is the largest, and the others' partials drift further
    // from the string's the higher they are. Own partials suffice from
    // three on (B fitted on them) or with one of the first two among them.
    const bool ownSuffice = ownCount >= 3 || (ownCount >= 1 && own[0].number <= 2);
    const bool lowShared = sharedCount > 0 && shared[0].number <= 2;
    firstHz =
        ownSuffice || !lowShared ? firstPartialOf(own, ownCount, b) : firstPartialOf(shared, 1, b);
    return firstHz > 0.0;
}

// Whether partial number of the string, predicted at predictedHz within
// lobeHz of partials of strings measured before it (lower strings, on
// partials of their own, so that their partials' frequencies are known),
// is the string's own after all: fitted beside the known partials (all of
// them as sines with their own amplitudes and phases), within the lobe and
// the string's search range, it lies kResolvedBins or more from each.
// Then partial is what counts for the string (see kFewestBesideShare,
// kBesideWeight). sharing is how many other sounding strings have a
// partial there: with one not yet measured among them the fit would be
// biased, and the partial stays shared.
bool StrumAnalysis::fitBesideMeasured(int32_t index, const double* measuredHz, int32_t number,
                                      double predictedHz, double lobeHz, int32_t stretch,
                                      int32_t sharing, Partial& partial) const
{
    double knownHz[MagnitudeSpectrum::kMostKnownSines];
    int32_t knownCount = 0;
    double lowestKnownHz = predictedHz;
    double highestKnownHz = predictedHz;
    for (int32_t j = 0; j < index; ++j) {
        if (!(measuredHz[j] > 0.0)) {
            continue;
        }
        const double hz = partialNear(measuredHz[j], inharmonicity[j], predictedHz, lobeHz);
        if (!(hz > 0.0)) {
            continue;
        }
        if (knownCount == MagnitudeSpectrum::kMostKnownSines) {
            return false;
        }
        knownHz[knownCount++] = hz;
        lowestKnownHz = std::fmin(lowestKnownHz, hz);
        highestKnownHz = std::fmax(highestKnownHz, hz);
    }
    if (knownCount == 0 || knownCount < sharing) {
        return false;
    }
    // Further from the known partials than the lobe, the partial would
    // stand apart and not need the fit.
    const double ownB = inharmonicity[index];
    const double lowHz =
        std::fmax(partialFrequency(ranges[index].lowestHz, ownB, number), lowestKnownHz - lobeHz);
    const double highHz =
        std::fmin(partialFrequency(ranges[index].highestHz, ownB, number), highestKnownHz + lobeHz);
    MagnitudeSpectrum::BesideFit fit;
    if (!spectrum.fitBeside(knownHz, knownCount, lowHz, highHz, sampleRate, kResolvedBins, fit) ||
        fit.amplitude < kFewestBesideShare * fit.largestKnownAmplitude) {
        return false;
    }
    if (fit.largestKnownAmplitude < kFewestBesideShare * fit.amplitude) {
        return true;
    }
    partial.frequency = fit.frequencyHz;
    partial.amplitude = kBesideWeight * kBlackmanMean * stretch * fit.amplitude;
    partial.power = 0.5 * fit.amplitude * fit.amplitude;
    return true;
}

int32_t StrumAnalysis::stringsSharing(int32_t index, const FoundString* found, double frequencyHz,
                                      double lobeHz) const
{
    int32_t sharing = 0;
    for (int32_t j = 0; j < stringCount; ++j) {
        if (j == index || !found[j].sounding) {
            continue;
        }
        sharing +=
            partialNear(found[j].coarseHz, inharmonicity[j], frequencyHz, lobeHz) > 0.0 ? 1 : 0;
    }
    return sharing;
}

}  // namespace tuner
