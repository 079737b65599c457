#include "tests/support/subject_window_fake.h"

#include "translate/translators.h"

SubjectWindowFake& SubjectWindow() {
    static SubjectWindowFake fake{0, std::string(), 0};
    return fake;
}

void ResetSubjectWindow() {
    SubjectWindow() = SubjectWindowFake{0, std::string(), 0};
}

int SetSubjectWindowText(const char* text) {
    SubjectWindowFake& fake = SubjectWindow();
    ++fake.calls;
    fake.text = text;
    return fake.result;
}
