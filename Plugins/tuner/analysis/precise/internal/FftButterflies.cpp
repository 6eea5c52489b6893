#include "tuner/analysis/precise/internal/FftButterflies.hpp"

#include <cstring>

namespace tuner::detail {
namespace {

typedef float Float4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));

// By reference, never by value: a 32-byte vector passed by value would
// take a different calling convention with and without AVX.
template <typename Vector>
[[gnu::always_inline]] inline void load(Vector& v, const float* p)
{
    std::memcpy(&v, p, sizeof v);
}

template <typename Vector>
[[gnu::always_inline]] inline void store(float* p, const Vector& v)
{
    std::memcpy(p, &v, sizeof v);
}

// The butterflies of one stage of span 2h over n points, as many at a time
// as Vector holds (h is a power of two of at least that many).
template <typename Vector>
[[gnu::always_inline]] inline void butterfliesOf(float* re, float* im, const float* wRe,
                                                 const float* wIm, int32_t n, int32_t h)
{
    constexpr int32_t lanes = sizeof(Vector) / sizeof(float);
    for (int32_t start = 0; start < n; start += 2 * h) {
        float* aRe = re + start;
        float* aIm = im + start;
        float* bRe = re + start + h;
        float* bIm = im + start + h;
        for (int32_t j = 0; j < h; j += lanes) {
            Vector cr, ci, br, bi, ar, ai;
            load(cr, wRe + j);
            load(ci, wIm + j);
            load(br, bRe + j);
            load(bi, bIm + j);
            load(ar, aRe + j);
            load(ai, aIm + j);
            const Vector tRe = cr * br - ci * bi;
            const Vector tIm = cr * bi + ci * br;
            store(bRe + j, Vector(ar - tRe));
            store(bIm + j, Vector(ai - tIm));
            store(aRe + j, Vector(ar + tRe));
            store(aIm + j, Vector(ai + tIm));
        }
    }
}

}  // namespace

void butterfliesPortable(float* re, float* im, const float* wRe, const float* wIm, int32_t n,
                         int32_t h)
{
    butterfliesOf<Float4>(re, im, wRe, wIm, n, h);
}

#ifdef TUNER_HAVE_X86_KERNELS
// Eight at a time for spans of 16 and more.
__attribute__((target("avx2"))) void butterfliesAvx2(float* re, float* im, const float* wRe,
                                                     const float* wIm, int32_t n, int32_t h)
{
    if (h < 8) {
        butterfliesOf<Float4>(re, im, wRe, wIm, n, h);
        return;
    }
    butterfliesOf<Float8>(re, im, wRe, wIm, n, h);
}
#endif

ButterflyKernel selectButterflyKernel()
{
#ifdef TUNER_HAVE_X86_KERNELS
    if (processorHasAvx2()) {
        return butterfliesAvx2;
    }
#endif
    return butterfliesPortable;
}

}  // namespace tuner::detail
