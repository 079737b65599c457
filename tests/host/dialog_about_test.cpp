// The About box: its text comes from the DLL's own version resource, read from the box
// the plug-in shows over the settings dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "resources/version.h"
#include "tests/support/dialog_helpers.h"

namespace {

// Presses About in the open dialog; the box it showed, if any, is in run.boxes.
DialogRun RunAbout(const Plugin& plugin, bool* boxShown = nullptr, HWND* dialogSeen = nullptr) {
    // The lambda copies the two pointers, not what they point to, so its writes reach the caller's
    // variables. Both may be null, as when a test needs only the recorded boxes.
    return RunSettingsDialog(plugin, [=](HWND dialog, DialogRun& run) {
        const bool shown = PressForMessageBox(dialog, IDC_ABOUT, run);
        if (boxShown != nullptr) {
            *boxShown = shown;
        }
        if (dialogSeen != nullptr) {
            *dialogSeen = dialog;
        }
        // The dialog is closed by Cancel.
        return IDCANCEL;
    });
}

TEST(AboutBox, ShowsTheProductsVersionInformation) {
    Plugin plugin = LoadPlugin();
    ASSERT_NE(plugin.dll, nullptr);
    bool shown = false;
    HWND dialog = nullptr;
    const DialogRun run = RunAbout(plugin, &shown, &dialog);
    // Unloading comes before the checks, so a failed one cannot leave the DLL loaded for the next
    // test.
    UnloadPlugin(plugin);

    EXPECT_EQ(run.result, Ok);
    EXPECT_TRUE(shown);
    ASSERT_EQ(run.boxes.size(), 1u);
    // The version text is joined in at compile time from the header, so a new version number there
    // changes this expectation too.
    EXPECT_EQ(run.boxes[0].text,
              "Larkspindle\n"
              "Russian header decoder for Eudora: KOI8-R, CP866 and ISO-8859-5 to Windows-1251\n"
              "Version " LSP_VERSION_TEXT
              "\n"
              "Copyright (C) 2026 the Larkspindle developers. Larkspindle project\n"
              "EMailware (larkspindle@users.noreply.invalid)");
    EXPECT_EQ(run.boxes[0].icon, LoadIconA(nullptr, IDI_INFORMATION));
    // The dialog has closed by now; its handle is only compared, not used.
    EXPECT_EQ(run.boxes[0].owner, dialog);
}

// A version resource as the resource compiler lays it out: nested nodes of
// {length, value length, type, UTF-16 key, value, children}, each on a 4-byte boundary.
void AppendUtf16(std::vector<char>& out, const std::string& text) {
    // Each byte gets a zero high byte, which is right for ASCII text only. "P" becomes 50 00 00
    // 00, the last two bytes being the terminator.
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    out.push_back('\0');
    out.push_back('\0');
}

// Pads relative to the start of this vector, so a node's inner alignment survives only if the node
// is itself placed at a multiple of four.
void Align(std::vector<char>& out) {
    while (out.size() % 4 != 0) {
        out.push_back('\0');
    }
}

// Writes the low byte first and keeps 16 bits; a node of 65536 bytes or more would get a wrong
// length. The bytes must already exist in the vector.
void PutWord(std::vector<char>& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Builds a node from its finished children, so the tree is made from the leaves up. For key
// "FileVersion" and value "V": 6 header bytes and 24 of key make 30, padding makes 32, and the
// value's 4 bytes give a length of 36.
std::vector<char> Node(const std::string& key, WORD type, const std::vector<char>& value,
                       std::size_t valueLength, const std::vector<std::vector<char>>& children) {
    std::vector<char> out(6, '\0');
    AppendUtf16(out, key);
    Align(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const std::vector<char>& child : children) {
        // Padding goes in before a child, not after it, so the child's own length leaves it out
        // while the parent's total counts it.
        Align(out);
        out.insert(out.end(), child.begin(), child.end());
    }
    // The total is known only now, so the header was reserved as six zero bytes and is filled in
    // last.
    PutWord(out, 0, out.size());
    PutWord(out, 2, valueLength);
    PutWord(out, 4, type);
    return out;
}

using Strings = std::vector<std::pair<std::string, std::string>>;

std::vector<char> VersionResource(const char* table, const Strings& strings) {
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    fixed.dwFileVersionMS = fixed.dwProductVersionMS = MAKELONG(3, 2);
    fixed.dwFileOS = VOS__WINDOWS32;
    fixed.dwFileType = VFT_DLL;
    const char* raw = reinterpret_cast<const char*>(&fixed);
    const std::vector<char> fixedBytes(raw, raw + sizeof fixed);

    std::vector<std::vector<char>> entries;
    for (const auto& [key, text] : strings) {
        std::vector<char> value;
        AppendUtf16(value, text);
        // A text value's length counts UTF-16 units with the terminator, half its bytes: "V" is 2
        // units in 4 bytes. Binary values are counted in bytes.
        entries.push_back(Node(key, 1, value, text.size() + 1, {}));
    }
    // The language is the low word and the code page the high one. This stays the same even when a
    // case names its string table differently.
    const DWORD translation = MAKELONG(0x0409, 0x04B0);
    const char* t = reinterpret_cast<const char*>(&translation);
    return Node(
        "VS_VERSION_INFO", 0, fixedBytes, sizeof fixed,
        {Node("StringFileInfo", 1, {}, 0, {Node(table, 1, {}, 0, entries)}),
         Node("VarFileInfo", 1, {}, 0,
              {Node("Translation", 0, std::vector<char>(t, t + sizeof translation), 4, {})})});
}

struct AboutCase {
    const char* why;
    const char* table;  // the string table's language and code page
    Strings strings;
    std::string text;
};

TEST(AboutBox, BuildsItsTextFromWhateverTheResourceHolds) {
    // EMail must stay last: a case below drops it by leaving off the final entry.
    const Strings full = {{"ProductName", "P"},    {"FileDescription", "D"}, {"FileVersion", "V"},
                          {"LegalCopyright", "C"}, {"CompanyName", "N"},     {"EMail", "E"}};
    // In the length cases, "P\n" and 1997 letters make 1999. With only a description, the
    // separators and "EMailware ()" take 17 characters, which leaves 1982 for the letters.
    const AboutCase cases[] = {
        {"every entry, in the box's own order", "040904B0", full, "P\nD\nV\nC N\nEMailware (E)"},
        {"no EMail still closes the brackets",
         "040904B0",
         {full.begin(), full.end() - 1},
         "P\nD\nV\nC N\nEMailware ()"},
        {"missing entries keep their separators",
         "040904B0",
         {{"FileVersion", "V"}, {"EMail", "E"}},
         "\n\nV\n \nEMailware (E)"},
        {"only the US English table is read", "041904E3", full, "\n\n\n \nEMailware ()"},
        {"the text stops at 1999 characters",
         "040904B0",
         {{"ProductName", "P"}, {"FileDescription", std::string(3000, 'd')}, {"EMail", "E"}},
         "P\n" + std::string(1997, 'd')},
        {"a text of exactly 1999 characters is whole",
         "040904B0",
         {{"FileDescription", std::string(1999 - 17, 'd')}},
         "\n" + std::string(1999 - 17, 'd') + "\n\n \nEMailware ()"},
    };
    for (const AboutCase& c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<char> resource = VersionResource(c.table, c.strings);
        ASSERT_TRUE(CopyPluginWithResource("LarkspindleAbout.dll", RT_VERSION, 1, &resource));
        Plugin plugin = LoadPlugin("LarkspindleAbout.dll");
        ASSERT_NE(plugin.dll, nullptr);
        const DialogRun run = RunAbout(plugin);
        UnloadPlugin(plugin);
        // The copy can be deleted only once it is unloaded, as Windows keeps a loaded DLL's file
        // locked.
        DeleteFileA("LarkspindleAbout.dll");

        EXPECT_EQ(run.result, Ok);
        // This must stop the test, since the next line reads the first box.
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].text, c.text);
    }
}

TEST(AboutBox, ShowsNothingWithoutAVersionResource) {
    // The null resource, where the other test passes bytes, asks for a copy with no version
    // resource.
    ASSERT_TRUE(CopyPluginWithResource("LarkspindleNoVersion.dll", RT_VERSION, 1, nullptr));
    Plugin plugin = LoadPlugin("LarkspindleNoVersion.dll");
    ASSERT_NE(plugin.dll, nullptr);
    // Both flags start at the value that fails the checks, so the test cannot pass if the callback
    // never runs.
    bool shown = true;
    bool dialogGoesOn = false;
    const DialogRun run = RunSettingsDialog(plugin, [&](HWND dialog, DialogRun& r) {
        shown = PressForMessageBox(dialog, IDC_ABOUT, r);
        // The dialog still answers after the failed About.
        ClickButton(dialog, IDC_COMBINE_MULTI_LINES);
        dialogGoesOn = Checked(dialog, IDC_COMBINE_MULTI_LINES);
        return IDCANCEL;
    });
    UnloadPlugin(plugin);
    DeleteFileA("LarkspindleNoVersion.dll");

    EXPECT_FALSE(shown);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_TRUE(dialogGoesOn);
    EXPECT_EQ(run.result, Ok);
}

}  // namespace
