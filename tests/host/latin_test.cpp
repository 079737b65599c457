// Western European words and best fit through the DLL as the mail client drives it, with
// TranslateLatin on and off in the settings file: a message with a Latin-1 From and a
// UTF-8 subject, in the translated file and in the subject box.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/translate_host.h"

namespace {

constexpr char kOn[] = "TranslateLatin=1\r\n";
constexpr char kOff[] = "TranslateLatin=0\r\n";

// «Jürgen Müller» in Latin-1, and «Grüße — ½ ❤️» (a heart with its variation
// selector) in UTF-8.
constexpr char kFrom[] = "From: =?ISO-8859-1?Q?J=FCrgen_M=FCller?= <jm@example.de>\r\n";
constexpr char kSubjectWord[] = "=?UTF-8?B?R3LDvMOfZSDigJQgwr0g4p2k77iP?=";

}  // namespace

TEST(LatinFiles, ALatin1FromAndAUtf8Subject) {
    const std::string message = std::string(kFrom) + "Subject: " + kSubjectWord + "\r\n\r\nbody";
    const struct {
        const char* ini;
        std::string file;
        std::string box;
    } cases[] = {
        {kOn, "From: Jurgen Muller <jm@example.de>\r\nSubject: Grusse \x97 1/2 ?\r\n\r\nbody",
         "Grusse \x97 1/2 ?"},
        // Off: the Latin-1 bytes as they came (read as Windows-1251 letters), and one "?"
        // for each character of the subject Windows-1251 lacks.
        {kOff, "From: J\xFCrgen M\xFCller <jm@example.de>\r\nSubject: Gr??e \x97 ? ??\r\n\r\nbody",
         "Gr??e \x97 ? ??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        Plugin p = StartPlugin("latin-files", c.ini);
        ASSERT_NE(p.dll, nullptr);
        HostWindows windows = BuildHostWindows(0);
        SetWindowTextA(windows.edit, "old subject");
        std::string subject = kSubjectWord;
        HeaderFields headers{28, nullptr, nullptr, subject.data(), nullptr, nullptr, nullptr};
        const MessageFile in = WriteMessage("latin.msg", message);
        const HostTranslation t = RunTranslator(p, kIncomingTranslator, in, &headers);
        EXPECT_EQ(t.result, Ok);
        EXPECT_EQ(t.output, c.file);
        EXPECT_EQ(WindowText(windows.edit), c.box);
        DeleteFileA(in.path.c_str());
        DestroyHostWindows(windows);
        UnloadPlugin(p);
    }
}

TEST(LatinFiles, MailFromTheSameClientLabelsItsWindows1251Latin1) {
    // What the mail client itself sends on a Russian Windows: «Иван Петров» and «Привет,
    // как дела?» in Windows-1251 under iso-8859-1, the body declared so too. With the
    // defaults they read as written; with RepairCharsetLabels off, as the label says.
    const std::string head =
        "From: =?iso-8859-1?Q?=C8=E2=E0=ED=20=CF=E5=F2=F0=EE=E2?= <ivan@example.ru>\r\n"
        "Subject: =?iso-8859-1?Q?=CF=F0=E8=E2=E5=F2,=20=EA=E0=EA=20=E4=E5=EB=E0=3F?=\r\n"
        "Content-Type: text/plain; charset=\"iso-8859-1\"\r\n";
    const std::string body = "\r\n\xCF\xF0\xE8\xE2\xE5\xF2!\r\n";
    const std::string hello = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEA\xE0\xEA \xE4\xE5\xEB\xE0?";
    const struct {
        const char* ini;
        std::string from;
        std::string subject;
    } cases[] = {
        {"", "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2", hello},
        {"RepairCharsetLabels=0\r\n", "Eaai Iaodia", "Ideaao, eae aaea?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        Plugin p = StartPlugin("latin-same-client", c.ini);
        ASSERT_NE(p.dll, nullptr);
        HostWindows windows = BuildHostWindows(0);
        std::string raw = head;
        HeaderFields headers{28, nullptr, nullptr, nullptr, nullptr, nullptr, raw.data()};
        const MessageFile in = WriteMessage("same-client.msg", head + body);
        const HostTranslation t = RunTranslator(p, kIncomingTranslator, in, &headers);
        EXPECT_EQ(t.result, Ok);
        EXPECT_EQ(t.output, "From: " + c.from + " <ivan@example.ru>\r\nSubject: " + c.subject +
                                "\r\nContent-Type: text/plain; charset=\"iso-8859-1\"\r\n" + body);
        EXPECT_EQ(WindowText(windows.edit), c.subject + " ");
        DeleteFileA(in.path.c_str());
        DestroyHostWindows(windows);
        UnloadPlugin(p);
    }
}
