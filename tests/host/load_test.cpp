#include <windows.h>

#include <gtest/gtest.h>

TEST(Load, TheDllLoadsByItsName) {
    HMODULE dll = LoadLibraryA("Larkspindle.dll");
    ASSERT_NE(dll, nullptr);
    EXPECT_NE(GetProcAddress(dll, "ems_plugin_version"), nullptr);
    FreeLibrary(dll);
}
