// The host's course through the frame exports: handshake, initialisation, translator
// registration and the can-translate answers.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/dialog_helpers.h"
#include "tests/host/plugin_fixture.h"

namespace {

// Switches on each option it lists, Active among them, so a NotTranslated answer in the
// missing-records test cannot be put down to a setting that is off.
const char* const kAllOn =
    "Active=1\r\nCombineMultiLines=1\r\nIgnoreCharSet=1\r\nTranslateHeaders=1\r\n"
    "CopyToSubjectWindow=1\r\nCopyPlainToSubjectWindow=1\r\nAppendPluginVersion=1\r\n";

}  // namespace

using Handshake = FreshPlugin;

TEST_F(Handshake, AnswersInterfaceVersionFourInSixteenBits) {
    // Starting out[0] at -1 means a call that writes nothing cannot pass for version 4. The second
    // element catches a write that is too wide: a 32-bit 4 would leave 0 in out[1] on
    // little-endian Windows, not 0x5A5A.
    std::int16_t out[2] = {-1, 0x5A5A};  // out[1] must stay untouched
    EXPECT_EQ(plugin.version(out), Ok);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 0x5A5A);
    EXPECT_EQ(plugin.version(nullptr), InvalidArgument);
}

// Both exports must take a null pointer as well as a real one. The zero left in the local
// afterwards shows that neither call wrote through its argument.
TEST_F(Handshake, FinishAndFreeDoNothingAndSucceed) {
    int anything = 0;
    EXPECT_EQ(plugin.free(nullptr), Ok);
    EXPECT_EQ(plugin.free(&anything), Ok);
    EXPECT_EQ(plugin.finish(nullptr), Ok);
    EXPECT_EQ(plugin.finish(&anything), Ok);
    EXPECT_EQ(anything, 0);
    // Finishing tears nothing down: the plug-in still answers.
    EXPECT_EQ(AskIncoming(), TranslateNow);
}

using Init = FreshPlugin;

TEST_F(Init, FillsTheDescriptor) {
    PluginDescriptor d;
    // The fill makes each field start non-zero, so the zeros expected for the two facility counts
    // must have been written by the call. A zeroed record would pass even if the plug-in skipped
    // them.
    std::memset(&d, 0xA5, sizeof d);
    const std::int32_t size = d.size;
    ASSERT_EQ(InitPlugin(plugin, dir, &d), Ok);
    EXPECT_EQ(d.size, size) << "the host's size field is not the plug-in's";
    EXPECT_EQ(d.translatorCount, 2);
    EXPECT_EQ(d.facilityCount3, 0);
    EXPECT_EQ(d.facilityCount4, 0);
    EXPECT_STREQ(d.description, "Larkspindle v2.03.00");
    EXPECT_EQ(d.pluginId, 3565);
    // The descriptor carries the address of a slot, and the slot carries the icon handle. Both
    // levels are asserted rather than expected because the next lines dereference them.
    ASSERT_NE(d.iconSlot, nullptr);
    ASSERT_NE(*d.iconSlot, nullptr);
    const SIZE icon = IconSize(static_cast<HICON>(*d.iconSlot));
    EXPECT_EQ(icon.cx, 32);
    EXPECT_EQ(icon.cy, 32);
}

// Keeps the pointers from the first initialisation and compares them, as addresses, with those of
// the second. The last check reads the text through the old pointer, so it must still be readable
// after another call.
TEST_F(Init, TextsAndSlotsStayValidAfterTheCall) {
    PluginDescriptor d{};
    ASSERT_EQ(InitPlugin(plugin, dir, &d), Ok);
    const char* text = d.description;
    void** slot = d.iconSlot;
    PluginDescriptor again{};
    ASSERT_EQ(InitPlugin(plugin, dir, &again), Ok);
    EXPECT_EQ(again.description, text) << "static texts, not per-call buffers";
    EXPECT_EQ(again.iconSlot, slot);
    EXPECT_STREQ(text, "Larkspindle v2.03.00");
}

TEST_F(Init, NullDescriptorIsRefusedBeforeAnythingIsLoaded) {
    // The default for Active is on, so a file that says off makes any loading visible: the
    // incoming answer would turn from TranslateNow into NotTranslated.
    ASSERT_TRUE(WriteSettingsFile(dir, "Active=0\r\n"));
    HostConfig config{sizeof(HostConfig), 0, dir.c_str()};
    EXPECT_EQ(plugin.init(nullptr, 0, &config, nullptr), InvalidArgument);
    EXPECT_EQ(AskIncoming(), TranslateNow) << "the options were loaded anyway";
}

// Initialises the same plug-in twice with the file rewritten in between, so the second answer also
// shows that a repeated call reads the file again instead of keeping the first result.
TEST_F(Init, LoadsTheOptionsFromTheConfigurationDirectory) {
    ASSERT_TRUE(WriteSettingsFile(dir, "Active=0\r\n"));
    ASSERT_EQ(InitPlugin(plugin, dir), Ok);
    EXPECT_EQ(AskIncoming(), NotTranslated);
    // «Active=7» counts as on.
    ASSERT_TRUE(WriteSettingsFile(dir, "Active=7\r\n"));
    ASSERT_EQ(InitPlugin(plugin, dir), Ok);
    EXPECT_EQ(AskIncoming(), TranslateNow);
}

TEST_F(Init, WithoutAFileTheDefaultsHold) {
    PluginDescriptor d{};
    ASSERT_EQ(InitPlugin(plugin, dir, &d), Ok);
    EXPECT_EQ(AskIncoming(), TranslateNow);
}

TEST_F(Init, WithoutAUsableDirectoryNoFileIsRead) {
    // After a first load with Active off, the file says on. An initialisation that
    // cannot derive the settings-file path must not read it again: Active stays off.
    const std::string tooLong(244, 'd');
    // The table keeps a bare pointer into tooLong, so that string has to outlive the loop over the
    // cases.
    struct Case {
        const char* name;
        bool nullConfig;
        const char* directory;
    } const cases[] = {
        {"null HostConfig", true, nullptr},
        {"null directory", false, nullptr},
        {"244-character directory", false, tooLong.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round first puts Active back to off and confirms it, then changes the file to on.
        // If the round before had wrongly read the file, its result would not leak into this one.
        ASSERT_TRUE(WriteSettingsFile(dir, "Active=0\r\n"));
        ASSERT_EQ(InitPlugin(plugin, dir), Ok);
        ASSERT_EQ(AskIncoming(), NotTranslated);
        ASSERT_TRUE(WriteSettingsFile(dir, "Active=1\r\n"));

        HostConfig config{sizeof(HostConfig), 0, c.directory};
        PluginDescriptor d{};
        // An unusable directory is not an error for the host: the call still returns Ok and fills
        // the descriptor, and the options simply stay as they were.
        EXPECT_EQ(plugin.init(nullptr, 0, c.nullConfig ? nullptr : &config, &d), Ok);
        EXPECT_EQ(d.translatorCount, 2);
        EXPECT_NE(d.iconSlot, nullptr);
        EXPECT_EQ(AskIncoming(), NotTranslated);
    }
}

TEST_F(Init, AMissingIconFailsBeforeTheOptionsAreLoaded) {
    ASSERT_TRUE(WriteSettingsFile(dir, "Active=0\r\n"));
    // Takes away one icon at a time, since the plug-in's own icon and the one shared by the
    // translators are separate and the lack of either must fail the call.
    for (WORD icon : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "without icon " << icon);
        const std::string file = "LarkspindleNoIcon" + std::to_string(icon) + ".dll";
        ASSERT_TRUE(CopyPluginWithResource(file.c_str(), RT_GROUP_ICON, icon, nullptr));
        // The copy has its own file name, so Windows loads it as a separate module with its own
        // globals. Its options therefore start at the defaults, whatever the fixture's plug-in has
        // loaded.
        Plugin copy = LoadPlugin(file.c_str());
        ASSERT_NE(copy.dll, nullptr);
        PluginDescriptor d{};
        EXPECT_EQ(InitPlugin(copy, dir, &d), Failed);
        EXPECT_EQ(d.iconSlot, nullptr);
        // The leading :: is needed: inside the fixture the member AskIncoming hides the free
        // function that takes a plug-in.
        EXPECT_EQ(::AskIncoming(copy), TranslateNow) << "the settings file was read";
        // Unloading has to come before the deletion, because Windows refuses to delete a DLL that
        // is still mapped.
        UnloadPlugin(copy);
        DeleteFileA(file.c_str());
    }
}

TEST_F(Init, ASecondInitialisationFallsBackToTheCurrentValues) {
    ASSERT_TRUE(WriteSettingsFile(dir, "Active=0\r\n"));
    ASSERT_EQ(InitPlugin(plugin, dir), Ok);
    // A second directory without a settings file leaves each key missing. Falling back to the
    // built-in defaults would turn Active on again and give TranslateNow.
    const std::string empty = MakeConfigDirectory("second-init-empty");
    ASSERT_EQ(InitPlugin(plugin, empty), Ok);
    EXPECT_EQ(AskIncoming(), NotTranslated) << "a missing key keeps the loaded value";
}

using TranslatorInfo = FreshPlugin;

TEST_F(TranslatorInfo, DescribesBothTranslators) {
    PluginDescriptor plug{};
    ASSERT_EQ(InitPlugin(plugin, dir, &plug), Ok);
    struct Case {
        std::int32_t id;
        std::int32_t flags;
    } const cases[] = {{1, 0x3004}, {2, 0x4E10}};
    void** slots[2] = {};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].id);
        TranslatorDescriptor t;
        std::memset(&t, 0xA5, sizeof t);
        const std::int32_t size = t.size;
        // The id is the input that selects the translator, so it is set after the fill, which
        // would otherwise overwrite it.
        t.id = cases[i].id;
        ASSERT_EQ(plugin.translatorInfo(nullptr, &t), Ok);
        EXPECT_EQ(t.size, size);
        EXPECT_EQ(t.id, cases[i].id);
        EXPECT_EQ(t.type, 16);
        EXPECT_EQ(t.flags, cases[i].flags);
        EXPECT_STREQ(t.description, "Larkspindle");
        ASSERT_NE(t.iconSlot, nullptr);
        EXPECT_NE(*t.iconSlot, nullptr);
        EXPECT_GT(IconSize(static_cast<HICON>(*t.iconSlot)).cx, 0);
        slots[i] = t.iconSlot;
    }
    // Compares slot addresses, not handles; the last check then compares the handles, to show that
    // the two slots also hold different icons.
    EXPECT_EQ(slots[0], slots[1]) << "both translators share icon slot 1";
    EXPECT_NE(slots[0], plug.iconSlot) << "the plug-in has a slot of its own";
    EXPECT_NE(*slots[0], *plug.iconSlot);
}

TEST_F(TranslatorInfo, RefusesUnknownIdsAndWritesNothing) {
    EXPECT_EQ(plugin.translatorInfo(nullptr, nullptr), InvalidArgument);
    // 0x10001 has 1 in its low 16 bits, so an id cut down to 16 bits would be taken for the
    // incoming translator.
    for (std::int32_t id : {0, 3, -1, 0x10001}) {
        SCOPED_TRACE(id);
        TranslatorDescriptor t;
        std::memset(&t, 0xA5, sizeof t);
        t.id = id;
        // The snapshot is taken after the id is set, so the comparison covers the whole record,
        // the id included.
        const TranslatorDescriptor before = t;
        EXPECT_EQ(plugin.translatorInfo(nullptr, &t), BadTranslator);
        EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);
    }
}

using CanTranslate = FreshPlugin;

TEST_F(CanTranslate, AnswersByTranslatorContextAndActive) {
    struct Case {
        std::int32_t id;
        // Contexts are matched by bit, not by equality. 0x0014 shares 0x0004 with 0x3004 and
        // 0x0010 with 0x4E10, so both translators accept it, while 0x0000 suits neither.
        std::int32_t flags;
        ResultCode activeOn;
        ResultCode activeOff;
    } const cases[] = {
        // The incoming translator works in its own context, only while Active is on.
        {kIncomingTranslator, kContextIncoming, TranslateNow, NotTranslated},
        {kIncomingTranslator, 0x3004, TranslateNow, NotTranslated},
        {kIncomingTranslator, 0x0014, TranslateNow, NotTranslated},
        {kIncomingTranslator, kContextOutgoing, NotTranslated, NotTranslated},
        {kIncomingTranslator, 0x0000, NotTranslated, NotTranslated},
        // The outgoing translator answers in its context whatever Active says.
        {kOutgoingTranslator, kContextOutgoing, TranslateNow, TranslateNow},
        {kOutgoingTranslator, 0x4E10, TranslateNow, TranslateNow},
        {kOutgoingTranslator, 0x0014, TranslateNow, TranslateNow},
        {kOutgoingTranslator, kContextIncoming, NotTranslated, NotTranslated},
        {kOutgoingTranslator, 0x0000, NotTranslated, NotTranslated},
        // Unknown translators, whatever the context.
        {0, kContextIncoming, BadTranslator, BadTranslator},
        {3, kContextOutgoing, BadTranslator, BadTranslator},
        {-1, 0x0014, BadTranslator, BadTranslator},
    };
    HeaderFields headers{};
    for (const char* active : {"Active=1\r\n", "Active=0\r\n"}) {
        ASSERT_TRUE(WriteSettingsFile(dir, active));
        ASSERT_EQ(InitPlugin(plugin, dir), Ok);
        // "Active=" is seven characters long, so index 7 is the digit.
        const bool on = active[7] == '1';
        for (const Case& c : cases) {
            // The answer does not depend on whether the host parsed the headers.
            for (HeaderFields* fields : {static_cast<HeaderFields*>(nullptr), &headers}) {
                SCOPED_TRACE(testing::Message()
                             << active << "translator " << c.id << " flags 0x" << std::hex
                             << c.flags << " headers " << (fields != nullptr));
                TranslatorRef ref{sizeof ref, c.id};
                MessageFileRecord input{};
                input.contextFlags = c.flags;
                input.headers = fields;
                // The status starts with stale values to show what the call touches: the message
                // must become null, while 11 and 22 must survive.
                StatusReport status{sizeof status, 11, "stale", 22};
                EXPECT_EQ(plugin.canTranslate(nullptr, &ref, &input, &status),
                          on ? c.activeOn : c.activeOff);
                EXPECT_EQ(status.message, nullptr);
                EXPECT_EQ(status.cleared2, 11);
                EXPECT_EQ(status.code, 22);
                // The status record is optional, and leaving it out must not change the answer.
                EXPECT_EQ(plugin.canTranslate(nullptr, &ref, &input, nullptr),
                          on ? c.activeOn : c.activeOff);
            }
        }
    }
}

TEST_F(CanTranslate, MissingRecordsAnswerNotTranslated) {
    ASSERT_TRUE(WriteSettingsFile(dir, kAllOn));
    ASSERT_EQ(InitPlugin(plugin, dir), Ok);
    TranslatorRef good{sizeof good, kIncomingTranslator};
    // With an input record, an unknown id such as 7 would give BadTranslator; paired with a null
    // input it tells which check runs first.
    TranslatorRef bad{sizeof bad, 7};
    MessageFileRecord input{};
    input.contextFlags = kContextIncoming;
    struct Case {
        const char* name;
        TranslatorRef* ref;
        MessageFileRecord* input;
    } const cases[] = {
        {"no translator", nullptr, &input},
        {"no input", &good, nullptr},
        {"neither", nullptr, nullptr},
        {"no input, unknown translator", &bad, nullptr},  // the null check comes first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusReport status{sizeof status, 0, "stale", 0};
        EXPECT_EQ(plugin.canTranslate(nullptr, c.ref, c.input, &status), NotTranslated);
        EXPECT_EQ(status.message, nullptr) << "the status is cleared before the checks";
        EXPECT_EQ(plugin.canTranslate(nullptr, c.ref, c.input, nullptr), NotTranslated);
    }
}

// Asks without any initialisation. Tests that take TranslateNow as proof that no settings were
// loaded depend on this default.
TEST_F(CanTranslate, BeforeInitialisationTheDefaultsAnswer) {
    EXPECT_EQ(AskIncoming(), TranslateNow);
}
