// Which code the per-byte searches and the Base64 groups run: the scalar code, which runs
// on any CPU and is the reference, or vector code the CPU says it has (CPUID), chosen once
// when the module starts. The 32-bit DLL compiles its vector functions for their own
// instruction set only, so it still loads and runs the scalar code on a CPU without them.
#pragma once

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#define LSP_X86 1
#else
#define LSP_X86 0
#endif

// Vector functions: compiled for their instruction set alone. In a 32-bit build the
// caller's stack may be aligned to four bytes only (the host's code), so they realign it.
#if LSP_X86 && !defined(__x86_64__)
#define LSP_TARGET(isa) __attribute__((target(isa), force_align_arg_pointer))
#else
#define LSP_TARGET(isa) __attribute__((target(isa)))
#endif

namespace cpu_paths {

// AVX2's 32 bytes a step did not pay on header lines of a hundred bytes or so: the
// searches' call of their own (code of another instruction set is not inlined) took what
// the wider steps won. A body's text, a block at a time, is another matter.
enum Path : std::uint8_t {
    kScalar,  // any CPU
    kSse2,    // the searches 16 bytes a step
    kSsse3,   // and Base64 16 characters a step (a byte shuffle)
    kAvx2,    // and a body's single-byte text 32 bytes a step
};
inline constexpr int kPathCount = 4;

// What CPUID says of a CPU: leaf 1's feature words ECX and EDX, leaf 7's EBX, and the
// state the system saves on a task switch (XCR0, read with xgetbv only where leaf 1 says
// the system enabled it: OSXSAVE).
struct FeatureBits {
    bool leaf1;  // the CPU answers leaf 1 at all (an early 32-bit one may not)
    std::uint32_t ecx;
    std::uint32_t edx;
    bool leaf7;          // the CPU answers leaf 7, sub-leaf 0
    std::uint32_t ebx7;  // leaf 7's EBX
    std::uint32_t xcr0;  // XCR0's low word; 0 without OSXSAVE
};
inline constexpr std::uint32_t kEdxSse2 = std::uint32_t{1} << 26;
inline constexpr std::uint32_t kEcxSsse3 = std::uint32_t{1} << 9;  // not SSE3, bit 0
inline constexpr std::uint32_t kEcxOsxsave = std::uint32_t{1} << 27;
inline constexpr std::uint32_t kEcxAvx = std::uint32_t{1} << 28;
inline constexpr std::uint32_t kEbx7Avx2 = std::uint32_t{1} << 5;
inline constexpr std::uint32_t kXcr0SseAvx = 0x6;  // the XMM and the upper YMM halves

// The best path a CPU with these feature bits runs. Each path is the one before it and
// more: the SSSE3 Base64 code is SSE2 code with a byte shuffle, so a CPU that reports
// SSSE3 without SSE2 gets the scalar code, and AVX2 without SSSE3 the SSE2 code. AVX2 also
// needs the system to keep the 256-bit registers (OSXSAVE, AVX, and XCR0's SSE and AVX
// state): without that its first instruction faults.
constexpr Path PathFor(const FeatureBits& cpu) {
    if (!cpu.leaf1 || (cpu.edx & kEdxSse2) == 0) {
        return kScalar;
    }
    if ((cpu.ecx & kEcxSsse3) == 0) {
        return kSse2;
    }
    const bool saves = (cpu.ecx & kEcxOsxsave) != 0 && (cpu.ecx & kEcxAvx) != 0 &&
                       (cpu.xcr0 & kXcr0SseAvx) == kXcr0SseAvx;
    return saves && cpu.leaf7 && (cpu.ebx7 & kEbx7Avx2) != 0 ? kAvx2 : kSsse3;
}

// This CPU's feature bits, asked of CPUID (none on a CPU that is no x86).
FeatureBits AskCpu();

// The best path this CPU runs: PathFor(AskCpu()), asked once when the module starts.
Path Supported();

// The path in use: Supported() from start-up on. Zero, the scalar path, before that.
extern Path current;

inline bool Uses(Path path) {
    return current >= path;
}

// Takes `path`, or Supported() when the CPU lacks it, and returns the path now in use.
// For the tests and the benchmarks, which compare the paths; the product never calls it.
Path Use(Path path);

const char* NameOf(Path path);

}  // namespace cpu_paths
