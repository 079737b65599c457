#include "decode/cpu_paths.h"

#if LSP_X86
#include <cpuid.h>
#endif

namespace cpu_paths {

#if LSP_X86
static_assert(kEdxSse2 == bit_SSE2 && kEcxSsse3 == bit_SSSE3 && kEcxOsxsave == bit_OSXSAVE &&
                  kEcxAvx == bit_AVX && kEbx7Avx2 == bit_AVX2,
              "the bits of the compiler's header");
#endif

FeatureBits AskCpu() {
#if LSP_X86
    unsigned int a = 0;
    unsigned int b = 0;
    unsigned int c = 0;
    unsigned int d = 0;
    // __get_cpuid also checks that the CPU has the instruction at all (a 32-bit CPU may not).
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) {
        return {false, 0, 0, false, 0, 0};
    }
    FeatureBits bits{true, c, d, false, 0, 0};
    // xgetbv is itself an illegal instruction unless the system set OSXSAVE.
    if ((c & bit_OSXSAVE) != 0) {
        unsigned int high = 0;
        __asm__("xgetbv" : "=a"(bits.xcr0), "=d"(high) : "c"(0));
    }
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) {
        bits.leaf7 = true;
        bits.ebx7 = b;
    }
    return bits;
#else
    return {false, 0, 0, false, 0, 0};
#endif
}

namespace {

// Both set when the module starts, in this order.
const Path supported = PathFor(AskCpu());

}  // namespace

Path current = supported;

Path Supported() {
    return supported;
}

Path Use(Path path) {
    current = path <= supported ? path : supported;
    return current;
}

const char* NameOf(Path path) {
    static const char* const kNames[kPathCount] = {"scalar", "sse2", "ssse3", "avx2"};
    return kNames[path];
}

}  // namespace cpu_paths
