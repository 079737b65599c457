// Opens the settings dialog as the mail client does, for a picture of it: prints the
// line "shown X Y WIDTH HEIGHT" (its place on the screen) once the dialog is drawn, and cancels it
// when the file named by the first argument appears. The options are those of the settings file in
// the folder named by the second argument (the defaults when it has none).
#include <windows.h>

#include <cstdio>

#include "tests/support/dialog_helpers.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: show_dialog <stop file> <configuration folder>\n");
        return 2;
    }
    Plugin plugin = LoadPlugin();
    if (plugin.dll == nullptr) {
        std::fprintf(stderr, "show_dialog: Larkspindle.dll does not load\n");
        return 1;
    }
    if (InitPlugin(plugin, argv[2]) != Ok) {
        std::fprintf(stderr, "show_dialog: ems_plugin_init failed\n");
        return 1;
    }

    const char* stopFile = argv[1];
    const DialogRun run = RunSettingsDialog(plugin, [stopFile](HWND dialog, DialogRun&) {
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        RECT frame{};
        GetWindowRect(dialog, &frame);
        std::printf("shown %ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left,
                    frame.bottom - frame.top);
        std::fflush(stdout);
        while (GetFileAttributesA(stopFile) == INVALID_FILE_ATTRIBUTES) {
            Sleep(50);
        }
        return IDCANCEL;
    });
    UnloadPlugin(plugin);
    if (!run.shown) {
        std::fprintf(stderr, "show_dialog: the settings dialog did not appear\n");
        return 1;
    }
    return 0;
}
