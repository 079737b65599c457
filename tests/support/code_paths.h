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

// CPUs by what CPUID's leaf 1 tells of them, and the path each must get: the native tests
// and the 32-bit build under Wine check the same rows.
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
}  // namespace cpu_rows

inline constexpr CpuRow kCpuRows[] = {
    {"no leaf 1 to ask: whatever the words hold",
     {false, cpu_rows::kAll, cpu_rows::kAll},
     cpu_paths::kScalar},
    {"nothing reported", {true, 0, 0}, cpu_paths::kScalar},
    {"no SSE2: a Pentium III (MMX, SSE)",
     {true, 0, cpu_rows::kEdxMmx | cpu_rows::kEdxSse},
     cpu_paths::kScalar},
    {"SSE2 without SSSE3: a Pentium 4 Northwood",
     {true, 0, cpu_rows::kEdxMmx | cpu_rows::kEdxSse | cpu_paths::kEdxSse2},
     cpu_paths::kSse2},
    {"SSE2 and SSE3, not SSSE3: an Athlon 64 X2, a Pentium 4 Prescott",
     {true, cpu_rows::kEcxSse3, cpu_rows::kEdxSse | cpu_paths::kEdxSse2},
     cpu_paths::kSse2},
    {"SSE3 and POPCNT, not SSSE3: a Phenom",
     {true, cpu_rows::kEcxSse3 | cpu_rows::kEcxPopcnt, cpu_rows::kEdxSse | cpu_paths::kEdxSse2},
     cpu_paths::kSse2},
    {"every bit but SSSE3's",
     {true, cpu_rows::kAll & ~cpu_paths::kEcxSsse3, cpu_rows::kAll},
     cpu_paths::kSse2},
    {"both: a Core 2",
     {true, cpu_rows::kEcxSse3 | cpu_paths::kEcxSsse3, cpu_rows::kEdxSse | cpu_paths::kEdxSse2},
     cpu_paths::kSsse3},
    {"both, and SSE4.1 beside them",
     {true, cpu_rows::kEcxSse3 | cpu_paths::kEcxSsse3 | cpu_rows::kEcxSse41, cpu_paths::kEdxSse2},
     cpu_paths::kSsse3},
    {"every bit", {true, cpu_rows::kAll, cpu_rows::kAll}, cpu_paths::kSsse3},
    {"SSSE3 reported without SSE2 (a virtual machine's masked CPUID)",
     {true, cpu_paths::kEcxSsse3 | cpu_rows::kEcxSse3, cpu_rows::kEdxSse},
     cpu_paths::kScalar},
    {"every bit but SSE2's",
     {true, cpu_rows::kAll, cpu_rows::kAll & ~cpu_paths::kEdxSse2},
     cpu_paths::kScalar},
};
