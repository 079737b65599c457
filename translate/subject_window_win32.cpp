// The host's subject box: active window -> "MDIClient" -> its top child -> "Format"
// -> "Read Message" -> "Edit". Searched fresh on every call.
#include <windows.h>

#include "translate/translators.h"

int SetSubjectWindowText(const char* text) {
    HWND frame = GetActiveWindow();
    if (frame == nullptr) {
        return -1;
    }
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    if (client == nullptr) {
        return -2;
    }
    HWND message = GetTopWindow(client);
    if (message == nullptr) {
        return -3;
    }
    HWND format = FindWindowExA(message, nullptr, nullptr, "Format");
    if (format == nullptr) {
        return -4;
    }
    HWND reader = FindWindowExA(format, nullptr, nullptr, "Read Message");
    if (reader == nullptr) {
        return -5;
    }
    HWND edit = FindWindowExA(reader, nullptr, "Edit", nullptr);
    if (edit == nullptr) {
        return -6;
    }
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    return 0;
}
