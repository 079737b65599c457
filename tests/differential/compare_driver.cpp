// Runs the native engine's translators over a stream of generated cases and prints what
// each made of its case on one line, so that two trees of the project can be compared
// line by line (tools/compare_trees.py; the cases come from tools/compare_cases.py).
//
//   compare_driver --work DIR [--keep DIR] [CASES]      (CASES: a file, else stdin)
//
// It uses only what every tree has: ems_translate_file and the host records, the option
// table through its keys' names, and the subject box fake. A case's options are set by
// key, so an option one tree lacks is simply absent from it.
//
// A case is a list of fields, each "NAME LENGTH\n" then LENGTH bytes then "\n"; a field
// "end" closes it. Its fields: case, translator, context, options ("1" when the driver
// picks every key's value from the seed, else the tree's defaults), seed, option
// ("Key=0" or "Key=1", after the seed's values), box (what the subject box returns),
// status ("1": a status record), ctype ("1": an input content-type record) with
// ctversion, cttype, ctsubtype (absent: null), headers ("1": a header record) with raw and subject,
// file (the input file; absent: no file), prior (an output file already there), inpath
// and outpath (another path: see PathFor).
//
// Each line: the case number, then "name=value" fields: r (the result code), cleared,
// status and code (the status record after the call, "-" without one), out (the output
// file's size and hash, "-" when there is none), box (the subject box's calls), boxtext
// (its text's size and hash), type (the output content type, "-" when null) and opts
// (the keys on, in table order).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/exports.h"
#include "settings/options.h"
#include "tests/support/subject_window_fake.h"

namespace {

using Fields = std::multimap<std::string, std::string>;

std::uint64_t Fnv1a(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

std::uint64_t Mix(std::uint64_t x) {  // splitmix64's finaliser
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string SizeAndHash(const std::string& bytes) {
    char text[48];
    std::snprintf(text, sizeof text, "%zu:%016llx", bytes.size(),
                  static_cast<unsigned long long>(Fnv1a(bytes)));
    return text;
}

// Printable ASCII but for the field separators; every other byte as %XX.
std::string Escaped(const char* text) {
    if (text == nullptr) {
        return "(null)";
    }
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c > 0x20 && c < 0x7F && c != '%' && c != '/' && c != ',') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    bytes->clear();
    char block[65536];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) {
        bytes->append(block, n);
    }
    std::fclose(f);
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

// One case's fields; false at the end of the stream. A malformed stream ends the run.
bool ReadCase(std::FILE* in, Fields* fields) {
    fields->clear();
    for (;;) {
        char head[128];
        if (std::fgets(head, sizeof head, in) == nullptr) {
            if (fields->empty()) {
                return false;
            }
            std::fprintf(stderr, "compare_driver: the cases end inside a case\n");
            std::exit(2);
        }
        char name[64];
        unsigned long long length = 0;
        if (std::sscanf(head, "%63s %llu", name, &length) != 2) {
            std::fprintf(stderr, "compare_driver: a malformed field head: %s\n", head);
            std::exit(2);
        }
        std::string value(length, '\0');
        if (std::fread(value.data(), 1, length, in) != length || std::fgetc(in) != '\n') {
            std::fprintf(stderr, "compare_driver: a field %s cut short\n", name);
            std::exit(2);
        }
        if (std::strcmp(name, "end") == 0) {
            return true;
        }
        fields->emplace(name, std::move(value));
    }
}

const std::string* Field(const Fields& fields, const char* name) {
    const auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
}

long long Number(const Fields& fields, const char* name, long long fallback) {
    const std::string* value = Field(fields, name);
    return value == nullptr ? fallback : std::strtoll(value->c_str(), nullptr, 10);
}

bool Flag(const Fields& fields, const char* name) {
    return Number(fields, name, 0) != 0;
}

// The seed gives each key its value by the key's name, so every tree sets an option of
// the same name alike whatever its place in the table; then the case's own values.
void SetOptions(const Fields& fields) {
    ResetOptionsToDefaults();
    if (Flag(fields, "options")) {
        const auto seed = static_cast<std::uint64_t>(Number(fields, "seed", 0));
        for (int i = 0; i < kOptionCount; ++i) {
            OptionTable[i].value =
                static_cast<std::int32_t>(Mix(seed ^ Fnv1a(OptionTable[i].key)) & 1);
        }
    }
    const auto range = fields.equal_range("option");
    for (auto it = range.first; it != range.second; ++it) {
        const std::size_t eq = it->second.find('=');
        for (int i = 0; i < kOptionCount; ++i) {
            if (it->second.compare(0, eq, OptionTable[i].key) == 0) {
                OptionTable[i].value = std::atoi(it->second.c_str() + eq + 1);
            }
        }
    }
}

std::string OptionsOn() {
    std::string on;
    for (int i = 0; i < kOptionCount; ++i) {
        if (OptionTable[i].value != 0) {
            on += (on.empty() ? "" : ",") + std::string(OptionTable[i].key);
        }
    }
    return on.empty() ? "-" : on;
}

// A field as the C string the host hands over (cut at a NUL), or null when absent.
const char* CString(const Fields& fields, const char* name) {
    const std::string* value = Field(fields, name);
    return value == nullptr ? nullptr : value->c_str();
}

std::string Text(const Fields& fields, const char* name) {
    const std::string* value = Field(fields, name);
    return value == nullptr ? std::string() : *value;
}

// The path a record gets: the case's file, none ("null"), a folder ("dir") or a device
// that takes no byte ("full": every write fails).
const char* PathFor(const std::string& how, const std::string& file, const std::string& work) {
    if (how == "null") {
        return nullptr;
    }
    if (how == "dir") {
        return work.c_str();
    }
    return how == "full" ? "/dev/full" : file.c_str();
}

void RunCase(const Fields& fields, const std::string& work, const char* keep) {
    const std::string inPath = work + "/in";
    const std::string outPath = work + "/out";
    std::remove(inPath.c_str());
    std::remove(outPath.c_str());
    const std::string* file = Field(fields, "file");
    const std::string* prior = Field(fields, "prior");
    if ((file != nullptr && !WriteWholeFile(inPath, *file)) ||
        (prior != nullptr && !WriteWholeFile(outPath, *prior))) {
        std::fprintf(stderr, "compare_driver: cannot write in %s\n", work.c_str());
        std::exit(2);
    }
    SetOptions(fields);
    ResetSubjectWindow();
    SubjectWindow().result = static_cast<int>(Number(fields, "box", 0));

    ContentTypeRecord contentType{28,
                                  CString(fields, "ctversion"),
                                  CString(fields, "cttype"),
                                  CString(fields, "ctsubtype"),
                                  0,
                                  0,
                                  0};
    HeaderFields headers{};
    headers.size = sizeof headers;
    headers.rawHeaders = CString(fields, "raw");
    headers.subject = CString(fields, "subject");
    const char* inFile = PathFor(Text(fields, "inpath"), inPath, work);
    const char* outFile = PathFor(Text(fields, "outpath"), outPath, work);
    MessageFileRecord input{20, static_cast<std::int32_t>(Number(fields, "context", 0)),
                            Flag(fields, "ctype") ? &contentType : nullptr,
                            Flag(fields, "headers") ? &headers : nullptr, inFile};
    MessageFileRecord output{20, 0, nullptr, nullptr, outFile};
    TranslatorRef translator{8, static_cast<std::int32_t>(Number(fields, "translator", 1))};
    StatusReport report{16, 7, nullptr, -1};
    StatusReport* status = Flag(fields, "status") ? &report : nullptr;

    const ResultCode r = ems_translate_file(nullptr, &translator, &input, 0, &output, status);

    std::string out;
    const bool written = ReadWholeFile(outPath, &out);
    const SubjectWindowFake& box = SubjectWindow();
    std::string line = Text(fields, "case") + " r=" + std::to_string(static_cast<int>(r));
    if (status != nullptr) {
        line += " cleared=" + std::to_string(status->cleared2) +
                " status=" + Escaped(status->message) + " code=" + std::to_string(status->code);
    } else {
        line += " cleared=- status=- code=-";
    }
    line += " out=" + (written ? SizeAndHash(out) : std::string("-"));
    line += " box=" + std::to_string(box.calls) + " boxtext=" + SizeAndHash(box.text);
    const ContentTypeRecord* ct = output.contentType;
    line += " type=" + (ct == nullptr ? std::string("-")
                                      : Escaped(ct->version) + "/" + Escaped(ct->type) + "/" +
                                            Escaped(ct->subtype));
    line += " opts=" + OptionsOn();
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);  // a crash in a later case keeps the lines before it

    if (keep != nullptr) {
        const std::string stem = std::string(keep) + "/" + Text(fields, "case");
        if ((written && !WriteWholeFile(stem + ".out", out)) ||
            !WriteWholeFile(stem + ".box", box.calls > 0 ? box.text : std::string())) {
            std::fprintf(stderr, "compare_driver: cannot write in %s\n", keep);
            std::exit(2);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* work = nullptr;
    const char* keep = nullptr;
    const char* cases = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--work") == 0 && i + 1 < argc) {
            work = argv[++i];
        } else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            keep = argv[++i];
        } else if (cases == nullptr && argv[i][0] != '-') {
            cases = argv[i];
        } else {
            work = nullptr;
            break;
        }
    }
    if (work == nullptr) {
        std::fprintf(stderr, "usage: compare_driver --work DIR [--keep DIR] [CASES]\n");
        return 2;
    }
    std::FILE* in = cases == nullptr ? stdin : std::fopen(cases, "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "compare_driver: cannot read %s\n", cases);
        return 2;
    }
    Fields fields;
    while (ReadCase(in, &fields)) {
        RunCase(fields, work, keep);
    }
    std::fflush(stdout);
    return 0;
}
