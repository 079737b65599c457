// Stands in for the web browser in the help tests: the shell's "open" command for .html
// files runs it as  open_recorder EVENT RECORD FILE. It writes FILE, the page the shell
// was asked to open, into RECORD, then sets the named event EVENT, which the test waits on.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    int result = 1;
    if (FILE* record = std::fopen(argv[2], "wb")) {
        const std::size_t length = std::strlen(argv[3]);
        const bool written = std::fwrite(argv[3], 1, length, record) == length;
        result = std::fclose(record) == 0 && written ? 0 : 1;
    }
    // Set also after a failed write: the test then finds no record, and does not hang.
    if (HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1])) {
        SetEvent(event);
        CloseHandle(event);
    }
    return result;
}
