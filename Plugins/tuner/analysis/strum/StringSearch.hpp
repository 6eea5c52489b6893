// Which strings of a known tuning sound in a magnitude spectrum, and where
// each one's partials roughly lie: iterative estimation and cancellation
// (Klapuri, "Multiple fundamental frequency estimation based on
// harmonicity and spectral smoothness", IEEE Trans. Speech and Audio
// Processing 11(6), 2003; and "Multiple fundamental frequency estimation by
// summing harmonic amplitudes", ISMIR 2006), searched only where the
// tuning's strings can be.
//
// Each round, every string not yet decided is given its most salient
// fundamental within its search range: the weighted sum of the residual
// spectrum's peaks at its first partials, a stiff string's partials lying
// up to a little sharp of n f0 (salience weights (f0 + 52 Hz) / (n f0 +
// 320 Hz), Klapuri 2006). The most salient string is judged, unless its
// partials all lie on the series of a lower string nearly as salient (an
// octave, a twelfth or two octaves over it): then the lower one is judged
// first, and sounds only with partials of its own off the upper one's
// series, so that a lone octave string does not read its sub-octave and a
// lone low string is taken out before its octave is judged. A string
// sounds when its first partial shows over the noise floor, when it is
// salient enough against the first string found, and when at least
// three of its partials, its first or second among them, stand well above
// the noise floor (the spectrum's median) and keep a good share of what
// the spectrum shows there in the residual: a third, or seven tenths where
// a string found before has a partial, and a string all of whose partials
// lie on found strings' partials (an octave or a twelfth over one) must
// own three quarters of its first two. A string that sounded at the
// readout before keeps sounding on half those shares and a partial fewer.
// Then its partials are cancelled from the residual: those that no other
// string's partial comes near (a string found, or a string still to be
// decided whose partial may lie there and which then stands out over its
// neighbours) are taken out whole; a shared partial is taken out no higher
// than the line, in decibels, through the nearest unshared partials on
// either side (the spectral smoothness of a string's partials), so that
// what the other string adds there stays for it: a single E2 leaves too
// little at 247 Hz to read a B3, and a strummed B3 still shows above the
// E2's third partial. A string judged not to sound is decided too; the
// rounds end when every string is.
//
// Two strings whose partials lie closer than the stretch resolves (an
// octave pair tuned within some tens of cents, at 0.45 s) cannot be told
// apart by where their partials lie, only by how much the upper one adds:
// the upper string may then be missed, or read where only the lower one
// sounds.
//
// Readout thread: no allocation once configured.
#pragma once

#include <cstdint>
#include <memory>

namespace tuner {

// Where a string is looked for: its fundamental between lowestHz and
// highestHz.
struct StringRange {
    double targetHz = 0.0;
    double lowestHz = 0.0;
    double highestHz = 0.0;
};

// The partials whose share StringSearch reports.
inline constexpr int32_t kSharedPartials = 8;

struct FoundString {
    bool sounding = false;
    double coarseHz = 0.0;       // the fundamental, to a fraction of a candidate step
    double inharmonicity = 0.0;  // B as the search took it (the caller's hint)
    double salience = 0.0;
    // Of partials 1 to kSharedPartials, the share of the spectrum's peak
    // that was left for this string when it was found (1 where no string
    // found before it shares the partial).
    double ownShare[kSharedPartials] = {};
};

// The spectrum one search works on: bins at binHz apart, from a stretch
// whose own bins (rate / length) are stretchBinHz wide; partials up to
// highestPartialHz count.
struct SpectrumView {
    const double* magnitudes = nullptr;
    int32_t binCount = 0;
    double binHz = 0.0;
    double stretchBinHz = 0.0;
    double highestPartialHz = 0.0;
};

class StringSearch {
public:
    // Control thread: for spectra of up to binCount bins.
    bool configure(int32_t binCount);
    void release();

    // Readout thread: decides each of count strings (count at most
    // kMostSearchedStrings). A string that sounded at the readout before
    // (wasSounding) keeps sounding on weaker evidence: half the share of
    // its partials, and one partial fewer. inharmonicity holds each
    // string's B as far as it is known (0 when not), which places the
    // partials of the strings found.
    void search(const SpectrumView& spectrum, const StringRange* ranges, const bool* wasSounding,
                const double* inharmonicity, int32_t count, FoundString* found);

    static constexpr int32_t kMostSearchedStrings = 8;

private:
    struct Candidate {
        double f0 = 0.0;
        double salience = 0.0;
    };

    // The strings a cancellation must spare: those found (by fundamental)
    // and those still to be decided (by range).
    struct Neighbours {
        double foundHz[kMostSearchedStrings] = {};
        double foundB[kMostSearchedStrings] = {};
        int32_t foundCount = 0;
        StringRange undecided[kMostSearchedStrings];
        int32_t undecidedCount = 0;
    };

    int32_t lowerFirst(const Candidate* candidates, const bool* decided, int32_t count,
                       int32_t& best);
    Candidate mostSalient(const StringRange& range) const;
    double salienceAt(double f0) const;
    bool judge(const Candidate& candidate, double firstSalience, bool held, int32_t seriesStep,
               const FoundString* strings, int32_t count, FoundString& found) const;
    double refine(double f0) const;
    void cancel(double f0, const Neighbours& neighbours);
    static double envelopeAt(int32_t n, const double* height, const bool* excluded,
                             int32_t partials);
    static bool mayBeAnothers(double frequencyHz, const Neighbours& neighbours, double withinHz);
    static bool nearOtherPartial(double frequencyHz, const double* othersHz, const double* othersB,
                                 int32_t otherCount, double withinHz);
    double peakBetween(const double* values, double lowHz, double highHz) const;
    double noiseFloor();

    SpectrumView view;
    std::unique_ptr<double[]> residual;
    std::unique_ptr<double[]> scratch;
    int32_t capacity = 0;
    double noise = 0.0;
};

}  // namespace tuner
