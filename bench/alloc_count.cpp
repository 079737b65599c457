// Counts the heap allocations of a benchmark program: malloc and its kin are
// replaced by counting wrappers around the C library's own allocator (glibc lets a
// program replace them; its own calls then come here too).
#include "bench/alloc_count.h"

#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);
}

namespace {
std::size_t allocations = 0;
}

extern "C" {
void* malloc(std::size_t size) noexcept {
    ++allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    ++allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) noexcept {
    ++allocations;
    return __libc_realloc(pointer, size);
}
void free(void* pointer) noexcept {
    __libc_free(pointer);
}
}

std::size_t AllocationCount() {
    return allocations;
}
