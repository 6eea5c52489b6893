// The magnitude spectrum of one stretch of the input under a Blackman
// window, zero-padded to a power of two of at least one and a half times
// the longest stretch, so that the bins lie closer than the window's main
// lobe is wide (six bins of the stretch) and a peak's top shows in them.
// It is scaled so that a sine of amplitude A peaks at about A.
//
// The transform is a radix-2 decimation-in-time FFT (Cooley and Tukey
// 1965) of the real stretch packed as half as many complex points, even
// samples in the real parts, odd ones in the imaginary parts, and
// unpacked into the real spectrum (Brigham, "The Fast Fourier Transform",
// 1974, ch. 10), in double precision throughout.
#pragma once

#include <cstdint>
#include <memory>

namespace tuner {

class MagnitudeSpectrum {
public:
    // Control thread: for stretches of up to maxLength samples. False,
    // holding nothing, when the memory cannot be had or maxLength < 4.
    bool configure(int32_t maxLength);
    void release();

    // Number of bins, 0 to half the transform size inclusive.
    int32_t getBinCount() const { return size / 2 + 1; }
    int32_t getTransformSize() const { return size; }

    // Readout thread: the spectrum of samples[0..length-1], length at most
    // the configured one. No allocation.
    void compute(const float* samples, int32_t length);

    // Bin k's magnitude, k below getBinCount(); bin k lies at k rate / size.
    const double* magnitudes() const { return magnitude.get(); }

    // What fitBeside finds: the other sine's frequency and amplitude, and
    // the largest of the known sines' amplitudes beside it.
    struct BesideFit {
        double frequencyHz = 0.0;
        double amplitude = 0.0;
        double largestKnownAmplitude = 0.0;
    };
    static constexpr int32_t kMostKnownSines = 3;

    // Readout thread, after compute: partials closer than the window's
    // main lobe, knownCount of them (1 to kMostKnownSines) at knownHz
    // (partials of strings measured on partials of their own), the other
    // looked for between lowHz and highHz (within half a bin of the
    // greatest of what the known ones alone leave there), fitted as the
    // sum of windowed sines, each with its own amplitude and phase, to the
    // complex spectrum around them (least squares, linear in the
    // amplitudes for given frequencies: the variable projection of Golub
    // and Pereyra, "The differentiation of pseudo-inverses and nonlinear
    // least squares problems", SIAM J. Numer. Anal. 10(2), 1973; the model
    // of sines in one band as in Christensen and Jakobsson, "Multi-Pitch
    // Estimation", 2009). rateHz is the stretch's rate. False when the best
    // fit lies closer to a known sine than fewestBins of the stretch's bins
    // (the two cannot be told apart there), outside the range or at the
    // edge of the half bin searched, and when the other sine takes less
    // than a thousandth of the band's energy away from what the known ones
    // alone leave (there is no other sine). No allocation.
    bool fitBeside(const double* knownHz, int32_t knownCount, double lowHz, double highHz,
                   double rateHz, double fewestBins, BesideFit& fit) const;

private:
    void shapeWindow(int32_t length);
    void transformHalf();

    int32_t capacity = 0;
    int32_t size = 0;  // real points of the transform
    std::unique_ptr<double[]> window;
    int32_t windowLength = 0;
    double windowSum = 0.0;
    std::unique_ptr<double[]> re;  // size / 2 complex points
    std::unique_ptr<double[]> im;
    std::unique_ptr<double[]> cosines;  // e^(-2 pi i k / size), k < size / 2
    std::unique_ptr<double[]> sines;
    std::unique_ptr<int32_t[]> reversed;  // bit-reversed index of each of the size / 2 points
    std::unique_ptr<double[]> magnitude;
    std::unique_ptr<double[]> spectrumRe;  // the scaled complex spectrum, bin by bin
    std::unique_ptr<double[]> spectrumIm;
};

}  // namespace tuner
