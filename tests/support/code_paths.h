// The code paths the tests and benchmarks run (decode/cpu_paths.h): every path this CPU
// has, the scalar one first, or the scalar one alone when the environment sets
// LSP_SCALAR (a switch of the tests and benchmarks, read nowhere else).
#pragma once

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
