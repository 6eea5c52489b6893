/*
 * Asks the processor at run time whether it supports AVX2 and the AVX-512 foundation instructions,
 * on x86 builds only.
 */
#include "tuner/analysis/display/internal/ProcessorFeatures.hpp"

namespace tuner::detail {

#ifdef TUNER_HAVE_X86_KERNELS

bool processorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool processorHasAvx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}

#endif

}  // namespace tuner::detail
