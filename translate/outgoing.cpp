#include <cstring>

#include "resources/version.h"
#include "settings/options.h"
#include "translate/message_stream.h"
#include "translate/translators.h"

const char kPluginInfoLine[] = "X-" LSP_NAME "-Plugin-Info: v" LSP_VERSION_TEXT;

ResultCode StampOutgoing(const char* inputPath, const char* outputPath, StatusReport* status,
                         char* line, std::size_t lineSize) {
    MessageFiles& files = TranslationFiles();
    MessageInput& in = files.input;
    MessageOutput& out = files.output;
    if (const ResultCode opened = OpenPassFiles(files, inputPath, outputPath); opened != Ok) {
        return opened;
    }
    if (OptionOn(kActive) && OptionOn(kAppendPluginVersion)) {
        for (;;) {
            const LinePiece piece = ReadPiece(in, line, lineSize);
            if (piece.length == 0) {
                break;  // no empty line: no stamp
            }
            // Only a line feed that starts a physical line is the empty line; after a
            // full piece it is the end of that long line.
            if (piece.startsLine && piece.length == 1 && line[0] == '\n') {
                WriteText(out, kPluginInfoLine, sizeof kPluginInfoLine - 1);
                WriteText(out, "\n\n", 2);
                break;
            }
            WriteText(out, line, piece.length);
            if (out.error) {
                break;
            }
        }
    }
    CopyRest(in, out);

    return ClosePassFiles(files, status);
}
