// Shared pieces of the fuzz targets: invariant checks that abort (so libFuzzer keeps
// the input), options taken from input bytes, and scratch files for the file passes.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "decode/charsets.h"
#include "decode/message.h"
#include "settings/options.h"

// A broken invariant is a finding: report it and abort so the input is saved.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// Takes the first input byte, if any, and advances past it.
inline std::uint8_t TakeByte(const std::uint8_t*& data, std::size_t& size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t b = *data++;
    --size;
    return b;
}

// The ASCII bytes of `s` other than `skipped`, in order: what a conversion of the
// bytes above 0x7F must leave as it was.
inline std::string AsciiBut(const std::string& s, char skipped) {
    std::string kept;
    for (const char c : s) {
        if (static_cast<unsigned char>(c) < 0x80 && c != skipped) {
            kept += c;
        }
    }
    return kept;
}

// Bit i of `bits` switches option i; the table is reset first so runs stay independent.
inline void SetOptionsFromBits(unsigned bits) {
    ResetOptionsToDefaults();
    for (int i = 0; i < kOptionCount; ++i) {
        OptionTable[i].value = (bits >> i) & 1U;
    }
}

// The decoder's switches from the same bits, each at its option's position.
inline DecoderSwitches SwitchesFromBits(unsigned bits) {
    const auto on = [bits](OptionIndex option) { return ((bits >> option) & 1U) != 0; };
    return {.ignoreCharset = on(kIgnoreCharSet),
            .translate = on(kTranslateHeaders),
            .utf8 = on(kTranslateUtf8)};
}

// A charset table from a byte: a registry row's, or none.
inline const unsigned char* TableFromByte(std::uint8_t b) {
    const auto rows = KnownCharsets();
    const std::size_t row = b % (rows.size() + 2);
    return row < rows.size() ? rows[row]->table : nullptr;
}

// The input up to its first NUL, as the engine's NUL-terminated text sees it.
inline std::string TextOf(const std::uint8_t* data, std::size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    s.resize(s.find('\0') == std::string::npos ? s.size() : s.find('\0'));
    return s;
}

// Scratch files of this process, made once and reused by every run.
// Memory-backed when the machine has /dev/shm: the file passes run far faster there.
inline std::string ScratchPath(const char* tag) {
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr) {
        dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    }
    return std::string(dir) + "/lsp-fuzz-" + std::to_string(getpid()) + "-" + tag;
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    FUZZ_CHECK(std::fclose(f) == 0);
}

inline std::string ReadWholeFile(const std::string& path) {
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    FUZZ_CHECK(f != nullptr);
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.append(chunk, n);
    }
    std::fclose(f);
    return bytes;
}
