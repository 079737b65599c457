/*
 * Loads Larkspindle.dll by its name and looks up its exports by their plain names, first with the
 * Windows calls directly and then through LoadPlugin, whose function pointers must all be set.
 */
#include <windows.h>

#include <gtest/gtest.h>

TEST(Load, TheDllLoadsByItsName) {
    HMODULE dll = LoadLibraryA("Larkspindle.dll");
    ASSERT_NE(dll, nullptr);
    EXPECT_NE(GetProcAddress(dll, "ems_plugin_version"), nullptr);
    FreeLibrary(dll);
}

#include "tests/support/harness.h"

TEST(Load, EveryExportResolvesByItsPlainName) {
    Plugin p = LoadPlugin();
    // Without the DLL every pointer stays null, so the test stops here.
    ASSERT_NE(p.dll, nullptr);
    EXPECT_NE(p.version, nullptr);
    EXPECT_NE(p.init, nullptr);
    EXPECT_NE(p.finish, nullptr);
    EXPECT_NE(p.free, nullptr);
    EXPECT_NE(p.translatorInfo, nullptr);
    EXPECT_NE(p.canTranslate, nullptr);
    EXPECT_NE(p.translateFile, nullptr);
    EXPECT_NE(p.config, nullptr);
    EXPECT_NE(p.queuedProperties, nullptr);
    UnloadPlugin(p);
}
