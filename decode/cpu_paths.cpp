#include "decode/cpu_paths.h"

#if LSP_X86
#include <cpuid.h>
#endif

namespace cpu_paths {

namespace {

#if LSP_X86
// The registers' state the system saves on a task switch (XCR0): AVX registers are usable
// only when it saves both the SSE and the AVX halves.
unsigned long long SavedState() {
    unsigned int low = 0;
    unsigned int high = 0;
    // xgetbv, by its bytes: no compiler option needed for it.
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}
#endif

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
    const bool osSavesAvx = (c & bit_OSXSAVE) != 0 && (c & bit_AVX) != 0 && (SavedState() & 6) == 6;
    if (osSavesAvx && __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_AVX2) != 0) {
        return kAvx2;
    }
    return kSsse3;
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
