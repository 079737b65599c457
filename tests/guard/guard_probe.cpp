// The guard test's DLL: two functions with a 16-byte local buffer, compiled with the
// product's flags and linked as Larkspindle.dll is. Given more than 16 bytes they write
// past the buffer, the fault the run-time protection has to stop. Never part of the
// release DLL.
#include <cstddef>
#include <cstdint>
#include <cstring>

// The word every canary is checked against, set from CryptGenRandom when the DLL starts
// (the compiler's run-time defines it).
extern "C" void* __stack_chk_guard;

namespace {
constexpr std::size_t kLocalSize = 16;

int Sum(const unsigned char* bytes, std::size_t count) {
    int sum = 0;
    for (std::size_t i = 0; i < count && i < kLocalSize; ++i) {
        sum += bytes[i];
    }
    return sum;
}
}  // namespace

extern "C" {

// Stores `count` bytes one at a time, as a decoder's output loop does: past 16 they run
// over the stack canary into the saved registers and the return address.
__declspec(dllexport) int probe_stack_write(const unsigned char* bytes, int count) {
    unsigned char local[kLocalSize];
    // Through a volatile pointer the compiler can neither drop nor bound the stores.
    unsigned char* volatile out = local;
    for (int i = 0; i < count; ++i) {
        out[i] = bytes[i];
    }
    return Sum(local, static_cast<std::size_t>(count));
}

// Copies `count` bytes with memcpy, whose checked variant knows the buffer's size.
__declspec(dllexport) int probe_checked_copy(const unsigned char* bytes, std::size_t count) {
    unsigned char local[kLocalSize];
    std::memcpy(local, bytes, count);
    return Sum(local, count);
}

// The guard word this process started with.
__declspec(dllexport) std::uintptr_t probe_guard_word() {
    return reinterpret_cast<std::uintptr_t>(__stack_chk_guard);
}
}
