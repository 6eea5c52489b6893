#include "tuner/analysis/precise/RealAutocorrelation.hpp"

#include <cmath>
#include <new>
#include <utility>

#include "tuner/analysis/precise/internal/FftButterflies.hpp"

namespace tuner {
namespace {

float* allocateFloats(std::unique_ptr<float[]>& array, int32_t count)
{
    array.reset(new (std::nothrow) float[static_cast<size_t>(count)]);
    return array.get();
}

// The pairs of indices below count that swap places in the bit-reversed
// order, each once (k < r), flattened into swaps; answers how many pairs.
// Listing them ahead spares the transform a hard-to-predict branch per
// point.
int32_t fillSwaps(int32_t* swaps, int32_t count)
{
    int32_t bits = 0;
    while ((int32_t{1} << bits) < count) {
        ++bits;
    }
    int32_t pairs = 0;
    for (int32_t k = 0; k < count; ++k) {
        int32_t r = 0;
        for (int32_t b = 0; b < bits; ++b) {
            r |= ((k >> b) & 1) << (bits - 1 - b);
        }
        if (k < r) {
            swaps[2 * pairs] = k;
            swaps[2 * pairs + 1] = r;
            ++pairs;
        }
    }
    return pairs;
}

// The stage of span 4: factors 1 and -i.
void butterfliesOfFour(float* re, float* im, int32_t n)
{
    for (int32_t i = 0; i + 3 < n; i += 4) {
        const float b0Re = re[i + 2], b0Im = im[i + 2];
        const float b1Re = im[i + 3], b1Im = -re[i + 3];  // (-i) x b
        re[i + 2] = re[i] - b0Re;
        im[i + 2] = im[i] - b0Im;
        re[i] += b0Re;
        im[i] += b0Im;
        re[i + 3] = re[i + 1] - b1Re;
        im[i + 3] = im[i + 1] - b1Im;
        re[i + 1] += b1Re;
        im[i + 1] += b1Im;
    }
}

}  // namespace

bool RealAutocorrelation::configure(int32_t windowLength, int32_t lagCount)
{
    release();
    if (windowLength < 2 || lagCount < 1 || lagCount > windowLength ||
        windowLength > (int32_t{1} << 26)) {
        return false;
    }
    int32_t m = 8;
    while (m < windowLength + lagCount) {
        m *= 2;
    }
    const int32_t half = m / 2;
    swaps.reset(new (std::nothrow) int32_t[static_cast<size_t>(half)]);
    if (!allocateFloats(real, half) || !allocateFloats(imag, half) ||
        !allocateFloats(cosines, half) || !allocateFloats(sines, half) ||
        !allocateFloats(stageCos, half) || !allocateFloats(stageSin, half) || !swaps) {
        release();
        return false;
    }
    for (int32_t k = 0; k < half; ++k) {
        const double angle = -6.283185307179586 * k / m;
        cosines[k] = static_cast<float>(std::cos(angle));
        sines[k] = static_cast<float>(std::sin(angle));
    }
    // Row h holds entry j x M / 2h of the full table at offset h + j.
    for (int32_t h = 1; h < half; h *= 2) {
        for (int32_t j = 0; j < h; ++j) {
            stageCos[h + j] = cosines[j * (m / (2 * h))];
            stageSin[h + j] = sines[j * (m / (2 * h))];
        }
    }
    swapCount = fillSwaps(swaps.get(), half);
    stageButterflies = detail::selectButterflyKernel();
    window = windowLength;
    lags = lagCount;
    size = m;
    return true;
}

void RealAutocorrelation::release()
{
    real.reset();
    imag.reset();
    cosines.reset();
    sines.reset();
    stageCos.reset();
    stageSin.reset();
    swaps.reset();
    swapCount = 0;
    window = lags = size = 0;
}

// Forward radix-2 transform of the M/2 complex points, in place. (The
// inverse is taken as the conjugate of the forward transform of the
// conjugate.)
void RealAutocorrelation::transformHalf()
{
    const int32_t n = size / 2;
    float* re = real.get();
    float* im = imag.get();
    for (int32_t pair = 0; pair < swapCount; ++pair) {
        const int32_t k = swaps[2 * pair], r = swaps[2 * pair + 1];
        std::swap(re[k], re[r]);
        std::swap(im[k], im[r]);
    }
    for (int32_t i = 0; i + 1 < n; i += 2) {
        const float bRe = re[i + 1], bIm = im[i + 1];
        re[i + 1] = re[i] - bRe;
        im[i + 1] = im[i] - bIm;
        re[i] += bRe;
        im[i] += bIm;
    }
    butterfliesOfFour(re, im, n);
    for (int32_t h = 4; h < n; h *= 2) {
        stageButterflies(re, im, stageCos.get() + h, stageSin.get() + h, n, h);
    }
}

// real/imag hold Z, the transform of z[k] = x[2k] + i x[2k+1]. With
// E = (Z[k] + conj Z[n-k]) / 2 and O = (Z[k] - conj Z[n-k]) / 2i, the real
// spectrum is X[k] = E + W^k O and |X[n-k]| = |E - W^k O|. The power is
// packed for the inverse as Y[k] = S + i D conj(W^k), with S = P[k] + P[n-k]
// and D = P[k] - P[n-k] (P[k+n] = P[n-k] for a real block); the unscaled
// inverse half transform of Y is M (r[2t] + i r[2t+1]). The conjugate of Y
// is stored, ready for the forward transform that stands in for the inverse.
void RealAutocorrelation::spectrumToPower()
{
    const int32_t n = size / 2;
    float* re = real.get();
    float* im = imag.get();
    for (int32_t k = 0; k <= n / 2; ++k) {
        const int32_t nk = k == 0 ? 0 : n - k;
        const double zRe = re[k], zIm = im[k];
        const double cRe = re[nk], cIm = -im[nk];
        const double eRe = 0.5 * (zRe + cRe), eIm = 0.5 * (zIm + cIm);
        const double oRe = 0.5 * (zIm - cIm), oIm = -0.5 * (zRe - cRe);
        const double wRe = cosines[k], wIm = sines[k];
        const double woRe = wRe * oRe - wIm * oIm, woIm = wRe * oIm + wIm * oRe;
        const double pk = (eRe + woRe) * (eRe + woRe) + (eIm + woIm) * (eIm + woIm);
        const double pnk = (eRe - woRe) * (eRe - woRe) + (eIm - woIm) * (eIm - woIm);
        const double s = pk + pnk, d = pk - pnk;
        // Y[k] = S + D sin + i D cos, Y[n-k] = S - D sin + i D cos, where
        // W^k = cos + i sin and W^(n-k) = -conj W^k; stored conjugated.
        re[k] = static_cast<float>(s + d * wIm);
        im[k] = static_cast<float>(-d * wRe);
        if (k > 0 && nk != k) {
            re[nk] = static_cast<float>(s - d * wIm);
            im[nk] = static_cast<float>(-d * wRe);
        }
    }
}

void RealAutocorrelation::compute(const float* block, double* output)
{
    const int32_t n = size / 2;
    float* re = real.get();
    float* im = imag.get();
    for (int32_t k = 0; k < n; ++k) {
        re[k] = 2 * k < window ? block[2 * k] : 0.0f;
        im[k] = 2 * k + 1 < window ? block[2 * k + 1] : 0.0f;
    }
    transformHalf();
    spectrumToPower();
    transformHalf();
    // The forward transform of conj Y is conj of the inverse: the real parts
    // are M r[2t], the imaginary parts -M r[2t+1].
    const double scale = 1.0 / size;
    for (int32_t t = 0; t < lags; ++t) {
        output[t] = (t % 2 == 0 ? re[t / 2] : -im[t / 2]) * scale;
    }
}

}  // namespace tuner
