#include "tuner/analysis/strum/MagnitudeSpectrum.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <new>
#include <utility>

namespace tuner {
namespace {

constexpr double kTwoPi = 6.283185307179586;

template <typename T>
bool allocateArray(std::unique_ptr<T[]>& array, int32_t count)
{
    array.reset(new (std::nothrow) T[static_cast<size_t>(count)]);
    return array != nullptr;
}

}  // namespace

bool MagnitudeSpectrum::configure(int32_t maxLength)
{
    release();
    if (maxLength < 4 || maxLength > (int32_t{1} << 24)) {
        return false;
    }
    int32_t m = 8;
    while (2 * m < 3 * maxLength) {
        m *= 2;
    }
    const int32_t half = m / 2;
    if (!allocateArray(window, maxLength) || !allocateArray(re, half) || !allocateArray(im, half) ||
        !allocateArray(cosines, half) || !allocateArray(sines, half) ||
        !allocateArray(reversed, half) || !allocateArray(magnitude, half + 1) ||
        !allocateArray(spectrumRe, half + 1) || !allocateArray(spectrumIm, half + 1)) {
        release();
        return false;
    }
    for (int32_t k = 0; k < half; ++k) {
        cosines[k] = std::cos(kTwoPi * k / m);
        sines[k] = -std::sin(kTwoPi * k / m);
    }
    int32_t bits = 0;
    while ((int32_t{1} << bits) < half) {
        ++bits;
    }
    for (int32_t k = 0; k < half; ++k) {
        int32_t r = 0;
        for (int32_t b = 0; b < bits; ++b) {
            r |= ((k >> b) & 1) << (bits - 1 - b);
        }
        reversed[k] = r;
    }
    capacity = maxLength;
    size = m;
    return true;
}

void MagnitudeSpectrum::release()
{
    window.reset();
    re.reset();
    im.reset();
    cosines.reset();
    sines.reset();
    reversed.reset();
    magnitude.reset();
    spectrumRe.reset();
    spectrumIm.reset();
    capacity = size = windowLength = 0;
    windowSum = 0.0;
}

// Blackman: 0.42 - 0.5 cos(a) + 0.08 cos(2a), a = 2 pi i / (length - 1),
// kept while the stretches keep their length.
void MagnitudeSpectrum::shapeWindow(int32_t length)
{
    windowSum = 0.0;
    for (int32_t i = 0; i < length; ++i) {
        const double a = kTwoPi * i / (length - 1);
        window[i] = 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a);
        windowSum += window[i];
    }
    windowLength = length;
}

// In place over the size / 2 points, bit-reversed first; stage by stage,
// the butterflies of span 2h take the factors e^(-2 pi i j / 2h), which
// are entry j x size / 2h of the table.
void MagnitudeSpectrum::transformHalf()
{
    const int32_t n = size / 2;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t r = reversed[k];
        if (k < r) {
            std::swap(re[k], re[r]);
            std::swap(im[k], im[r]);
        }
    }
    for (int32_t h = 1; h < n; h *= 2) {
        const int32_t stride = size / (2 * h);
        for (int32_t start = 0; start < n; start += 2 * h) {
            for (int32_t j = 0; j < h; ++j) {
                const double wRe = cosines[j * stride], wIm = sines[j * stride];
                const int32_t a = start + j, b = a + h;
                const double bRe = wRe * re[b] - wIm * im[b];
                const double bIm = wRe * im[b] + wIm * re[b];
                re[b] = re[a] - bRe;
                im[b] = im[a] - bIm;
                re[a] += bRe;
                im[a] += bIm;
            }
        }
    }
}

void MagnitudeSpectrum::compute(const float* samples, int32_t length)
{
    if (length > capacity) {
        length = capacity;
    }
    if (length != windowLength) {
        shapeWindow(length);
    }
    const int32_t n = size / 2;
    for (int32_t k = 0; k < n; ++k) {
        re[k] = 2 * k < length ? window[2 * k] * samples[2 * k] : 0.0;
        im[k] = 2 * k + 1 < length ? window[2 * k + 1] * samples[2 * k + 1] : 0.0;
    }
    transformHalf();
    // Z[k] is the transform of z[k] = x[2k] + i x[2k+1]: with
    // E = (Z[k] + conj Z[n-k]) / 2 and O = (Z[k] - conj Z[n-k]) / 2i, the
    // real block's spectrum is X[k] = E + W^k O, W = e^(-2 pi i / size).
    // A sine of amplitude A gives |X| = A x windowSum / 2 at its peak.
    const double scale = windowSum > 0.0 ? 2.0 / windowSum : 0.0;
    for (int32_t k = 0; k <= n; ++k) {
        const int32_t a = k % n, b = (n - k) % n;
        const double eRe = 0.5 * (re[a] + re[b]), eIm = 0.5 * (im[a] - im[b]);
        const double oRe = 0.5 * (im[a] + im[b]), oIm = -0.5 * (re[a] - re[b]);
        const double wRe = k < n ? cosines[k] : -1.0, wIm = k < n ? sines[k] : 0.0;
        const double xRe = eRe + wRe * oRe - wIm * oIm;
        const double xIm = eIm + wRe * oIm + wIm * oRe;
        magnitude[k] = scale * std::sqrt(xRe * xRe + xIm * xIm);
        spectrumRe[k] = scale * xRe;
        spectrumIm[k] = scale * xIm;
    }
}

namespace {

double sinc(double x)
{
    if (std::fabs(x) < 1e-9) {
        return 1.0;
    }
    const double px = 3.141592653589793 * x;
    return std::sin(px) / px;
}

// The scaled spectrum of a windowed sine of amplitude 1 and phase 0 at x
// stretch bins from it: the Blackman window's transform, normalised to 1
// at its centre, with the phase of a stretch of length samples.
std::complex<double> windowedSine(double x, int32_t length)
{
    const double shape = 0.42 * sinc(x) + 0.25 * (sinc(x - 1.0) + sinc(x + 1.0)) +
                         0.04 * (sinc(x - 2.0) + sinc(x + 2.0));
    const double phase = -3.141592653589793 * x * (length - 1) / length;
    return std::polar(shape / 0.42, phase);
}

}  // namespace

// For each frequency of the other partial on a grid of a twentieth of a
// bin, the amplitudes that fit best (two by two normal equations) and what
// they leave; the best grid point refined by a parabola through its
// neighbours' residuals.
bool MagnitudeSpectrum::fitBeside(double knownHz, double lowHz, double highHz, double rateHz,
                                  double fewestBins, double& frequencyHz, double& amplitude,
                                  double& knownAmplitude) const
{
    if (windowLength < 4 || !(rateHz > 0.0) || !(highHz > lowHz)) {
        return false;
    }
    const double stretchBinHz = rateHz / windowLength;
    const double binHz = rateHz / size;
    const double fromHz = std::fmin(lowHz, knownHz) - 3.0 * stretchBinHz;
    const double toHz = std::fmax(highHz, knownHz) + 3.0 * stretchBinHz;
    const auto first = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(fromHz / binHz)));
    const auto last =
        std::min<int32_t>(size / 2 - 1, static_cast<int32_t>(std::floor(toHz / binHz)));
    if (last - first < 4) {
        return false;
    }
    constexpr double kGridBins = 0.05;
    constexpr double kLeastGain = 1e-3;  // of the band's energy: -30 dB
    const double stepHz = kGridBins * stretchBinHz;
    const auto steps = static_cast<int32_t>((highHz - lowHz) / stepHz);
    double best = -1.0;
    int32_t bestStep = -1;
    double previous = 0.0;
    double beforeBest = 0.0;
    double afterBest = 0.0;
    std::complex<double> bestA, bestB;
    for (int32_t step = 0; step <= steps; ++step) {
        const double otherHz = lowHz + step * stepHz;
        std::complex<double> gg = 0.0, gh = 0.0, hh = 0.0, gx = 0.0, hx = 0.0;
        double xx = 0.0;
        for (int32_t k = first; k <= last; ++k) {
            const double hz = k * binHz;
            const std::complex<double> g =
                windowedSine((hz - knownHz) / stretchBinHz, windowLength);
            const std::complex<double> h =
                windowedSine((hz - otherHz) / stretchBinHz, windowLength);
            const std::complex<double> x(spectrumRe[k], spectrumIm[k]);
            gg += std::norm(g);
            hh += std::norm(h);
            gh += std::conj(g) * h;
            gx += std::conj(g) * x;
            hx += std::conj(h) * x;
            xx += std::norm(x);
        }
        const std::complex<double> det = gg * hh - gh * std::conj(gh);
        double residual = xx;
        std::complex<double> a = 0.0, b = 0.0;
        if (std::abs(det) > 1e-12 * std::abs(gg * hh)) {
            a = (hh * gx - gh * hx) / det;
            b = (gg * hx - std::conj(gh) * gx) / det;
            residual = xx - std::real(std::conj(a) * gx + std::conj(b) * hx);
        }
        if (step >= 1 && step - 1 == bestStep) {
            afterBest = residual;
        }
        if (best < 0.0 || residual < best) {
            best = residual;
            bestStep = step;
            beforeBest = previous;
            bestA = a;
            bestB = b;
        }
        previous = residual;
    }
    if (bestStep <= 0 || bestStep >= steps) {
        return false;
    }
    const double curve = beforeBest - 2.0 * best + afterBest;
    const double shift = curve > 0.0 ? 0.5 * (beforeBest - afterBest) / curve : 0.0;
    // What the known sine alone leaves: where the other takes hardly any
    // of that away, there is no other sine to speak of.
    std::complex<double> gg = 0.0, gx = 0.0;
    double xx = 0.0;
    for (int32_t k = first; k <= last; ++k) {
        const std::complex<double> g =
            windowedSine((k * binHz - knownHz) / stretchBinHz, windowLength);
        const std::complex<double> x(spectrumRe[k], spectrumIm[k]);
        gg += std::norm(g);
        gx += std::conj(g) * x;
        xx += std::norm(x);
    }
    const double knownAlone = xx - std::norm(gx) / std::real(gg);
    if (!(knownAlone - best > kLeastGain * xx)) {
        return false;
    }
    frequencyHz = lowHz + (bestStep + std::fmax(-0.5, std::fmin(0.5, shift))) * stepHz;
    if (std::fabs(frequencyHz - knownHz) < fewestBins * stretchBinHz) {
        return false;
    }
    amplitude = std::abs(bestB);
    knownAmplitude = std::abs(bestA);
    return true;
}

}  // namespace tuner
