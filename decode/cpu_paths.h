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

// The best path this CPU runs, from CPUID.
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
