// The message-file layer both translators read and write through.
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/translate_files.h"
#include "translate/message_stream.h"

namespace {

struct Expected {
    std::string text;
    bool startsLine;
};

class MessageStreamTest : public MessageFileTest {
protected:
    // Every piece of `bytes`, as the translators read them (in place, terminated there).
    std::vector<Expected> Pieces(const std::string& bytes) {
        Input(bytes);
        auto in = std::make_unique<MessageInput>();
        EXPECT_TRUE(OpenInput(*in, input_.c_str()));
        std::vector<Expected> pieces;
        for (;;) {
            const LinePiece piece = ReadPiece(*in);
            if (piece.length == 0) {
                break;
            }
            EXPECT_EQ(piece.text[piece.length], '\0') << "the piece's terminator";
            // The text is copied with its explicit length before the next ReadPiece call: the
            // piece lies in the input's own buffer, and a C-string copy would stop at a NUL inside
            // the line.
            pieces.push_back({std::string(piece.text, piece.length), piece.startsLine});
        }
        // A zero length ends the loop without giving a reason, so the error flag tells a clean end
        // of file from a failed read.
        EXPECT_FALSE(in->error);
        CloseInput(*in);
        ExpectInputUnchanged();
        return pieces;
    }
};

std::string Xs(std::size_t n) {
    return std::string(n, 'x');
}

TEST_F(MessageStreamTest, PiecesOfHeaderLines) {
    // A piece holds at most 1023 bytes, and the line feed made from CR LF counts as one of them.
    // After 1022 characters it still fits; after 1023 it comes as a piece of its own with
    // startsLine false, because it continues the same line.
    const struct {
        const char* why;
        std::string bytes;
        std::vector<Expected> pieces;
    } cases[] = {
        {"CR LF becomes one line feed", "a\r\nb\r\n", {{"a\n", true}, {"b\n", true}}},
        {"a lone CR stays", "a\rb\r\n", {{"a\rb\n", true}}},
        {"CR before CR LF stays", "a\r\r\n", {{"a\r\n", true}}},
        {"a bare line feed ends a line", "a\nb", {{"a\n", true}, {"b", true}}},
        {"CR at the end of the file stays", "a\r", {{"a\r", true}}},
        {"Ctrl-Z is a byte like any other",
         "a\x1a"
         "b\r\n",
         {{"a\x1a"
           "b\n",
           true}}},
        {"a NUL is kept with the length",
         std::string("a\0b\r\n", 5),
         {{std::string("a\0b\n", 4), true}}},
        {"1022 characters and the line feed fill one piece",
         Xs(1022) + "\r\n",
         {{Xs(1022) + "\n", true}}},
        {"after 1023 characters the line feed comes alone",
         Xs(1023) + "\r\n\r\n",
         {{Xs(1023), true}, {"\n", false}, {"\n", true}}},
        {"two full pieces",
         Xs(2046) + "\r\nz\r\n",
         {{Xs(1023), true}, {Xs(1023), false}, {"\n", false}, {"z\n", true}}},
        {"a lone CR as the 1023rd character ends the piece",
         Xs(1022) + "\rq\r\n",
         {{Xs(1022) + "\r", true}, {"q\n", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<Expected> got = Pieces(c.bytes);
        // Both lists are indexed in step below, so a different count has to stop the test here.
        ASSERT_EQ(got.size(), c.pieces.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.pieces[i].text) << "piece " << i;
            EXPECT_EQ(got[i].startsLine, c.pieces[i].startsLine) << "piece " << i;
        }
    }
}

TEST_F(MessageStreamTest, CrLfAcrossTheReadBlockIsOneLineFeed) {
    // The CR is the block's last byte, its LF the next block's first.
    const std::size_t n = kStreamBlockSize - 1;
    const std::vector<Expected> got = Pieces(Xs(n) + "\r\ny\r\n");
    // The x's fill n / 1023 whole pieces, the remainder comes with the line feed, and the y line
    // is the last. For a block of 4096 bytes, n would be 4095: four full pieces, then three x's
    // with the line feed, then "y\n", six in all.
    ASSERT_EQ(got.size(), n / 1023 + 2);
    EXPECT_EQ(got[got.size() - 2].text, Xs(n % 1023) + "\n");
    EXPECT_EQ(got.back().text, "y\n");
    EXPECT_TRUE(got.back().startsLine);
}

TEST_F(MessageStreamTest, WritingTurnsLineFeedsIntoCrLf) {
    auto out = std::make_unique<MessageOutput>();
    const std::string path = Path("out");
    ASSERT_TRUE(OpenOutput(*out, path.c_str()));
    // WriteText adds a CR before the three line feeds and leaves the lone CR as it is, so 7 bytes
    // become 10. WriteBytes passes its line feed through unchanged.
    WriteText(*out, "a\nb\rc\n\n", 7);
    WriteBytes(*out, "raw\n", 4);
    EXPECT_TRUE(FlushOutput(*out));
    EXPECT_TRUE(CloseOutput(*out));
    EXPECT_EQ(ReadBytes(path), "a\r\nb\rc\r\n\r\nraw\n");
}

TEST_F(MessageStreamTest, ReservedRoomIsWrittenInPlaceInOrder) {
    // Room that the block no longer has comes after what it held: that is written first.
    for (const std::size_t before : {std::size_t{10}, kStreamBlockSize - 5}) {
        SCOPED_TRACE(before);
        auto out = std::make_unique<MessageOutput>();
        const std::string path = Path("out");
        ASSERT_TRUE(OpenOutput(*out, path.c_str()));
        const std::string head(before, 'h');
        WriteBytes(*out, head.data(), head.size());
        // With 10 bytes held, the 20 asked for fit behind them. With kStreamBlockSize - 5 held,
        // only five bytes are left, so the held ones must reach the file before the room is handed
        // out.
        char* room = ReserveBytes(*out, 20);
        ASSERT_NE(room, nullptr);
        // Exactly the 20 reserved bytes are filled, without a terminator. The commit below keeps
        // the first 12, "decoded text", and the next write must continue right behind them.
        std::memcpy(room, "decoded text, longer", 20);
        CommitBytes(*out, 12);  // only what was kept counts
        WriteBytes(*out, "\r\n", 2);
        EXPECT_TRUE(FlushOutput(*out));
        EXPECT_TRUE(CloseOutput(*out));
        EXPECT_EQ(ReadBytes(path), head + "decoded text\r\n");
    }
}

TEST_F(MessageStreamTest, NoRoomAfterAWriteError) {
    auto out = std::make_unique<MessageOutput>();
    // On Linux this device opens normally but fails writes with "no space left", so the error
    // appears only once the block is written out.
    ASSERT_TRUE(OpenOutput(*out, "/dev/full"));
    const std::string block(kStreamBlockSize, 'x');
    WriteBytes(*out, block.data(), block.size());
    EXPECT_EQ(ReserveBytes(*out, 10), nullptr);
    EXPECT_TRUE(out->error);
    CloseOutput(*out);
}

TEST_F(MessageStreamTest, TheRestIsCopiedByteForByte) {
    // Ctrl-Z, NUL, lone CR and bare LF bytes, over several read blocks.
    std::mt19937 random(7);
    std::string body;
    // Three blocks and 17 bytes make the copy refill its block several times and finish on a
    // partly filled one. The fixed seed gives the same body on each run.
    for (int i = 0; i < 3 * static_cast<int>(kStreamBlockSize) + 17; ++i) {
        body.push_back(static_cast<char>(random() & 0xFF));
    }
    body += "\x1a\r\n\n\r";
    const std::string message = "To: a\r\n\r\n" + body;
    Input(message);
    auto in = std::make_unique<MessageInput>();
    auto out = std::make_unique<MessageOutput>();
    const std::string path = Path("out");
    ASSERT_TRUE(OpenInput(*in, input_.c_str()));
    ASSERT_TRUE(OpenOutput(*out, path.c_str()));
    // The two pieces are "To: a\n" and the empty line "\n". WriteText restores their CR LF, so the
    // header part comes out as it went in and the input stands at the first body byte.
    for (int i = 0; i < 2; ++i) {
        const LinePiece piece = ReadPiece(*in);
        WriteText(*out, piece.text, piece.length);
    }
    // The copy has to begin with whatever the last ReadPiece left unread in the block, not with
    // the next read from the file; otherwise the start of the body would be lost.
    CopyRest(*in, *out);
    EXPECT_FALSE(in->error);
    EXPECT_TRUE(InputDone(*in));
    EXPECT_TRUE(FlushOutput(*out));
    CloseInput(*in);
    EXPECT_TRUE(CloseOutput(*out));
    EXPECT_EQ(ReadBytes(path), message);
    ExpectInputUnchanged();
}

}  // namespace
