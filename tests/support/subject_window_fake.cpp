/*
 * One static record, shared by the whole program, links SetSubjectWindowText to its tests.
 */
#include "tests/support/subject_window_fake.h"

#include "translate/translators.h"

SubjectWindowFake& SubjectWindow() {
    static SubjectWindowFake fake{0, std::string(), 0, nullptr};
    return fake;
}

// Also clears result and inspect, so set them afterwards.
void ResetSubjectWindow() {
    SubjectWindow() = SubjectWindowFake{0, std::string(), 0, nullptr};
}

int SetSubjectWindowText(const char* text) {
    SubjectWindowFake& fake = SubjectWindow();
    ++fake.calls;
    // Copied, so text must not be null.
    fake.text = text;
    if (fake.inspect != nullptr) {
        fake.inspect(text);
    }
    return fake.result;
}
