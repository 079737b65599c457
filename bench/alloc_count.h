// Heap allocations so far in this program (malloc, calloc, realloc, operator new).
#pragma once

#include <cstddef>

std::size_t AllocationCount();
