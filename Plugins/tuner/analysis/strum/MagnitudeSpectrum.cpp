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

constexpr double kPi = 3.141592653589793;
// Bins of the transform a fit uses, and the most a fit may take.
constexpr int32_t kMostFitBins = 96;
// The known sines a fit takes, and the other one.
constexpr int32_t kMostFitSines = MagnitudeSpectrum::kMostKnownSines + 1;

// The scaled spectrum of a windowed sine of amplitude 1 and phase 0 at x
// stretch bins from it: the Blackman window's transform, normalised to 1
// at its centre, 0.42 sinc x + 0.25 (sinc(x - 1) + sinc(x + 1)) + 0.04
// (sinc(x - 2) + sinc(x + 2)), whose sines are all +-sin(pi x); with the
// phase e^(-i pi x) of a stretch's centre (that of a stretch of L samples,
// e^(-i pi x (L - 1) / L), differs by under a hundredth of a radian over
// the few bins a fit spans). turn is e^(i pi x).
std::complex<double> windowedSine(double x, std::complex<double> turn)
{
    const double s = turn.imag();
    const double c = turn.real();
    double shape = 0.0;
    if (std::fabs(x) < 1e-6) {
        shape = 1.0;
    } else if (std::fabs(std::fabs(x) - 1.0) < 1e-6) {
        shape = 0.25 / 0.42;
    } else if (std::fabs(std::fabs(x) - 2.0) < 1e-6) {
        shape = 0.04 / 0.42;
    } else {
        // 0.42 / x - 0.25 (1 / (x - 1) + 1 / (x + 1)) + 0.04 (1 / (x - 2) +
        // 1 / (x + 2)) over one denominator, whose x^4 terms cancel.
        const double xx = x * x;
        const double terms = (1.68 - 0.18 * xx) / (x * (xx - 1.0) * (xx - 4.0));
        shape = s / kPi * terms / 0.42;
    }
    return std::complex<double>(shape * c, -shape * s);
}

// Solves the m by m system a x = b (m at most kMostFitSines) by Gaussian
// elimination with partial pivoting, in place; false when it is singular.
bool solveSmall(std::complex<double> (&a)[kMostFitSines][kMostFitSines],
                std::complex<double> (&b)[kMostFitSines], int32_t m)
{
    for (int32_t col = 0; col < m; ++col) {
        int32_t pivot = col;
        for (int32_t row = col + 1; row < m; ++row) {
            if (std::abs(a[row][col]) > std::abs(a[pivot][col])) {
                pivot = row;
            }
        }
        if (!(std::abs(a[pivot][col]) > 1e-12)) {
            return false;
        }
        std::swap(a[pivot], a[col]);
        std::swap(b[pivot], b[col]);
        for (int32_t row = col + 1; row < m; ++row) {
            const std::complex<double> factor = a[row][col] / a[col][col];
            for (int32_t k = col; k < m; ++k) {
                a[row][k] -= factor * a[col][k];
            }
            b[row] -= factor * b[col];
        }
    }
    for (int32_t row = m - 1; row >= 0; --row) {
        for (int32_t k = row + 1; k < m; ++k) {
            b[row] -= a[row][k] * b[k];
        }
        b[row] /= a[row][row];
    }
    return true;
}

}  // namespace

// The known sines alone fitted first, for what they leave. The other's
// frequency is looked for on a grid of half a bin over the range, then of a
// tenth of a bin within half a bin of the best of those: the amplitudes
// that fit best (the normal equations of all the sines) and what they
// leave; the best grid point refined by a parabola through its neighbours'
// residuals.
bool MagnitudeSpectrum::fitBeside(const double* knownHz, int32_t knownCount, double lowHz,
                                  double highHz, double rateHz, double fewestBins,
                                  BesideFit& fit) const
{
    if (windowLength < 4 || !(rateHz > 0.0) || !(highHz > lowHz) || knownCount < 1 ||
        knownCount >= kMostFitSines) {
        return false;
    }
    const double stretchBinHz = rateHz / windowLength;
    const double binHz = rateHz / size;
    double fromHz = lowHz;
    double toHz = highHz;
    for (int32_t j = 0; j < knownCount; ++j) {
        fromHz = std::fmin(fromHz, knownHz[j]);
        toHz = std::fmax(toHz, knownHz[j]);
    }
    fromHz -= 2.0 * stretchBinHz;
    toHz += 2.0 * stretchBinHz;
    const auto first = std::max<int32_t>(1, static_cast<int32_t>(std::ceil(fromHz / binHz)));
    const auto last = std::min<int32_t>(
        {size / 2 - 1, static_cast<int32_t>(std::floor(toHz / binHz)), first + kMostFitBins - 1});
    const int32_t count = last - first + 1;
    if (count < 5) {
        return false;
    }
    // Columns 0 .. columns - 1 the known sines, column columns the other.
    std::complex<double> g[kMostFitSines][kMostFitBins];
    std::complex<double> x[kMostFitBins];
    double xx = 0.0;
    // e^(i pi x) from bin to bin by one turn of pi binHz / stretchBinHz.
    const std::complex<double> turnPerBin = std::polar(1.0, kPi * binHz / stretchBinHz);
    const auto shapeColumn = [&](int32_t column, double hz) {
        std::complex<double> turn = std::polar(1.0, kPi * (first * binHz - hz) / stretchBinHz);
        for (int32_t k = 0; k < count; ++k, turn *= turnPerBin) {
            g[column][k] = windowedSine(((first + k) * binHz - hz) / stretchBinHz, turn);
        }
    };
    for (int32_t k = 0; k < count; ++k) {
        x[k] = std::complex<double>(spectrumRe[first + k], spectrumIm[first + k]);
        xx += std::norm(x[k]);
    }
    // Known sines closer than kMergedBins are one column: two nearly equal
    // columns would make the amplitudes' equations all but singular.
    constexpr double kMergedBins = 0.25;
    double columnHz[kMostFitSines];
    int32_t columns = 0;
    for (int32_t j = 0; j < knownCount; ++j) {
        bool merged = false;
        for (int32_t c = 0; c < columns; ++c) {
            merged = merged || std::fabs(columnHz[c] - knownHz[j]) < kMergedBins * stretchBinHz;
        }
        if (!merged) {
            columnHz[columns] = knownHz[j];
            shapeColumn(columns++, knownHz[j]);
        }
    }
    // The known columns' products with one another and with the spectrum,
    // the same for every place of the other.
    std::complex<double> knownNormal[kMostFitSines][kMostFitSines];
    std::complex<double> knownProjection[kMostFitSines];
    for (int32_t r = 0; r < columns; ++r) {
        knownProjection[r] = 0.0;
        for (int32_t c = 0; c < columns; ++c) {
            knownNormal[r][c] = 0.0;
        }
        for (int32_t k = 0; k < count; ++k) {
            knownProjection[r] += std::conj(g[r][k]) * x[k];
            for (int32_t c = 0; c < columns; ++c) {
                knownNormal[r][c] += std::conj(g[r][k]) * g[c][k];
            }
        }
    }
    // The other column's (columns, as last shaped) products with against
    // (the spectrum, or what the known columns leave of it), with itself
    // and with the known columns.
    struct OtherProducts {
        std::complex<double> projection = 0.0;
        double energy = 0.0;
        std::complex<double> beside[kMostFitSines] = {};
    };
    const auto productsOfOther = [&](const std::complex<double>* against) {
        OtherProducts products;
        for (int32_t k = 0; k < count; ++k) {
            const std::complex<double> other = g[columns][k];
            products.projection += std::conj(other) * against[k];
            products.energy += std::norm(other);
            for (int32_t c = 0; c < columns; ++c) {
                products.beside[c] += std::conj(g[c][k]) * other;
            }
        }
        return products;
    };
    // The least-squares amplitudes of the known columns, and of the other
    // (column columns, as last shaped) too when m is columns + 1, and what
    // they leave of the band's energy.
    const auto fitColumns = [&](int32_t m, std::complex<double>(&amplitudes)[kMostFitSines],
                                double& residual) {
        std::complex<double> normal[kMostFitSines][kMostFitSines];
        for (int32_t r = 0; r < columns; ++r) {
            amplitudes[r] = knownProjection[r];
            for (int32_t c = 0; c < columns; ++c) {
                normal[r][c] = knownNormal[r][c];
            }
        }
        if (m > columns) {
            const OtherProducts other = productsOfOther(x);
            for (int32_t r = 0; r < columns; ++r) {
                normal[r][columns] = other.beside[r];
                normal[columns][r] = std::conj(other.beside[r]);
            }
            normal[columns][columns] = other.energy;
            amplitudes[columns] = other.projection;
        }
        std::complex<double> projections[kMostFitSines];
        std::copy(amplitudes, amplitudes + m, projections);
        if (!solveSmall(normal, amplitudes, m)) {
            residual = xx;
            return false;
        }
        double explained = 0.0;
        for (int32_t r = 0; r < m; ++r) {
            explained += std::real(std::conj(amplitudes[r]) * projections[r]);
        }
        residual = xx - explained;
        return true;
    };
    std::complex<double> alone[kMostFitSines];
    double knownAlone = xx;
    if (!fitColumns(columns, alone, knownAlone)) {
        return false;
    }
    // What the known sines alone leave, and the inverse of their normal
    // equations: the residual with the other at h is then what they leave
    // less |h^H left|^2 / (h^H h - b^H N^-1 b), b = G^H h, with no
    // equations to solve for each place tried.
    std::complex<double> left[kMostFitBins];
    for (int32_t k = 0; k < count; ++k) {
        left[k] = x[k];
        for (int32_t c = 0; c < columns; ++c) {
            left[k] -= alone[c] * g[c][k];
        }
    }
    std::complex<double> inverse[kMostFitSines][kMostFitSines];
    for (int32_t c = 0; c < columns; ++c) {
        std::complex<double> normal[kMostFitSines][kMostFitSines];
        std::complex<double> unit[kMostFitSines] = {};
        for (int32_t r = 0; r < columns; ++r) {
            for (int32_t q = 0; q < columns; ++q) {
                normal[r][q] = knownNormal[r][q];
            }
        }
        unit[c] = 1.0;
        if (!solveSmall(normal, unit, columns)) {
            return false;
        }
        for (int32_t r = 0; r < columns; ++r) {
            inverse[r][c] = unit[r];
        }
    }
    const auto residualWithOther = [&](double hz) {
        shapeColumn(columns, hz);
        const OtherProducts other = productsOfOther(left);
        double explainedByKnown = 0.0;
        for (int32_t r = 0; r < columns; ++r) {
            std::complex<double> row = 0.0;
            for (int32_t c = 0; c < columns; ++c) {
                row += inverse[r][c] * other.beside[c];
            }
            explainedByKnown += std::real(std::conj(other.beside[r]) * row);
        }
        const double apart = other.energy - explainedByKnown;
        return apart > 1e-12 * other.energy ? knownAlone - std::norm(other.projection) / apart
                                            : knownAlone;
    };
    // The start: the best of the other's places half a bin apart over the
    // range (what the known sines alone leave peaks where their own
    // amplitudes took up some of the other's, not always at it).
    double startHz = 0.0;
    double startResidual = knownAlone;
    for (double hz = lowHz; hz <= highHz; hz += 0.75 * stretchBinHz) {
        const double residual = residualWithOther(hz);
        if (residual < startResidual) {
            startResidual = residual;
            startHz = hz;
        }
    }
    if (!(startHz > 0.0)) {
        return false;
    }
    constexpr double kGridBins = 0.1;
    constexpr int32_t kHalfSteps = 5;    // half a bin either way
    constexpr double kLeastGain = 1e-3;  // of the band's energy: -30 dB
    const double stepHz = kGridBins * stretchBinHz;
    double residuals[2 * kHalfSteps + 1];
    int32_t bestStep = -1;
    for (int32_t step = 0; step <= 2 * kHalfSteps; ++step) {
        residuals[step] = residualWithOther(startHz + (step - kHalfSteps) * stepHz);
        if (bestStep < 0 || residuals[step] < residuals[bestStep]) {
            bestStep = step;
        }
    }
    if (bestStep <= 0 || bestStep >= 2 * kHalfSteps) {
        return false;
    }
    // What the known sines alone leave: where the other takes hardly any
    // of that away, there is no other sine to speak of.
    const double best = residuals[bestStep];
    if (!(knownAlone - best > kLeastGain * xx)) {
        return false;
    }
    const double before = residuals[bestStep - 1];
    const double after = residuals[bestStep + 1];
    const double curve = before - 2.0 * best + after;
    const double shift = curve > 0.0 ? 0.5 * (before - after) / curve : 0.0;
    fit.frequencyHz =
        startHz + (bestStep - kHalfSteps + std::fmax(-0.5, std::fmin(0.5, shift))) * stepHz;
    if (fit.frequencyHz < lowHz || fit.frequencyHz > highHz) {
        return false;
    }
    std::complex<double> amplitudes[kMostFitSines];
    double residual = xx;
    shapeColumn(columns, fit.frequencyHz);
    if (!fitColumns(columns + 1, amplitudes, residual)) {
        return false;
    }
    fit.largestKnownAmplitude = 0.0;
    for (int32_t c = 0; c < columns; ++c) {
        if (std::fabs(fit.frequencyHz - columnHz[c]) < fewestBins * stretchBinHz) {
            return false;
        }
        fit.largestKnownAmplitude = std::fmax(fit.largestKnownAmplitude, std::abs(amplitudes[c]));
    }
    fit.amplitude = std::abs(amplitudes[columns]);
    return true;
}

}  // namespace tuner
