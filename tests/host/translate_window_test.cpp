// Translator 1 in the test host: the subject box at the end of the host's window path.
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/translate_host.h"

namespace {

constexpr char kMessage[] = "From: a\r\nSubject: =?koi8-r?B?8tXT?=\r\n\r\nbody\r\n";
// kMessage with its encoded word decoded and all other bytes kept; Translate expects this file
// whatever happens to the subject box.
constexpr char kDecodedFile[] = "From: a\r\nSubject: \xD0\xF3\xF1\r\n\r\nbody\r\n";
constexpr char kDecoded[] = "\xD0\xF3\xF1";  // «Рус» in Windows-1251

// Holds the plug-in, the windows and the message file, so that TearDown releases them even when an
// assertion ends the test early. Tests that rebuild windows in a loop destroy them there, and
// TearDown then makes the same call once more.
class SubjectBoxTest : public ::testing::Test {
protected:
    void Start(const std::string& ini) {
        plugin_ = StartPlugin("window", ini);
        ASSERT_NE(plugin_.dll, nullptr);
    }
    void TearDown() override {
        DestroyHostWindows(windows_);
        UnloadPlugin(plugin_);
        DeleteFileA(message_.path.c_str());
    }
    // Runs translator 1; the translation itself never depends on the window.
    void Translate(HeaderFields* headers, const char* expectedFile = kDecodedFile) {
        message_ = WriteMessage("window.msg", kMessage);
        const HostTranslation t = RunTranslator(plugin_, kIncomingTranslator, message_, headers);
        EXPECT_EQ(t.result, Ok);
        EXPECT_EQ(t.output, expectedFile);
        EXPECT_EQ(HashFileBytes(message_.path), message_.hash);
    }
    Plugin plugin_;
    HostWindows windows_{};
    MessageFile message_{};
};

TEST_F(SubjectBoxTest, TheDecodedSubjectReachesTheBox) {
    Start("");
    windows_ = BuildHostWindows(0);
    // The way to the subject box starts at the calling thread's active window, so the frame must
    // be active before the translator runs.
    ASSERT_EQ(GetActiveWindow(), windows_.frame);
    HeaderFields headers{28, nullptr, nullptr, "=?koi8-r?B?8tXT?=", nullptr, nullptr, nullptr};
    Translate(&headers);
    EXPECT_EQ(WindowText(windows_.edit), kDecoded);
}

TEST_F(SubjectBoxTest, TheSubjectFromTheRawHeaders) {
    Start("");
    windows_ = BuildHostWindows(0);
    // These words decode to other letters than the subject in kMessage: 8sXT gives D0 E5 F1, 8tXT
    // gives D0 F3 F1. The box therefore shows that its text came from the raw headers and not from
    // the file.
    char raw[] = "From: a\r\nSubject: =?koi8-r?B?8sXT?=\r\n =?koi8-r?B?8sXT?=\r\nTo: b\r\n";
    HeaderFields headers{28, nullptr, nullptr, nullptr, nullptr, nullptr, raw};
    Translate(&headers);
    EXPECT_EQ(WindowText(windows_.edit), "\xD0\xE5\xF1\xD0\xE5\xF1 ");  // adjacent words joined
}

TEST_F(SubjectBoxTest, EachMissingStepLeavesTheTranslationWorking) {
    Start("");
    HeaderFields headers{28, nullptr, nullptr, "=?koi8-r?B?8tXT?=", nullptr, nullptr, nullptr};
    {
        // A thread without windows has no active window, whatever other tests left.
        SCOPED_TRACE("no active window");
        message_ = WriteMessage("window.msg", kMessage);
        HWND active = nullptr;
        HostTranslation t{};
        std::thread caller([&] {
            active = GetActiveWindow();
            t = RunTranslator(plugin_, kIncomingTranslator, message_, &headers);
        });
        // The join comes before the checks because the thread writes both active and t.
        caller.join();
        EXPECT_EQ(active, nullptr);
        EXPECT_EQ(t.result, Ok);
        EXPECT_EQ(t.output, kDecodedFile);
    }
    // Each round leaves out another part of the window path; the missing active window was covered
    // above.
    for (int missing = 2; missing <= 6; ++missing) {
        SCOPED_TRACE(missing);
        windows_ = BuildHostWindows(missing);
        Translate(&headers);
        // The edit control itself can be the missing part; otherwise it must still show the text
        // it was built with.
        if (windows_.edit != nullptr) {
            EXPECT_EQ(WindowText(windows_.edit), "old subject");
        }
        DestroyHostWindows(windows_);
    }
}

TEST_F(SubjectBoxTest, CopyingSwitchedOffLeavesTheBoxAlone) {
    Start("CopyToSubjectWindow=0\r\n");
    windows_ = BuildHostWindows(0);
    HeaderFields headers{28, nullptr, nullptr, "=?koi8-r?B?8tXT?=", nullptr, nullptr, nullptr};
    // Translate still expects the decoded file, so the switch affects the box alone.
    Translate(&headers);
    EXPECT_EQ(WindowText(windows_.edit), "old subject");
}

TEST_F(SubjectBoxTest, APlainSubjectIsTranslatedByTheDeclaredCharset) {
    char raw[] = "From: a\r\nContent-Type: text/plain; charset=koi8-r\r\n";
    // The subject is plain KOI8-R bytes without an encoded word, and only the Content-Type in raw
    // names the charset: F2 D5 D3 becomes D0 F3 F1.
    HeaderFields headers{28, nullptr, nullptr, "\xF2\xD5\xD3", nullptr, nullptr, raw};
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain copying on" : "plain copying off");
        // The settings are given when the plug-in starts, so each round starts and unloads its
        // own.
        Start(plain ? "" : "CopyPlainToSubjectWindow=0\r\n");
        windows_ = BuildHostWindows(0);
        Translate(&headers);
        EXPECT_EQ(WindowText(windows_.edit), plain ? kDecoded : "old subject");
        DestroyHostWindows(windows_);
        UnloadPlugin(plugin_);
    }
}

TEST_F(SubjectBoxTest, AnEmptySubjectEmptiesTheBox) {
    Start("");
    windows_ = BuildHostWindows(0);
    HeaderFields headers{28, nullptr, nullptr, "", nullptr, nullptr, nullptr};
    Translate(&headers);
    // A new box shows "old subject", so this fails if nothing is written to it.
    EXPECT_EQ(WindowText(windows_.edit), "");
}

}  // namespace
