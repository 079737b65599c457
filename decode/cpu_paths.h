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
// the wider steps won.
enum Path : std::uint8_t {
    kScalar,  // any CPU
    kSse2,    // the searches 16 bytes a step
    kSsse3,   // and Base64 16 characters a step (a byte shuffle)
};
inline constexpr int kPathCount = 3;

// What CPUID's leaf 1 says of a CPU: its feature words ECX and EDX.
struct FeatureBits {
    bool leaf1;  // the CPU answers leaf 1 at all (an early 32-bit one may not)
    std::uint32_t ecx;
    std::uint32_t edx;
};
inline constexpr std::uint32_t kEdxSse2 = std::uint32_t{1} << 26;
inline constexpr std::uint32_t kEcxSsse3 = std::uint32_t{1} << 9;  // not SSE3, bit 0

// The best path a CPU with these feature bits runs. The SSSE3 Base64 code is SSE2 code
// with a byte shuffle: a CPU that reports SSSE3 without SSE2 gets the scalar code.
constexpr Path PathFor(const FeatureBits& cpu) {
    if (!cpu.leaf1 || (cpu.edx & kEdxSse2) == 0) {
        return kScalar;
    }
    return (cpu.ecx & kEcxSsse3) != 0 ? kSsse3 : kSse2;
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
