// Today's Russian and Ukrainian mail through the DLL with the settings as installed:
// raw 8-bit KOI8-R and UTF-8 headers, subjects a standard encoder folded over several
// encoded words (Python's email.header.Header(text, charset).encode() wrote them),
// KOI8-U letters, and a charset declared on the second line of the Content-Type header.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/translate_host.h"

namespace {

struct Message {
    const char* why;
    std::string head;     // the header block, each line with its CR LF
    std::string outHead;  // the translated header block
    std::string box;      // what the subject box shows afterwards
};

// The subject is extracted from the raw header block, where the CR before a line feed
// that another header follows becomes a trailing space.
std::string Extracted(const char* subject) {
    return std::string(subject) + " ";
}

// «Напоминание о встрече выпускников нашей школы в субботу» in Windows-1251.
const char kReminder[] =
    "\xCD\xE0\xEF\xEE\xEC\xE8\xED\xE0\xED\xE8\xE5 \xEE \xE2\xF1\xF2\xF0\xE5\xF7\xE5 "
    "\xE2\xFB\xEF\xF3\xF1\xEA\xED\xE8\xEA\xEE\xE2 \xED\xE0\xF8\xE5\xE9 \xF8\xEA\xEE\xEB\xFB "
    "\xE2 \xF1\xF3\xE1\xE1\xEE\xF2\xF3";
// «Нагадування про зустріч випускників нашої школи в суботу» in Windows-1251.
const char kReminderUk[] =
    "\xCD\xE0\xE3\xE0\xE4\xF3\xE2\xE0\xED\xED\xFF \xEF\xF0\xEE \xE7\xF3\xF1\xF2\xF0\xB3\xF7 "
    "\xE2\xE8\xEF\xF3\xF1\xEA\xED\xE8\xEA\xB3\xE2 \xED\xE0\xF8\xEE\xBF \xF8\xEA\xEE\xEB\xE8 "
    "\xE2 \xF1\xF3\xE1\xEE\xF2\xF3";

// «Иван Петров» and «Встреча выпускников» in KOI8-R, in UTF-8 and in Windows-1251.
const char kIvanKoi[] = "\xE9\xD7\xC1\xCE \xF0\xC5\xD4\xD2\xCF\xD7";
const char kIvanUtf8[] =
    "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2";
const char kIvan1251[] = "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2";
const char kMeetingKoi[] =
    "\xF7\xD3\xD4\xD2\xC5\xDE\xC1 \xD7\xD9\xD0\xD5\xD3\xCB\xCE\xC9\xCB\xCF\xD7";
const char kMeetingUtf8[] =
    "\xD0\x92\xD1\x81\xD1\x82\xD1\x80\xD0\xB5\xD1\x87\xD0\xB0 \xD0\xB2\xD1\x8B\xD0\xBF\xD1\x83"
    "\xD1\x81\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xBA\xD0\xBE\xD0\xB2";
const char kMeeting1251[] =
    "\xC2\xF1\xF2\xF0\xE5\xF7\xE0 \xE2\xFB\xEF\xF3\xF1\xEA\xED\xE8\xEA\xEE\xE2";

std::string RawHead(const char* from, const char* subject, const char* contentType) {
    return std::string("From: ") + from + " <ivan@example.ru>\r\nSubject: " + subject + "\r\n" +
           contentType;
}

const char kMultipart[] = "Content-Type: multipart/mixed; boundary=\"b\"\r\n";

const Message kMessages[] = {
    {"raw KOI8-R headers of a multipart message, found by their letters",
     RawHead(kIvanKoi, kMeetingKoi, kMultipart), RawHead(kIvan1251, kMeeting1251, kMultipart),
     Extracted(kMeeting1251)},
    {"raw UTF-8 headers", RawHead(kIvanUtf8, kMeetingUtf8, kMultipart),
     RawHead(kIvan1251, kMeeting1251, kMultipart), Extracted(kMeeting1251)},
    {"a KOI8-R subject folded inside a word",
     "From: a@example.ru\r\n"
     "Subject: =?koi8-r?b?7sHQz83JzsHOycUgzyDX09TSxd7FINfZ0NXTy87Jy8/XIM7B28XKINvL?=\r\n"
     " =?koi8-r?b?z8zZINcg09XCws/U1Q==?=\r\n",
     std::string("From: a@example.ru\r\nSubject: ") + kReminder + "\r\n", kReminder},
    {"a UTF-8 subject over three lines",
     "From: a@example.ru\r\n"
     "Subject: =?utf-8?b?0J3QsNC/0L7QvNC40L3QsNC90LjQtSDQviDQstGB0YLRgNC10YfQtSA=?=\r\n"
     " =?utf-8?b?0LLRi9C/0YPRgdC60L3QuNC60L7QsiDQvdCw0YjQtdC5INGI0LrQvtC70Ysg0LIg?=\r\n"
     " =?utf-8?b?0YHRg9Cx0LHQvtGC0YM=?=\r\n",
     std::string("From: a@example.ru\r\nSubject: ") + kReminder + "\r\n", kReminder},
    {"a Ukrainian KOI8-U subject",
     "From: a@example.ua\r\n"
     "Subject: =?koi8-u?b?7sHHwcTV18HOztEg0NLPINrV09TSpt4g18nQ1dPLzsnLptcgzsHbz6cg?=\r\n"
     " =?koi8-u?b?28vPzMkg1yDT1cLP1NU=?=\r\n",
     std::string("From: a@example.ua\r\nSubject: ") + kReminderUk + "\r\n", kReminderUk},
    {"a plain KOI8-R subject, the charset on the Content-Type's second line",
     "From: a@example.ru\r\n"
     "Subject: \xF7\xD3\xD4\xD2\xC5\xDE\xC1\r\n"  // «Встреча» in KOI8-R
     "Content-Type: text/plain;\r\n"
     "\tcharset=\"koi8-r\"\r\n"
     "X-Note: =?UNKNOWN?B?98/Q0s/T?=\r\n",  // «Вопрос», read by the declared charset
     "From: a@example.ru\r\n"
     "Subject: \xC2\xF1\xF2\xF0\xE5\xF7\xE0\r\n"
     "Content-Type: text/plain;\r\n"
     "\tcharset=\"koi8-r\"\r\n"
     "X-Note: \xC2\xEE\xEF\xF0\xEE\xF1\r\n",
     Extracted("\xC2\xF1\xF2\xF0\xE5\xF7\xE0")},
};

}  // namespace

TEST(TodaysMail, ReadsAsTheSenderWroteIt) {
    Plugin p = StartPlugin("todays-mail", "");
    ASSERT_NE(p.dll, nullptr);
    for (const Message& m : kMessages) {
        SCOPED_TRACE(m.why);
        HostWindows windows = BuildHostWindows(0);
        SetWindowTextA(windows.edit, "old subject");
        std::string raw = m.head;
        HeaderFields headers{28, nullptr, nullptr, nullptr, nullptr, nullptr, raw.data()};
        const MessageFile in = WriteMessage("todays.msg", m.head + "\r\nbody\r\n");
        const HostTranslation t = RunTranslator(p, kIncomingTranslator, in, &headers);
        EXPECT_EQ(t.result, Ok);
        EXPECT_EQ(t.output, m.outHead + "\r\nbody\r\n");
        EXPECT_EQ(WindowText(windows.edit), m.box);
        EXPECT_EQ(HashFileBytes(in.path), in.hash);
        DestroyHostWindows(windows);
        DeleteFileA(in.path.c_str());
    }
    UnloadPlugin(p);
}
