#include "tuner/analysis/strum/StringSearch.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "tuner/analysis/display/Cents.hpp"
#include "tuner/analysis/precise/HarmonicFit.hpp"

namespace tuner {
namespace {

// Klapuri's (2006) salience weights: (f0 + alpha) / (n f0 + beta).
constexpr double kWeightAlphaHz = 52.0;
constexpr double kWeightBetaHz = 320.0;
// The partials a fundamental's salience sums, and the most a cancellation
// takes out (the partials of a low string reach far up the spectrum).
constexpr int32_t kSaliencePartials = 10;
constexpr int32_t kCancelledPartials = 40;
// The candidates' spacing, and how sharp of n f0 a stiff string's partial
// n may lie: (1 + B n^2 / 2) with B up to this (a guitar's wound strings
// are near 1e-4, a bass's up to a few times that).
constexpr double kCandidateStepCents = 4.0;
constexpr double kLargestInharmonicity = 4e-4;
// The refinement of a found string's fundamental: steps of a tenth of a
// candidate step, over its first six partials, taken as a guitar string's.
constexpr int32_t kRefineSteps = 10;
constexpr int32_t kRefinedPartials = 6;
constexpr double kTypicalInharmonicity = 1e-4;
// A string sounds when its salience is at least this share of the first
// string found, and when at least kFewestOwnPartials of its partials, its
// first or second among them (or all of them, for a string with fewer
// partials in the band), stand kNoiseFactor over the noise floor
// (the spectrum's median over the partials' band) and keep at least
// kOwnShare of the spectrum's peak in the residual.
constexpr double kRelativeSalience = 0.08;
constexpr int32_t kFewestOwnPartials = 3;
constexpr double kNoiseFactor = 6.0;
constexpr double kOwnShare = 0.35;
constexpr double kHeldShare = 0.5;
// On a partial of a string found before, the string must own more of the
// peak: what is left there after the smoothness cap is often the found
// string's own excess, or two found strings' partials merged.
constexpr double kOwnSharedShare = 0.7;
constexpr double kAllSharedShare = 0.75;
// The lowest frequency whose bins count for the noise floor.
constexpr double kNoiseBandLowestHz = 40.0;
constexpr double kFloorUnderLoudest = 1e-3;  // -60 dB
// A partial where a string still to be decided may have one counts as
// shared when it stands this much over its neighbours' line.
constexpr double kStandsOut = 1.25;
// A string that sounds shows its first partial: a new string's must stand
// this far over the noise floor in the spectrum (a string whose partials
// were all another's, a fifth or a fourth under it, shows nothing there).
constexpr double kFirstPartialFloors = 3.0;
// When the most salient string's partials all lie on the series of a lower
// string (an octave, a twelfth or two octaves over it) whose candidate is
// at least this share as salient, the lower string is decided first: the
// partials it shares are its own unless the upper one adds to them, and
// the upper one is then judged against it.
constexpr double kLowerFirstSalience = 0.9;
constexpr double kSeriesCents = 50.0;
constexpr int32_t kLargestSeriesStep = 4;

double sinc(double x)
{
    if (std::fabs(x) < 1e-9) {
        return 1.0;
    }
    const double px = 3.141592653589793 * x;
    return std::sin(px) / px;
}

// The Blackman window's spectrum, x stretch bins from its centre, 1 at the
// centre and 0 from its first zero (three bins out) on: the main lobe.
double blackmanLobe(double x)
{
    if (std::fabs(x) >= 3.0) {
        return 0.0;
    }
    const double w = 0.42 * sinc(x) + 0.25 * (sinc(x - 1.0) + sinc(x + 1.0)) +
                     0.04 * (sinc(x - 2.0) + sinc(x + 2.0));
    return std::fmax(0.0, w / 0.42);
}

}  // namespace

bool StringSearch::configure(int32_t binCount)
{
    release();
    residual.reset(new (std::nothrow) double[static_cast<size_t>(binCount)]);
    scratch.reset(new (std::nothrow) double[static_cast<size_t>(binCount)]);
    if (!residual || !scratch) {
        release();
        return false;
    }
    capacity = binCount;
    return true;
}

void StringSearch::release()
{
    residual.reset();
    scratch.reset();
    capacity = 0;
}

void StringSearch::search(const SpectrumView& spectrum, const StringRange* ranges,
                          const bool* wasSounding, const double* inharmonicity, int32_t count,
                          FoundString* found)
{
    view = spectrum;
    view.binCount = std::min(view.binCount, capacity);
    count = std::min(count, kMostSearchedStrings);
    for (int32_t i = 0; i < count; ++i) {
        found[i] = FoundString{};
    }
    if (view.binCount < 4 || !(view.binHz > 0.0)) {
        return;
    }
    std::copy(view.magnitudes, view.magnitudes + view.binCount, residual.get());
    noise = noiseFloor();
    bool decided[kMostSearchedStrings] = {};
    double firstSalience = 0.0;
    for (int32_t round = 0; round < count; ++round) {
        Candidate candidates[kMostSearchedStrings];
        int32_t best = -1;
        for (int32_t i = 0; i < count; ++i) {
            if (decided[i]) {
                continue;
            }
            candidates[i] = mostSalient(ranges[i]);
            if (best < 0 || candidates[i].salience > candidates[best].salience) {
                best = i;
            }
        }
        if (best < 0) {
            break;
        }
        const int32_t seriesStep = lowerFirst(candidates, decided, count, best);
        const Candidate bestCandidate = candidates[best];
        decided[best] = true;
        if (!(bestCandidate.salience > 0.0) ||
            !judge(bestCandidate, firstSalience, wasSounding[best], seriesStep, found, count,
                   found[best])) {
            continue;
        }
        if (firstSalience == 0.0) {
            firstSalience = bestCandidate.salience;
        }
        const double f0 = refine(bestCandidate.f0);
        found[best].sounding = true;
        found[best].coarseHz = f0;
        found[best].salience = bestCandidate.salience;
        found[best].inharmonicity = inharmonicity[best];
        Neighbours neighbours;
        for (int32_t i = 0; i < count; ++i) {
            if (i != best && found[i].sounding) {
                neighbours.foundHz[neighbours.foundCount] = found[i].coarseHz;
                neighbours.foundB[neighbours.foundCount++] = found[i].inharmonicity;
            } else if (i != best && !decided[i]) {
                neighbours.undecided[neighbours.undecidedCount++] = ranges[i];
            }
        }
        cancel(f0, neighbours);
    }
}

// The string to decide in place of best (which it changes): the lowest
// undecided string, salient enough, on whose series best's partials all
// lie, followed down from string to string. Returns the step of best's
// first partial in that string's series (2 for an octave), 0 when best
// stays.
int32_t StringSearch::lowerFirst(const Candidate* candidates, const bool* decided, int32_t count,
                                 int32_t& best)
{
    int32_t step = 0;
    for (bool moved = true; moved;) {
        moved = false;
        for (int32_t i = 0; i < count && !moved; ++i) {
            const Candidate& lower = candidates[i];
            const Candidate& upper = candidates[best];
            if (decided[i] || i == best || !(lower.f0 < upper.f0) ||
                lower.salience < kLowerFirstSalience * upper.salience) {
                continue;
            }
            const double ratio = upper.f0 / lower.f0;
            const double k = std::round(ratio);
            if (k >= 2.0 && k <= kLargestSeriesStep &&
                std::fabs(centsOfRatio(ratio / k)) < kSeriesCents) {
                best = i;
                step = static_cast<int32_t>(k);
                moved = true;
            }
        }
    }
    return step;
}

StringSearch::Candidate StringSearch::mostSalient(const StringRange& range) const
{
    Candidate best;
    const double step = ratioOfCents(kCandidateStepCents);
    for (double f0 = range.lowestHz; f0 <= range.highestHz * 1.000001; f0 *= step) {
        const double salience = salienceAt(f0);
        if (salience > best.salience) {
            best = Candidate{f0, salience};
        }
    }
    return best;
}

// The range partial n of a candidate f0 may lie in: from half a candidate
// step under n f0 to half a step over its stiff-string place, widened by a
// bin either way.
double StringSearch::salienceAt(double f0) const
{
    const double halfStep = ratioOfCents(0.5 * kCandidateStepCents);
    double salience = 0.0;
    for (int32_t n = 1; n <= kSaliencePartials; ++n) {
        const double nominal = n * f0;
        if (nominal > view.highestPartialHz) {
            break;
        }
        const double sharpest = nominal * (1.0 + 0.5 * kLargestInharmonicity * n * n);
        const double peak = peakBetween(residual.get(), nominal / halfStep - view.binHz,
                                        sharpest * halfStep + view.binHz);
        salience += (f0 + kWeightAlphaHz) / (nominal + kWeightBetaHz) * peak;
    }
    return salience;
}

bool StringSearch::judge(const Candidate& candidate, double firstSalience, bool held,
                         int32_t seriesStep, const FoundString* strings, int32_t count,
                         FoundString& found) const
{
    const double scale = held ? kHeldShare : 1.0;
    double foundHz[kMostSearchedStrings];
    double foundB[kMostSearchedStrings];
    int32_t foundCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (strings[i].sounding) {
            foundHz[foundCount] = strings[i].coarseHz;
            foundB[foundCount++] = strings[i].inharmonicity;
        }
    }
    const double mergedHz = 1.5 * view.stretchBinHz;
    if (candidate.salience < kRelativeSalience * firstSalience) {
        return false;
    }
    const double halfStep = ratioOfCents(0.5 * kCandidateStepCents);
    int32_t own = 0;
    int32_t counted = 0;
    int32_t lowOwn = 0;
    int32_t offSeries = 0;     // own partials off the upper string's series (seriesStep)
    int32_t lowOffSeries = 0;  // of those, the first three
    int32_t apart = 0;         // partials near no found string's
    int32_t lowDominant = 0;   // of the first two, those it owns kAllSharedShare of
    for (int32_t n = 1; n <= kSaliencePartials; ++n) {
        const double nominal = n * candidate.f0;
        if (nominal > view.highestPartialHz) {
            break;
        }
        const double sharpest = nominal * (1.0 + 0.5 * kLargestInharmonicity * n * n);
        const double low = nominal / halfStep - view.binHz;
        const double high = sharpest * halfStep + view.binHz;
        const double left = peakBetween(residual.get(), low, high);
        const double shown = peakBetween(view.magnitudes, low, high);
        if (n == 1 && shown < kFirstPartialFloors * noise) {
            return false;
        }
        if (n <= kSharedPartials) {
            found.ownShare[n - 1] = shown > 0.0 ? left / shown : 0.0;
        }
        const bool near = nearOtherPartial(nominal * (1.0 + 0.5 * kTypicalInharmonicity * n * n),
                                           foundHz, foundB, foundCount, mergedHz);
        const double ownShare = scale * (near ? kOwnSharedShare : kOwnShare);
        apart += near ? 0 : 1;
        lowDominant += n <= 2 && left >= kAllSharedShare * shown ? 1 : 0;
        if (left >= kNoiseFactor * noise && left >= ownShare * shown) {
            ++own;
            lowOwn += n <= 2 ? 1 : 0;
            if (seriesStep > 1 && n % seriesStep != 0) {
                ++offSeries;
                lowOffSeries += n <= 3 ? 1 : 0;
            }
        }
        ++counted;
    }
    // A string whose partials all lie on those of strings found before (an
    // octave or a twelfth over one of them) is told apart by its first two
    // partials only, each mostly its own.
    if (apart == 0 && lowDominant < std::min(2, counted)) {
        return false;
    }
    // Decided before the upper string on whose partials it may be read
    // (lowerFirst), a string must show partials of its own off them: an
    // octave string alone would read its sub-octave on its partials.
    if (seriesStep > 1 && (offSeries < 2 || lowOffSeries < 1)) {
        return false;
    }
    return own >= std::min(held ? kFewestOwnPartials - 1 : kFewestOwnPartials, counted) &&
           lowOwn >= 1;
}

// The fundamental to a fraction of a candidate step: the most salient
// within a step either side, in the residual (so that a partial of a
// string found before, merged with this string's, does not draw it), the
// partials read at their places as a guitar string's stiffness puts them
// (B of kTypicalInharmonicity), their magnitudes interpolated between bins.
double StringSearch::refine(double f0) const
{
    double best = f0;
    double bestSalience = -1.0;
    for (int32_t step = -kRefineSteps; step <= kRefineSteps; ++step) {
        const double candidate =
            f0 * ratioOfCents(kCandidateStepCents * step / static_cast<double>(kRefineSteps));
        double salience = 0.0;
        for (int32_t n = 1; n <= kRefinedPartials; ++n) {
            const double at = n * candidate * (1.0 + 0.5 * kTypicalInharmonicity * n * n);
            if (at > view.highestPartialHz) {
                break;
            }
            const double bin = at / view.binHz;
            const auto below = static_cast<int32_t>(bin);
            if (below + 1 >= view.binCount) {
                break;
            }
            const double t = bin - below;
            const double magnitude = (1.0 - t) * residual[below] + t * residual[below + 1];
            salience += (candidate + kWeightAlphaHz) / (n * candidate + kWeightBetaHz) * magnitude;
        }
        if (salience > bestSalience) {
            bestSalience = salience;
            best = candidate;
        }
    }
    return best;
}

// Takes the string's partials out of the residual: each found at its peak
// near where the partials below it put it (so that a stiff string's
// sharpening upper partials are followed) and taken out as the window's
// main lobe at that peak. A partial that another string may share is taken
// out no higher than the line (in decibels) through the nearest unshared
// partials either side: one near a partial of a string found before, and
// one where a string still to be decided may have a partial and which
// stands out over that line (what another string adds). A partial of
// another string far enough off to show as a peak of its own is not
// touched by the lobe, so it is not spared either.
void StringSearch::cancel(double f0, const Neighbours& neighbours)
{
    double place[kCancelledPartials + 1] = {};
    double height[kCancelledPartials + 1] = {};
    bool nearFound[kCancelledPartials + 1] = {};
    bool shared[kCancelledPartials + 1] = {};
    const double lobeHz = 3.0 * view.stretchBinHz;
    const double mergedHz = 1.5 * view.stretchBinHz;
    int32_t partials = 0;
    double previous = 0.0;
    double spacing = f0;
    for (int32_t n = 1; n <= kCancelledPartials; ++n) {
        const double predicted = previous + spacing;
        if (predicted > view.highestPartialHz) {
            break;
        }
        const double reach = std::fmax(2.0 * view.binHz, 0.08 * f0);
        const auto low = static_cast<int32_t>(std::floor((predicted - reach) / view.binHz));
        const auto high = static_cast<int32_t>(std::ceil((predicted + reach) / view.binHz));
        int32_t top = -1;
        for (int32_t k = std::max(low, 1); k <= high && k + 1 < view.binCount; ++k) {
            if (top < 0 || residual[k] > residual[top]) {
                top = k;
            }
        }
        if (top < 0) {
            break;
        }
        const bool clear = residual[top] >= 2.0 * noise;
        const double at = clear ? top * view.binHz : predicted;
        place[n] = at;
        height[n] = clear ? residual[top] : 0.0;
        nearFound[n] = nearOtherPartial(at, neighbours.foundHz, neighbours.foundB,
                                        neighbours.foundCount, mergedHz);
        if (clear && n > 1) {
            spacing = std::fmax(0.5 * f0, std::fmin(1.5 * f0, at - previous));
        }
        previous = at;
        partials = n;
    }
    for (int32_t n = 1; n <= partials; ++n) {
        shared[n] =
            nearFound[n] || (mayBeAnothers(place[n], neighbours, mergedHz) &&
                             height[n] > kStandsOut * envelopeAt(n, height, nearFound, partials));
    }
    for (int32_t n = 1; n <= partials; ++n) {
        const double amount =
            shared[n] ? std::fmin(height[n], envelopeAt(n, height, shared, partials)) : height[n];
        if (!(amount > 0.0)) {
            continue;
        }
        const auto low = static_cast<int32_t>(std::ceil((place[n] - lobeHz) / view.binHz));
        const auto high = static_cast<int32_t>(std::floor((place[n] + lobeHz) / view.binHz));
        for (int32_t k = std::max(low, 0); k <= high && k < view.binCount; ++k) {
            const double x = (k * view.binHz - place[n]) / view.stretchBinHz;
            residual[k] = std::fmax(0.0, residual[k] - amount * blackmanLobe(x));
        }
    }
}

// The line in decibels through the nearest partials either side of n that
// are not excluded; with none on one side, the nearest on the other; with
// none at all, the nearer of n's own neighbours.
double StringSearch::envelopeAt(int32_t n, const double* height, const bool* excluded,
                                int32_t partials)
{
    int32_t below = n - 1;
    while (below >= 1 && (excluded[below] || !(height[below] > 0.0))) {
        --below;
    }
    int32_t above = n + 1;
    while (above <= partials && (excluded[above] || !(height[above] > 0.0))) {
        ++above;
    }
    if (below >= 1 && above <= partials) {
        const double t = static_cast<double>(n - below) / (above - below);
        return height[below] * std::pow(height[above] / height[below], t);
    }
    if (below >= 1) {
        return height[below];
    }
    if (above <= partials) {
        return height[above];
    }
    if (n == 1) {
        return partials > 1 ? height[2] : height[1];
    }
    return std::fmin(height[n - 1], n < partials ? height[n + 1] : height[n - 1]);
}

// Whether a partial of a string whose first partial lies at one of othersHz
// (with B of othersB) comes within withinHz of frequencyHz.
bool StringSearch::nearOtherPartial(double frequencyHz, const double* othersHz,
                                    const double* othersB, int32_t otherCount, double withinHz)
{
    for (int32_t j = 0; j < otherCount; ++j) {
        const double f0 = othersHz[j];
        const auto nearest = static_cast<int32_t>(std::lround(frequencyHz / f0));
        for (int32_t m = std::max(1, nearest - 2); m <= nearest + 1; ++m) {
            if (std::fabs(partialFrequency(f0, othersB[j], m) - frequencyHz) < withinHz) {
                return true;
            }
        }
    }
    return false;
}

// Whether a string still to be decided may have a partial within withinHz
// of frequencyHz: some m times its range, widened by a stiff string's
// sharpening and by withinHz.
bool StringSearch::mayBeAnothers(double frequencyHz, const Neighbours& neighbours, double withinHz)
{
    for (int32_t j = 0; j < neighbours.undecidedCount; ++j) {
        const StringRange& range = neighbours.undecided[j];
        const auto lowest =
            static_cast<int32_t>(std::ceil((frequencyHz - withinHz) / (range.highestHz * 1.05)));
        const auto highest =
            static_cast<int32_t>(std::floor((frequencyHz + withinHz) / range.lowestHz));
        for (int32_t m = std::max(1, lowest); m <= highest; ++m) {
            const double low = m * range.lowestHz - withinHz;
            const double high =
                m * range.highestHz * (1.0 + 0.5 * kLargestInharmonicity * m * m) + withinHz;
            if (frequencyHz >= low && frequencyHz <= high) {
                return true;
            }
        }
    }
    return false;
}

double StringSearch::peakBetween(const double* values, double lowHz, double highHz) const
{
    const auto low = std::max<int32_t>(0, static_cast<int32_t>(std::ceil(lowHz / view.binHz)));
    const auto high =
        std::min<int32_t>(view.binCount - 1, static_cast<int32_t>(std::floor(highHz / view.binHz)));
    // Four running maxima, so that the comparisons need not wait on one
    // another (the salience search spends most of its time here).
    double peaks[4] = {};
    int32_t k = low;
    for (; k + 3 <= high; k += 4) {
        for (int32_t lane = 0; lane < 4; ++lane) {
            peaks[lane] = values[k + lane] > peaks[lane] ? values[k + lane] : peaks[lane];
        }
    }
    for (; k <= high; ++k) {
        peaks[0] = values[k] > peaks[0] ? values[k] : peaks[0];
    }
    return std::fmax(std::fmax(peaks[0], peaks[1]), std::fmax(peaks[2], peaks[3]));
}

// The median magnitude of the bins over the partials' band: what noise
// alone shows there (partials fill few of the bins).
double StringSearch::noiseFloor()
{
    const auto low = static_cast<int32_t>(kNoiseBandLowestHz / view.binHz);
    const auto high = std::min<int32_t>(view.binCount - 1,
                                        static_cast<int32_t>(view.highestPartialHz / view.binHz));
    if (high <= low) {
        return 0.0;
    }
    const int32_t count = high - low + 1;
    std::copy(view.magnitudes + low, view.magnitudes + high + 1, scratch.get());
    std::nth_element(scratch.get(), scratch.get() + count / 2, scratch.get() + count);
    // A clean spectrum's median is far under anything audible: the floor is
    // then set against the loudest bin instead, so that the window's side
    // lobes and a partial's faint neighbours never count.
    const double loudest = *std::max_element(view.magnitudes + low, view.magnitudes + high + 1);
    return std::fmax(scratch[count / 2], kFloorUnderLoudest * loudest);
}

}  // namespace tuner
