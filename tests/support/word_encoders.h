// The simplest encoders of an encoded word's text, for the fuzz targets' round trips: B
// as standard Base64 with padding, Q with letters and digits as they are.
#pragma once

#include <cstdint>
#include <string>

inline std::string EncodeB(const std::string& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            s += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return s;
}

// Letters and digits as they are, "_" for a space, "=XX" for every other byte.
inline std::string EncodeQ(const std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string s;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) {
            s += c;
        } else if (b == ' ') {
            s += '_';
        } else {
            s += '=';
            s += kHex[b >> 4];
            s += kHex[b & 15];
        }
    }
    return s;
}
