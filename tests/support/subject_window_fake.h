// A stand-in for the host's subject box in native builds: records what the subject
// update puts there. Link lsp_subject_window_fake into any native target that uses
// the engine's incoming translator (unit tests, fuzzers, benchmarks).
#pragma once

#include <string>

struct SubjectWindowFake {
    int calls;                          // SetSubjectWindowText calls since the last reset
    std::string text;                   // the text of the latest call
    int result;                         // what SetSubjectWindowText returns (0, or -1 to -6)
    void (*inspect)(const char* text);  // called with the text as given, when set
};

SubjectWindowFake& SubjectWindow();
void ResetSubjectWindow();
