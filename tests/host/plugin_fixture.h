// A test fixture that loads Larkspindle.dll fresh (options at their defaults, both
// paths empty, icon slots empty) and unloads it afterwards, with its own empty
// configuration directory.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/support/harness.h"

// Translator 1 in its incoming context: answers 10 exactly when Active is on.
inline ResultCode AskIncoming(const Plugin& p) {
    TranslatorRef ref{sizeof(TranslatorRef), kIncomingTranslator};
    MessageFileRecord input{};
    input.contextFlags = kContextIncoming;
    return p.canTranslate(nullptr, &ref, &input, nullptr);
}

class FreshPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(PluginLoaded()) << "an earlier test left Larkspindle.dll loaded";
        plugin = LoadPlugin();
        ASSERT_NE(plugin.dll, nullptr);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string tag = test->name();
        for (char& c : tag) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '-';
            }
        }
        dir = MakeConfigDirectory(tag.c_str());
    }
    void TearDown() override {
        UnloadPlugin(plugin);
        EXPECT_FALSE(PluginLoaded());
    }

    ResultCode AskIncoming() const { return ::AskIncoming(plugin); }

    Plugin plugin;
    std::string dir;
};
