#include "tuner/analysis/RealAutocorrelation.hpp"

#include <cmath>
#include <new>
#include <utility>

namespace tuner {
namespace {

bool fillTables(float* twiddles, int32_t* reversed, int32_t size)
{
    const int32_t half = size / 2;
    for (int32_t k = 0; k < half; ++k) {
        const double angle = -6.283185307179586 * k / size;
        twiddles[2 * k] = static_cast<float>(std::cos(angle));
        twiddles[2 * k + 1] = static_cast<float>(std::sin(angle));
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
    return true;
}

}  // namespace

bool RealAutocorrelation::configure(int32_t windowLength, int32_t lagCount)
{
    release();
    if (windowLength < 2 || lagCount < 1 || lagCount > windowLength ||
        windowLength > (int32_t{1} << 26)) {
        return false;
    }
    int32_t m = 4;
    while (m < windowLength + lagCount) {
        m *= 2;
    }
    data.reset(new (std::nothrow) float[static_cast<size_t>(m)]);
    twiddles.reset(new (std::nothrow) float[static_cast<size_t>(m)]);
    reversed.reset(new (std::nothrow) int32_t[static_cast<size_t>(m / 2)]);
    if (!data || !twiddles || !reversed) {
        release();
        return false;
    }
    fillTables(twiddles.get(), reversed.get(), m);
    window = windowLength;
    lags = lagCount;
    size = m;
    return true;
}

void RealAutocorrelation::release()
{
    data.reset();
    twiddles.reset();
    reversed.reset();
    window = lags = size = 0;
}

// In-place radix-2 transform of the M/2 complex points in data; the factor
// of a butterfly at offset j in a span of 2h points is e^(-+2 pi i j / 2h),
// which is entry j x (M / 2h) of the table.
void RealAutocorrelation::transformHalf(bool inverse)
{
    const int32_t n = size / 2;
    float* z = data.get();
    for (int32_t k = 0; k < n; ++k) {
        const int32_t r = reversed[k];
        if (k < r) {
            std::swap(z[2 * k], z[2 * r]);
            std::swap(z[2 * k + 1], z[2 * r + 1]);
        }
    }
    const float sign = inverse ? -1.0f : 1.0f;
    for (int32_t h = 1; h < n; h *= 2) {
        const int32_t stride = size / (2 * h);
        for (int32_t j = 0; j < h; ++j) {
            const float wRe = twiddles[2 * j * stride];
            const float wIm = sign * twiddles[2 * j * stride + 1];
            for (int32_t i = j; i < n; i += 2 * h) {
                float* a = z + 2 * i;
                float* b = z + 2 * (i + h);
                const float tRe = wRe * b[0] - wIm * b[1];
                const float tIm = wRe * b[1] + wIm * b[0];
                b[0] = a[0] - tRe;
                b[1] = a[1] - tIm;
                a[0] += tRe;
                a[1] += tIm;
            }
        }
    }
}

// data holds Z, the transform of z[k] = x[2k] + i x[2k+1]. With
// E = (Z[k] + conj Z[n-k]) / 2 and O = (Z[k] - conj Z[n-k]) / 2i, the real
// spectrum is X[k] = E + W^k O and |X[n-k]| = |E - W^k O|. The power is
// packed for the inverse as Y[k] = S + i D conj(W^k), with S = P[k] + P[n-k]
// and D = P[k] - P[n-k] (P[k+n] = P[n-k] for a real block); the unscaled
// inverse half transform of Y is M (r[2t] + i r[2t+1]).
void RealAutocorrelation::spectrumToPower()
{
    const int32_t n = size / 2;
    float* z = data.get();
    for (int32_t k = 0; k <= n / 2; ++k) {
        const int32_t nk = (n - k) % n;
        const double zRe = z[2 * k], zIm = z[2 * k + 1];
        const double cRe = z[2 * nk], cIm = -z[2 * nk + 1];
        const double eRe = 0.5 * (zRe + cRe), eIm = 0.5 * (zIm + cIm);
        const double oRe = 0.5 * (zIm - cIm), oIm = -0.5 * (zRe - cRe);
        const double wRe = twiddles[2 * k], wIm = twiddles[2 * k + 1];
        const double woRe = wRe * oRe - wIm * oIm, woIm = wRe * oIm + wIm * oRe;
        const double pk = (eRe + woRe) * (eRe + woRe) + (eIm + woIm) * (eIm + woIm);
        const double pnk = (eRe - woRe) * (eRe - woRe) + (eIm - woIm) * (eIm - woIm);
        const double s = pk + pnk, d = pk - pnk;
        // Y[k] = S + D sin + i D cos, and Y[n-k] = S - D sin + i D cos, where
        // W^k = cos + i sin and W^(n-k) = -conj W^k.
        z[2 * k] = static_cast<float>(s + d * wIm);
        z[2 * k + 1] = static_cast<float>(d * wRe);
        if (k > 0 && nk != k) {
            z[2 * nk] = static_cast<float>(s - d * wIm);
            z[2 * nk + 1] = static_cast<float>(d * wRe);
        }
    }
}

void RealAutocorrelation::compute(const float* block, double* output)
{
    float* z = data.get();
    for (int32_t i = 0; i < size; ++i) {
        z[i] = i < window ? block[i] : 0.0f;
    }
    transformHalf(false);
    spectrumToPower();
    transformHalf(true);
    const double scale = 1.0 / size;
    for (int32_t t = 0; t < lags; ++t) {
        output[t] = z[t] * scale;
    }
}

}  // namespace tuner
