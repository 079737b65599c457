// The settings dialog's labels against their controls: every text, measured in the font
// the dialog gives its controls, fits the room its control leaves for it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/dialog_helpers.h"

namespace {

struct Label {
    int id = 0;
    std::string text;
    std::string face;  // the font the control draws with
    RECT room{};       // where the control may draw its text
    RECT needed{};     // what the text takes there
};

bool Fits(const Label& label) {
    return label.needed.right <= label.room.right &&
           label.needed.bottom - label.needed.top <= label.room.bottom - label.room.top;
}

std::string Describe(const Label& l) {
    char text[256];
    std::snprintf(text, sizeof text, "%d «%s» in %s: needs %ld x %ld, room %ld x %ld", l.id,
                  l.text.c_str(), l.face.c_str(), l.needed.right - l.needed.left,
                  l.needed.bottom - l.needed.top, l.room.right - l.room.left,
                  l.room.bottom - l.room.top);
    return text;
}

// Measures a control's text as a button lays it out: a multi-line check box wraps it at
// spaces in its client rectangle less the check mark and the gap after it (Windows and
// Wine leave less than the average character taken here); a group's frame keeps its
// caption on one line over its top edge, 7 pixels in from either side (as Wine draws it);
// a push button keeps it on one line inside its edges.
Label Measure(HWND control) {
    Label label;
    label.id = GetDlgCtrlID(control);
    char text[256] = "";
    GetWindowTextA(control, text, sizeof text);
    label.text = text;
    GetClientRect(control, &label.room);
    HDC dc = GetDC(control);
    // The message returns the handle as an integer.
    auto* font = reinterpret_cast<HFONT>(  // NOLINT(performance-no-int-to-ptr)
        SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(dc, font);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
    label.face = face;
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    UINT flags = DT_CALCRECT | DT_LEFT;
    const auto style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    if ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
        label.room.left += GetSystemMetrics(SM_CXMENUCHECK) + metrics.tmAveCharWidth;
        flags |= DT_WORDBREAK;
    } else if ((style & BS_TYPEMASK) == BS_GROUPBOX) {
        InflateRect(&label.room, -7, 0);
        flags |= DT_SINGLELINE;
    } else {
        InflateRect(&label.room, -GetSystemMetrics(SM_CXEDGE) - 1,
                    -GetSystemMetrics(SM_CYEDGE) - 1);
        flags |= DT_SINGLELINE;
    }
    // DrawText grows the rectangle downwards, and to the right for a word that is wider.
    label.needed = label.room;
    label.needed.bottom = label.needed.top;
    DrawTextA(dc, text, -1, &label.needed, flags);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return label;
}

BOOL CALLBACK TakeControl(HWND control, LPARAM into) {
    auto& controls =
        *reinterpret_cast<std::vector<HWND>*>(into);  // NOLINT(performance-no-int-to-ptr)
    controls.push_back(control);
    return TRUE;
}

std::vector<Label> MeasureLabels(HWND dialog) {
    std::vector<HWND> controls;
    EnumChildWindows(dialog, TakeControl, reinterpret_cast<LPARAM>(&controls));
    std::vector<Label> labels;
    for (HWND control : controls) {
        if (GetWindowTextLengthA(control) > 0) {
            labels.push_back(Measure(control));
        }
    }
    return labels;
}

// Moves a control to this rectangle in dialog units.
void Place(HWND dialog, int id, RECT units) {
    MapDialogRect(dialog, &units);
    SetWindowPos(GetDlgItem(dialog, id), nullptr, units.left, units.top, units.right - units.left,
                 units.bottom - units.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Fonts-wine's MS Sans Serif, the bitmap font of Windows' dialogs with its metrics. The
// tests' Wine prefix has no font of that name and would stand another in for it; so it is
// added for this program alone, before any test runs: Wine keeps the font it first found for
// a name, so adding it later would not reach the dialog.
class DialogFont : public ::testing::Environment {
public:
    void SetUp() override { added = AddFontResourceExA(LSP_DIALOG_FONT_FILE, FR_PRIVATE, nullptr); }
    void TearDown() override {
        if (added != 0) {
            RemoveFontResourceExA(LSP_DIALOG_FONT_FILE, FR_PRIVATE, nullptr);
        }
    }
    static inline int added = 0;
};

[[maybe_unused]] const auto* const kDialogFont =
    ::testing::AddGlobalTestEnvironment(new DialogFont);

TEST(SettingsDialogLayout, EveryLabelShowsWholeInTheDialogsFont) {
    ASSERT_NE(DialogFont::added, 0) << LSP_DIALOG_FONT_FILE << " (fonts-wine) could not be added";
    Plugin plugin = LoadPlugin();
    ASSERT_NE(plugin.dll, nullptr);
    std::vector<Label> labels;
    Label former;
    RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
        labels = MeasureLabels(dialog);
        // The last box as it was, 80 x 20 units: its label wrapped into three lines.
        Place(dialog, IDC_COPY_PLAIN_TO_SUBJECT, {20, 125, 100, 145});
        former = Measure(GetDlgItem(dialog, IDC_COPY_PLAIN_TO_SUBJECT));
        return IDCANCEL;
    });
    UnloadPlugin(plugin);

    ASSERT_EQ(labels.size(), 17u) << "twelve check boxes, the group's caption and four buttons";
    for (const Label& l : labels) {
        SCOPED_TRACE(Describe(l));
        EXPECT_EQ(l.face, "MS Sans Serif");
        EXPECT_TRUE(Fits(l));
    }
    EXPECT_FALSE(Fits(former)) << "the measure sees the cut it was written for: "
                               << Describe(former);
}

// Where each control lies, in the dialog's client pixels.
struct Placed {
    int id;
    RECT rect;
    bool group;  // the frame of a group
};

TEST(SettingsDialogLayout, EveryControlLiesInsideTheDialogWithoutOverlapping) {
    Plugin plugin = LoadPlugin();
    ASSERT_NE(plugin.dll, nullptr);
    RECT client{};
    std::vector<Placed> placed;
    RunSettingsDialog(plugin, [&](HWND dialog, DialogRun&) {
        GetClientRect(dialog, &client);
        for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            Placed p{GetDlgCtrlID(c), {}, false};
            GetWindowRect(c, &p.rect);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&p.rect), 2);
            p.group =
                (static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE)) & BS_TYPEMASK) == BS_GROUPBOX;
            placed.push_back(p);
        }
        return IDCANCEL;
    });
    UnloadPlugin(plugin);

    ASSERT_EQ(placed.size(), 17u);
    const auto inside = [](const RECT& inner, const RECT& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    };
    const Placed* group = nullptr;
    for (const Placed& p : placed) {
        EXPECT_TRUE(inside(p.rect, client)) << p.id << " lies outside the dialog";
        if (p.group) {
            group = &p;
        }
    }
    ASSERT_NE(group, nullptr);
    for (const Placed& a : placed) {
        const bool later = a.id >= IDC_TRANSLATE_UTF8 && a.id <= IDC_LABEL_OUTGOING_TEXT;
        EXPECT_EQ(inside(a.rect, group->rect), later || a.group) << a.id << " and the group";
        for (const Placed& b : placed) {
            RECT both{};
            if (&a < &b && !a.group && !b.group) {
                EXPECT_FALSE(IntersectRect(&both, &a.rect, &b.rect))
                    << a.id << " overlaps " << b.id;
            }
        }
    }
}

}  // namespace
