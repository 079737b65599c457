#include "decode/cpu_paths.h"

#if LSP_X86
#include <cpuid.h>
#endif

namespace cpu_paths {

namespace {

Path Detect() {
#if LSP_X86
    unsigned int a = 0;
    unsigned int b = 0;
    unsigned int c = 0;
    unsigned int d = 0;
    // __get_cpuid also checks that the CPU has the instruction at all (a 32-bit CPU may not).
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (d & bit_SSE2) == 0) {
        return kScalar;
    }
    if ((c & bit_SSSE3) == 0) {
        return kSse2;
    }
    // AVX2 needs the system to keep the 256-bit registers too (OSXSAVE, and XCR0's SSE and
    // AVX state).
    const bool saves = (c & bit_OSXSAVE) != 0 && (c & bit_AVX) != 0;
    unsigned int xcr0 = 0;
    if (saves) {
        unsigned int high = 0;
        __asm__("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0));
    }
    if (!saves || (xcr0 & 0x6) != 0x6 || __get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) {
        return kSsse3;
    }
    return (b & bit_AVX2) != 0 ? kAvx2 : kSsse3;
#else
    return kScalar;
#endif
}

// Both set when the module starts, in this order.
const Path supported = Detect();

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
