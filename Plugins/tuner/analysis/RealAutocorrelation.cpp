#include "tuner/analysis/RealAutocorrelation.hpp"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace tuner {
namespace {

float* allocateFloats(std::unique_ptr<float[]>& array, int32_t count)
{
    array.reset(new (std::nothrow) float[static_cast<size_t>(count)]);
    return array.get();
}

void fillReversed(int32_t* reversed, int32_t count)
{
    int32_t bits = 0;
    while ((int32_t{1} << bits) < count) {
        ++bits;
    }
    for (int32_t k = 0; k < count; ++k) {
        int32_t r = 0;
        for (int32_t b = 0; b < bits; ++b) {
            r |= ((k >> b) & 1) << (bits - 1 - b);
        }
        reversed[k] = r;
    }
}

typedef float Float4 __attribute__((vector_size(16)));

Float4 load4(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store4(float* p, Float4 v)
{
    std::memcpy(p, &v, sizeof v);
}

// The butterflies of one stage of span 2h over n points, four at a time
// (h is a power of two of at least 4).
void butterflies(float* re, float* im, const float* wRe, const float* wIm, int32_t n, int32_t h)
{
    for (int32_t start = 0; start < n; start += 2 * h) {
        float* aRe = re + start;
        float* aIm = im + start;
        float* bRe = re + start + h;
        float* bIm = im + start + h;
        for (int32_t j = 0; j < h; j += 4) {
            const Float4 cr = load4(wRe + j), ci = load4(wIm + j);
            const Float4 br = load4(bRe + j), bi = load4(bIm + j);
            const Float4 ar = load4(aRe + j), ai = load4(aIm + j);
            const Float4 tRe = cr * br - ci * bi;
            const Float4 tIm = cr * bi + ci * br;
            store4(bRe + j, ar - tRe);
            store4(bIm + j, ai - tIm);
            store4(aRe + j, ar + tRe);
            store4(aIm + j, ai + tIm);
        }
    }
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
    reversed.reset(new (std::nothrow) int32_t[static_cast<size_t>(half)]);
    if (!allocateFloats(real, half) || !allocateFloats(imag, half) ||
        !allocateFloats(cosines, half) || !allocateFloats(sines, half) ||
        !allocateFloats(stageCos, half) || !allocateFloats(stageSin, half) || !reversed) {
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
    fillReversed(reversed.get(), half);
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
    reversed.reset();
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
    for (int32_t k = 0; k < n; ++k) {
        const int32_t r = reversed[k];
        if (k < r) {
            std::swap(re[k], re[r]);
            std::swap(im[k], im[r]);
        }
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
        butterflies(re, im, stageCos.get() + h, stageSin.get() + h, n, h);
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
        const int32_t nk = (n - k) % n;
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
