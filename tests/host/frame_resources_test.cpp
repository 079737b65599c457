// The resources inside Larkspindle.dll as the host and the plug-in's own code find
// them: the two icons, the settings dialog template and the version resource.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/host/plugin_fixture.h"

namespace {

// A view into the loaded DLL's memory, not a copy. It is valid only while the plug-in stays
// loaded, so it must not outlive the test body. A resource that was not found leaves it null with
// size 0.
struct Bytes {
    const unsigned char* data = nullptr;
    DWORD size = 0;
};

// Returns an empty Bytes when the id and type are not in the DLL, so callers assert on the size
// before they read through data. Nothing is freed afterwards, because the memory belongs to the
// module.
Bytes Resource(HMODULE dll, int id, LPCSTR type) {
    Bytes bytes;
    HRSRC found = FindResourceA(dll, MAKEINTRESOURCEA(id), type);
    if (found != nullptr) {
        bytes.data = static_cast<const unsigned char*>(LockResource(LoadResource(dll, found)));
        bytes.size = SizeofResource(dll, found);
    }
    return bytes;
}

template <typename T>
T Read(const unsigned char* at) {
    T value;
    // Resource fields may sit at addresses that are not aligned for T, so the bytes are copied out
    // rather than read through a cast pointer.
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A UTF-16 text of a resource as plain ASCII ('?' for anything else); advances `at`.
std::string ReadText(const unsigned char*& at) {
    std::string text;
    // The text has no length here; the zero WORD ends it. A character outside the 16-bit range is
    // stored as two units and so gives two '?'.
    for (WORD c; (c = Read<WORD>(at)) != 0; at += 2) {
        text += c < 0x80 ? static_cast<char>(c) : '?';
    }
    // The loop stops on the terminator without passing it. This step moves beyond it, so the
    // caller can go straight on to the next field.
    at += 2;
    return text;
}

const unsigned char* AlignDword(const unsigned char* base, const unsigned char* at) {
    // Rounds the offset from base, not the address, up to a multiple of 4: offset 38 gives 41 & ~3
    // = 40, and offset 40 stays 40.
    return base + ((at - base + 3) & ~3);
}

}  // namespace

using Resources = FreshPlugin;

TEST_F(Resources, TwoSixteenColourIconsOfOneSizeEach) {
    struct Case {
        int id;
        int size;
    } const cases[] = {{1, 16}, {2, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The icon group: a 6-byte header, then one 14-byte entry per image.
        const Bytes group = Resource(plugin.dll, c.id, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
        ASSERT_GE(group.size, 6u + 14u);
        ASSERT_EQ(Read<WORD>(group.data + 4), 1) << "one image";
        const unsigned char* entry = group.data + 6;
        EXPECT_EQ(entry[0], c.size);
        EXPECT_EQ(entry[1], c.size);
        EXPECT_EQ(entry[2], 16) << "colours";
        EXPECT_EQ(Read<WORD>(entry + 6), 4) << "bits per pixel";
        // Inside a DLL a group entry ends with the id of its RT_ICON resource, where an .ico file
        // would have an offset. That id leads to the image itself.
        const WORD imageId = Read<WORD>(entry + 12);

        const Bytes image = Resource(plugin.dll, imageId, MAKEINTRESOURCEA(3));  // RT_ICON
        ASSERT_GE(image.size, sizeof(BITMAPINFOHEADER));
        const auto header = Read<BITMAPINFOHEADER>(image.data);
        EXPECT_EQ(header.biWidth, c.size);
        // An icon's bitmap header counts both bitmaps in its height: the 16-pixel icon says 32,
        // which is 16 colour rows followed by 16 mask rows.
        EXPECT_EQ(header.biHeight, 2 * c.size) << "colour rows and mask rows";
        EXPECT_EQ(header.biBitCount, 4);
        // TRUE asks for an icon rather than a cursor, and 0x00030000 is the format version this
        // call expects. Windows parses the bits itself here, which goes further than the header
        // checks above.
        HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(image.data), image.size, TRUE,
                                              0x00030000, c.size, c.size, LR_DEFAULTCOLOR);
        EXPECT_NE(icon, nullptr) << "the image is a valid icon";
        DestroyIcon(icon);
    }
}

// The template has parts of varying length, so it can only be read front to back: each step moves
// `at` by exactly what it read, and a wrong step would shift every field after it.
TEST_F(Resources, SettingsDialogTemplate) {
    const Bytes dialog = Resource(plugin.dll, 3, MAKEINTRESOURCEA(5));  // RT_DIALOG
    ASSERT_GE(dialog.size, sizeof(DLGTEMPLATE));
    const unsigned char* at = dialog.data;
    // An extended template starts with version WORD 1 and signature WORD 0xFFFF, which read
    // together as one little-endian DWORD give 0xFFFF0001. Its layout differs, so the test must
    // stop here rather than misread the rest.
    ASSERT_NE(Read<DWORD>(at), 0xFFFF0001u) << "a plain dialog template";
    const auto frame = Read<DLGTEMPLATE>(at);
    EXPECT_EQ(frame.style, static_cast<DWORD>(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP |
                                              WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(frame.dwExtendedStyle, 0u);
    EXPECT_EQ(frame.cx, 180);
    EXPECT_EQ(frame.cy, 256);
    at += 18;  // style, extended style, item count, x, y, cx, cy
    // A zero WORD means the field is absent and takes only these 2 bytes. An ordinal or a name
    // would take more.
    EXPECT_EQ(Read<WORD>(at), 0) << "no menu";
    at += 2;
    EXPECT_EQ(Read<WORD>(at), 0) << "the standard dialog class";
    at += 2;
    EXPECT_EQ(ReadText(at), "Larkspindle");
    // The point size and the typeface name are present only because the style checked above has
    // DS_SETFONT.
    EXPECT_EQ(Read<WORD>(at), 8) << "point size";
    at += 2;
    EXPECT_EQ(ReadText(at), "MS Sans Serif");

    // Two-state automatic multi-line check boxes; ordinary push buttons with centred text
    // (no default button); every control but the group's frame a visible tab stop.
    constexpr DWORD kBox = WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE;
    constexpr DWORD kButton = WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER;
    // The rows stand in the order of the template, which is also the tab order, and are compared
    // by position. `kind` is the style without WS_CHILD and WS_VISIBLE, which the loop adds for
    // each control.
    struct Control {
        int id;
        const char* text;
        DWORD kind;
        short x, y, cx, cy;
    } const expected[] = {
        {101, "Active", kBox, 10, 5, 75, 20},
        {102, "Combine multi-line headers", kBox, 10, 29, 75, 20},
        {103, "Ignore charset", kBox, 10, 53, 75, 20},
        {104, "Translate Russian headers to CP1251", kBox, 10, 77, 75, 20},
        {106, "Copy subject to subject window", kBox, 10, 101, 75, 20},
        // Wider than the others so its label shows whole (it reaches under the buttons).
        {107, "Copy plain-text subject to subject window", kBox, 20, 125, 100, 20},
        // The later options, in a group below.
        {114, "Today's mail", BS_GROUPBOX, 5, 150, 170, 100},
        {108, "Translate UTF-8 mail", kBox, 10, 163, 160, 12},
        {109, "Translate text written without encoding", kBox, 10, 177, 160, 12},
        {110, "Repair wrong charset labels", kBox, 10, 191, 160, 12},
        {111, "Write other alphabets as close as they come", kBox, 10, 205, 160, 12},
        {112, "Translate message bodies", kBox, 10, 219, 160, 12},
        {113, "Label sent mail truthfully", kBox, 10, 233, 160, 12},
        {1, "OK", kButton, 115, 10, 50, 15},
        {2, "Cancel", kButton, 115, 40, 50, 15},
        {105, "About", kButton, 115, 70, 50, 15},
        {9, "Help", kButton, 115, 100, 50, 15},
    };
    // The loop takes its count from the table, not from the template, so a mismatch has to end the
    // test before items are read that are not there.
    ASSERT_EQ(frame.cdit, std::size(expected));
    for (const Control& c : expected) {
        SCOPED_TRACE(c.text);
        // Every item starts on a DWORD boundary counted from the template's start, while the texts
        // before it may end on an odd WORD.
        at = AlignDword(dialog.data, at);
        ASSERT_LE(at + sizeof(DLGITEMTEMPLATE), dialog.data + dialog.size);
        const auto item = Read<DLGITEMTEMPLATE>(at);
        at += 18;  // style, extended style, x, y, cx, cy, id
        EXPECT_EQ(item.id, c.id);
        EXPECT_EQ(item.x, c.x);
        EXPECT_EQ(item.y, c.y);
        EXPECT_EQ(item.cx, c.cx);
        EXPECT_EQ(item.cy, c.cy);
        EXPECT_EQ(item.style, WS_CHILD | WS_VISIBLE | c.kind);
        EXPECT_EQ(item.dwExtendedStyle, 0u);
        // The button class, by its ordinal or by its name.
        if (Read<WORD>(at) == 0xFFFF) {
            // 0xFFFF announces a predefined class by number, and 0x0080 is Button. Check boxes,
            // group boxes and push buttons all belong to it and differ only in their style. Marker
            // and number take 4 bytes together.
            EXPECT_EQ(Read<WORD>(at + 2), 0x0080);
            at += 4;
        } else {
            // Window class names ignore case, hence the comparison without it. ReadText also moves
            // `at` on to the control's text.
            EXPECT_EQ(lstrcmpiA(ReadText(at).c_str(), "Button"), 0);
        }
        EXPECT_EQ(ReadText(at), c.text);
        // The WORD is the size of the data after it and is read before `at` moves. With a size of
        // 0 the step is just the 2 bytes of the WORD.
        at += 2 + Read<WORD>(at);  // creation data
    }
}

namespace {

// One node of a version resource: a key, its value's bytes, its children.
struct VersionNode {
    std::string key;
    std::vector<unsigned char> value;
    std::vector<VersionNode> children;
};

// Reads the node at `at` (length, value length, type, key, value, children, each
// DWORD-aligned from the resource's start).
VersionNode ReadVersionNode(const unsigned char* base, const unsigned char* at) {
    // The length covers the whole node with its children, so `end` is what stops the search for
    // children.
    const unsigned char* end = at + Read<WORD>(at);
    const WORD valueLength = Read<WORD>(at + 2);
    const WORD type = Read<WORD>(at + 4);  // 1: text, counted in WCHARs
    const unsigned char* p = at + 6;
    VersionNode node;
    node.key = ReadText(p);
    // The padding depends on the key: "VS_VERSION_INFO" takes 32 bytes with its terminator, so
    // after the 6-byte header p is at offset 38 and the value starts at 40.
    p = AlignDword(base, p);
    // A text value of 16 WCHARs takes 32 bytes, while a binary value such as the fixed file
    // information is already counted in bytes.
    const std::size_t valueBytes = type == 1 ? 2u * valueLength : valueLength;
    node.value.assign(p, p + valueBytes);
    // A child needs at least its 6-byte header before `end`, so a node that ends with its value
    // gets no children. The step after each child aligns again, since padding between siblings
    // lies outside the child's own length.
    for (p = AlignDword(base, p + valueBytes); p + 6 <= end; p = AlignDword(base, p)) {
        node.children.push_back(ReadVersionNode(base, p));
        p += Read<WORD>(p);
    }
    return node;
}

// An empty value has no terminator to stop ReadText, so it is answered before anything is read.
std::string ValueText(const VersionNode& node) {
    const unsigned char* p = node.value.data();
    return node.value.empty() ? std::string() : ReadText(p);
}

}  // namespace

TEST_F(Resources, VersionResource) {
    const Bytes version = Resource(plugin.dll, 1, MAKEINTRESOURCEA(16));  // RT_VERSION
    ASSERT_GT(version.size, 0u);
    const VersionNode root = ReadVersionNode(version.data, version.data);
    EXPECT_EQ(root.key, "VS_VERSION_INFO");
    ASSERT_EQ(root.value.size(), sizeof(VS_FIXEDFILEINFO));
    const auto fixed = Read<VS_FIXEDFILEINFO>(root.value.data());
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // The high WORD is the major and the low WORD the minor number, so 0x00020003 is 2.3. The
    // texts FileVersion and ProductVersion are stored separately and checked further down; a new
    // version has to change both forms.
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00020003u) << "2.3";
    EXPECT_EQ(fixed.dwFileVersionLS, 0x00000000u) << ".0.0";
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00020003u);
    EXPECT_EQ(fixed.dwProductVersionLS, 0x00000000u);
    EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(fixed.dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));

    std::map<std::string, std::string> strings;
    std::vector<std::string> blocks;
    std::vector<unsigned char> translation;
    for (const VersionNode& child : root.children) {
        if (child.key == "StringFileInfo") {
            for (const VersionNode& table : child.children) {
                blocks.push_back(table.key);
                for (const VersionNode& entry : table.children) {
                    // The map sorts the names, so the list of keys compared below does not depend
                    // on their order in the resource.
                    strings[entry.key] = ValueText(entry);
                }
            }
        } else if (child.key == "VarFileInfo" && !child.children.empty()) {
            EXPECT_EQ(child.children[0].key, "Translation");
            translation = child.children[0].value;
        }
    }
    EXPECT_EQ(blocks, std::vector<std::string>{"040904B0"});
    // The same pair as the table's key 040904B0, language 0x0409 and code page 0x04B0, but as two
    // little-endian WORDs.
    EXPECT_EQ(translation, (std::vector<unsigned char>{0x09, 0x04, 0xB0, 0x04}));
    std::vector<std::string> keys;
    for (const auto& [key, value] : strings) {
        keys.push_back(key);
        EXPECT_FALSE(value.empty()) << key;
        EXPECT_EQ(value.find('\n'), std::string::npos) << key << " is one line";
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"CompanyName", "EMail", "FileDescription",
                                              "FileVersion", "InternalName", "LegalCopyright",
                                              "ProductName", "ProductVersion"}));
    EXPECT_EQ(strings["ProductName"], "Larkspindle");
    EXPECT_EQ(strings["InternalName"], "Larkspindle");
    EXPECT_EQ(strings["FileVersion"], "Version 2.03.00");
    EXPECT_EQ(strings["ProductVersion"], "Version 2.03.00");
}

TEST_F(Resources, TheVersionServicesReadTheStringTable) {
    // The About box reads the resource through these calls, from the DLL's own path.
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(plugin.dll, path, MAX_PATH), 0u);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));
    void* value = nullptr;
    UINT length = 0;
    // The query path names the table by its language and code page, so it fails if that key
    // changes. `value` points into `info`, which has to stay alive while it is used.
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\EMail", &value, &length));
    // The length counts the terminator, so 1 would mean an empty text.
    EXPECT_GT(length, 1u);
    ASSERT_TRUE(
        VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "Version 2.03.00");
}
