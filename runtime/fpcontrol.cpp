// flush_subnormals_to_zero: subnormal results and operands become zero, as
// the solver's convergence tests were tuned with.
#include "runtime/fpcontrol.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace rt {

void flush_subnormals_to_zero() {
#if defined(__x86_64__) || defined(__i386__)
  constexpr unsigned ftz = 0x8000U;  // flush to zero
  constexpr unsigned daz = 0x0040U;  // denormals are zero
  _mm_setcsr(_mm_getcsr() | ftz | daz);
#elif defined(__aarch64__)
  unsigned long fpcr = 0;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
  fpcr |= 1UL << 24;  // FZ
  __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#else
#error "flush_subnormals_to_zero: no implementation for this processor"
#endif
}

}  // namespace rt
