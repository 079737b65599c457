// The phrase file of tools/make_label_phrases.py as the label and body measurements read
// it: phrases of prose the letter model never read, each in every charset that can carry
// it, and the phrase in Windows-1251.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bench_support.h"

namespace label_phrases {

constexpr int kMaxWords = 12;

// The charset slots of the phrase file, in its order.
enum Slot : int {
    kInKoi8r,
    kInKoi8u,
    kInCp866,
    kInIso,
    kIn1251,
    kInUtf8,
    kInMac,
    kInLatin1,
    kIn1252,
    kIn885915,
    kIn88592,
    kIn1250,
    kIn88597,
    kIn1253,
    kIn88598,
    kIn1255,
    kSlots
};
const char* const kSlotNames[kSlots] = {
    "koi8-r",         "koi8-u",       "cp866",        "iso-8859-5",  "windows-1251", "utf-8",
    "x-mac-cyrillic", "latin-1",      "windows-1252", "iso-8859-15", "iso-8859-2",   "windows-1250",
    "iso-8859-7",     "windows-1253", "iso-8859-8",   "windows-1255"};

// What a set's phrases are: Cyrillic text, text of a Latin script, or of another script
// (Greek, Hebrew) that Windows-1251 lacks.
enum class SetKind : int { Cyrillic, Latin, Script };

inline SetKind KindOfSet(const std::string& set) {
    if (set == "latin") {
        return SetKind::Latin;
    }
    return set == "el" || set == "he" ? SetKind::Script : SetKind::Cyrillic;
}

struct Phrase {
    int set;
    int words;
    bool has[kSlots];
    std::string bytes[kSlots];
    bool cyrillic;       // else: text that is no Cyrillic, which must stay as it was
    std::string cp1251;  // the phrase in Windows-1251 (Cyrillic only)
};

struct Data {
    std::vector<std::string> sets;
    std::vector<Phrase> phrases;
};

// Reads the file; `limit` > 0 takes the first that many phrases of each set and length.
inline bool Load(const char* path, int limit, Data* data) {
    const std::string file = bench::ReadFile(path);
    std::size_t at = file.find('\n');
    if (at == std::string::npos || file.compare(0, at, "label-phrases 2") != 0) {
        std::fprintf(stderr, "%s: not a phrase file of tools/make_label_phrases.py\n", path);
        return false;
    }
    std::string names;
    for (int i = 0; i < kSlots; ++i) {
        names += std::string(i == 0 ? "" : " ") + kSlotNames[i];
    }
    const std::size_t line = at + 1;
    at = file.find('\n', line);
    if (at == std::string::npos || file.compare(line, at - line, "charsets " + names) != 0) {
        std::fprintf(stderr, "%s: other charsets than %s\n", path, names.c_str());
        return false;
    }
    for (++at; at < file.size() && file[at] != '\n';) {
        const std::size_t end = file.find('\n', at);
        if (end == std::string::npos || file.compare(at, 4, "set ") != 0) {
            std::fprintf(stderr, "%s: bad set line\n", path);
            return false;
        }
        std::string name = file.substr(at + 4, end - at - 4);
        std::replace(name.begin(), name.end(), '_', ' ');
        data->sets.push_back(name);
        at = end + 1;
    }
    std::map<std::pair<int, int>, int> taken;
    const auto field = [&file, &at](std::string* out) {
        if (at + 2 > file.size()) {
            return -1;
        }
        const unsigned n = static_cast<unsigned char>(file[at]) |
                           static_cast<unsigned>(static_cast<unsigned char>(file[at + 1])) << 8;
        at += 2;
        if (n == 0xFFFF) {
            return 0;
        }
        if (at + n > file.size()) {
            return -1;
        }
        *out = file.substr(at, n);
        at += n;
        return 1;
    };
    for (++at; at + 2 <= file.size();) {
        Phrase p{};
        p.set = static_cast<unsigned char>(file[at]);
        p.words = static_cast<unsigned char>(file[at + 1]);
        at += 2;
        if (p.set >= static_cast<int>(data->sets.size()) || p.words < 1 || p.words > kMaxWords) {
            std::fprintf(stderr, "%s: bad record\n", path);
            return false;
        }
        for (int s = 0; s < kSlots; ++s) {
            const int got = field(&p.bytes[s]);
            if (got < 0) {
                std::fprintf(stderr, "%s: cut record\n", path);
                return false;
            }
            p.has[s] = got == 1;
        }
        const int got = field(&p.cp1251);
        if (got < 0) {
            std::fprintf(stderr, "%s: cut record\n", path);
            return false;
        }
        p.cyrillic = got == 1;
        if (limit <= 0 || ++taken[{p.set, p.words}] <= limit) {
            data->phrases.push_back(std::move(p));
        }
    }
    return true;
}

// The charsets a set's phrases are sent in: KOI8-U's bytes of a Russian phrase are
// KOI8-R's, KOI8-R's of a Ukrainian one (where it can encode it) KOI8-U's, and CP866
// has no Ukrainian "і".
inline std::vector<int> SourcesOf(const std::string& set, bool cyrillic) {
    if (!cyrillic) {
        if (set == "el") {
            return {kIn88597, kIn1253, kInUtf8};
        }
        if (set == "he") {
            return {kIn88598, kIn1255, kInUtf8};
        }
        return {kInLatin1, kIn1252, kIn885915, kIn88592, kIn1250, kInUtf8};
    }
    if (set.compare(0, 2, "uk") == 0) {
        return {kInKoi8u, kInIso, kIn1251, kInUtf8, kInMac};
    }
    if (set.compare(0, 2, "ru") == 0) {
        return {kInKoi8r, kInCp866, kInIso, kIn1251, kInUtf8, kInMac};
    }
    return {kInKoi8u, kInCp866, kInIso, kIn1251, kInUtf8, kInMac};
}

// Bytes of 0x80 and above, and control characters, as \xHH.
inline std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        out += b >= 0x80 || b < 0x20 ? std::string(hex) : std::string(1, c);
    }
    return out;
}

}  // namespace label_phrases
