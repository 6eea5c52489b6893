// Which vector units this processor has, for the kernels that come in
// several widths. Decided at run time: the build targets plain x86-64.
#pragma once

namespace tuner::detail {

#if defined(__x86_64__) || defined(__i386__)
#define TUNER_HAVE_X86_KERNELS 1
bool processorHasAvx2();
bool processorHasAvx512();
#endif

}  // namespace tuner::detail
