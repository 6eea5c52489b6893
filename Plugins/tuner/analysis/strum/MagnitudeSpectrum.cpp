#include "tuner/analysis/strum/MagnitudeSpectrum.hpp"

#include <cmath>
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
        !allocateArray(reversed, half) || !allocateArray(magnitude, half + 1)) {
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
    }
}

}  // namespace tuner
