// The code paths the tests and benchmarks run (decode/cpu_paths.h): every path this CPU
// has, the scalar one first, or the scalar one alone when the environment sets
// LSP_SCALAR (a switch of the tests and benchmarks, read nowhere else).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "decode/cpu_paths.h"

inline bool ScalarForced() {
    const char* value = std::getenv("LSP_SCALAR");
    return value != nullptr && value[0] != '\0' && value[0] != '0';
}

// Every path to compare, in order.
inline std::vector<cpu_paths::Path> PathsToRun() {
    std::vector<cpu_paths::Path> paths;
    const int best = ScalarForced() ? cpu_paths::kScalar : cpu_paths::Supported();
    for (int p = cpu_paths::kScalar; p <= best; ++p) {
        paths.push_back(static_cast<cpu_paths::Path>(p));
    }
    return paths;
}

// The path a benchmark times: the best this CPU has, or the scalar one when forced.
inline cpu_paths::Path UsePathToTime() {
    return cpu_paths::Use(ScalarForced() ? cpu_paths::kScalar : cpu_paths::Supported());
}

// CPUs by what CPUID tells of them (leaves 1 and 7, and XCR0), and the path each must get: the
// native tests and the 32-bit build under Wine check the same rows.
struct CpuRow {
    const char* cpu;
    cpu_paths::FeatureBits bits;
    cpu_paths::Path path;
};

namespace cpu_rows {
inline constexpr std::uint32_t kEdxSse = std::uint32_t{1} << 25;
inline constexpr std::uint32_t kEdxMmx = std::uint32_t{1} << 23;
inline constexpr std::uint32_t kEcxSse3 = std::uint32_t{1} << 0;
inline constexpr std::uint32_t kEcxSse41 = std::uint32_t{1} << 19;
inline constexpr std::uint32_t kEcxPopcnt = std::uint32_t{1} << 23;
inline constexpr std::uint32_t kAll = ~std::uint32_t{0};
inline constexpr std::uint32_t kCore2Ecx = kEcxSse3 | cpu_paths::kEcxSsse3;
inline constexpr std::uint32_t kSaves = cpu_paths::kEcxOsxsave | cpu_paths::kEcxAvx;
}  // namespace cpu_rows

inline constexpr CpuRow kCpuRows[] = {
    {"no leaf 1 to ask: whatever the words hold",
     {false, cpu_rows::kAll, cpu_rows::kAll, false, 0, 0},
     cpu_paths::kScalar},
    {"nothing reported", {true, 0, 0, false, 0, 0}, cpu_paths::kScalar},
    {"no SSE2: a Pentium III (MMX, SSE)",
     {true, 0, cpu_rows::kEdxMmx | cpu_rows::kEdxSse, false, 0, 0},
     cpu_paths::kScalar},
    {"SSE2 without SSSE3: a Pentium 4 Northwood",
     {true, 0, cpu_rows::kEdxMmx | cpu_rows::kEdxSse | cpu_paths::kEdxSse2, false, 0, 0},
     cpu_paths::kSse2},
    {"SSE2 and SSE3, not SSSE3: an Athlon 64 X2, a Pentium 4 Prescott",
     {true, cpu_rows::kEcxSse3, cpu_rows::kEdxSse | cpu_paths::kEdxSse2, false, 0, 0},
     cpu_paths::kSse2},
    {"SSE3 and POPCNT, not SSSE3: a Phenom",
     {true, cpu_rows::kEcxSse3 | cpu_rows::kEcxPopcnt, cpu_rows::kEdxSse | cpu_paths::kEdxSse2,
      false, 0, 0},
     cpu_paths::kSse2},
    {"every bit but SSSE3's",
     {true, cpu_rows::kAll & ~cpu_paths::kEcxSsse3, cpu_rows::kAll, false, 0, 0},
     cpu_paths::kSse2},
    {"both: a Core 2",
     {true, cpu_rows::kEcxSse3 | cpu_paths::kEcxSsse3, cpu_rows::kEdxSse | cpu_paths::kEdxSse2,
      false, 0, 0},
     cpu_paths::kSsse3},
    {"both, and SSE4.1 beside them",
     {true, cpu_rows::kEcxSse3 | cpu_paths::kEcxSsse3 | cpu_rows::kEcxSse41, cpu_paths::kEdxSse2,
      false, 0, 0},
     cpu_paths::kSsse3},
    {"every bit", {true, cpu_rows::kAll, cpu_rows::kAll, false, 0, 0}, cpu_paths::kSsse3},
    {"SSSE3 reported without SSE2 (a virtual machine's masked CPUID)",
     {true, cpu_paths::kEcxSsse3 | cpu_rows::kEcxSse3, cpu_rows::kEdxSse, false, 0, 0},
     cpu_paths::kScalar},
    {"every bit but SSE2's",
     {true, cpu_rows::kAll, cpu_rows::kAll & ~cpu_paths::kEdxSse2, false, 0, 0},
     cpu_paths::kScalar},
    // AVX2: leaf 7's bit, and the system keeping the 256-bit registers.
    {"AVX2 and its system support: a Haswell",
     {true, cpu_rows::kCore2Ecx | cpu_rows::kSaves, cpu_paths::kEdxSse2, true, cpu_paths::kEbx7Avx2,
      cpu_paths::kXcr0SseAvx},
     cpu_paths::kAvx2},
    {"every bit, both leaves, all state saved",
     {true, cpu_rows::kAll, cpu_rows::kAll, true, cpu_rows::kAll, cpu_rows::kAll},
     cpu_paths::kAvx2},
    {"AVX2 where the system saves no AVX state (OSXSAVE clear: an old Windows)",
     {true, cpu_rows::kCore2Ecx | cpu_paths::kEcxAvx, cpu_paths::kEdxSse2, true,
      cpu_paths::kEbx7Avx2, 0},
     cpu_paths::kSsse3},
    {"AVX2 with OSXSAVE, XCR0 saving SSE only",
     {true, cpu_rows::kCore2Ecx | cpu_rows::kSaves, cpu_paths::kEdxSse2, true, cpu_paths::kEbx7Avx2,
      0x3},
     cpu_paths::kSsse3},
    {"AVX2 with OSXSAVE, XCR0 saving AVX without SSE",
     {true, cpu_rows::kCore2Ecx | cpu_rows::kSaves, cpu_paths::kEdxSse2, true, cpu_paths::kEbx7Avx2,
      0x5},
     cpu_paths::kSsse3},
    {"AVX2 and XCR0, but AVX itself masked (a virtual machine)",
     {true, cpu_rows::kCore2Ecx | cpu_paths::kEcxOsxsave, cpu_paths::kEdxSse2, true,
      cpu_paths::kEbx7Avx2, cpu_paths::kXcr0SseAvx},
     cpu_paths::kSsse3},
    {"AVX and its state, no AVX2: a Sandy Bridge",
     {true, cpu_rows::kCore2Ecx | cpu_rows::kSaves, cpu_paths::kEdxSse2, true,
      cpu_rows::kAll & ~cpu_paths::kEbx7Avx2, cpu_rows::kAll},
     cpu_paths::kSsse3},
    {"leaf 7's bits where the CPU has no leaf 7",
     {true, cpu_rows::kCore2Ecx | cpu_rows::kSaves, cpu_paths::kEdxSse2, false,
      cpu_paths::kEbx7Avx2, cpu_paths::kXcr0SseAvx},
     cpu_paths::kSsse3},
    {"AVX2 without SSSE3",
     {true, cpu_rows::kSaves, cpu_paths::kEdxSse2, true, cpu_paths::kEbx7Avx2,
      cpu_paths::kXcr0SseAvx},
     cpu_paths::kSse2},
    {"AVX2 without SSE2",
     {true, cpu_rows::kCore2Ecx | cpu_rows::kSaves, cpu_rows::kAll & ~cpu_paths::kEdxSse2, true,
      cpu_rows::kAll, cpu_rows::kAll},
     cpu_paths::kScalar},
};
