// The code path each CPU gets from its feature bits (decode/cpu_paths.h).
#include <gtest/gtest.h>

#include "decode/cpu_paths.h"
#include "tests/support/code_paths.h"

TEST(CodePathChoice, EachCpuGetsThePathItsFeatureBitsAllow) {
    for (const CpuRow& row : kCpuRows) {
        SCOPED_TRACE(row.cpu);
        EXPECT_STREQ(cpu_paths::NameOf(cpu_paths::PathFor(row.bits)), cpu_paths::NameOf(row.path));
    }
}

TEST(CodePathChoice, ThisCpuGetsThePathOfWhatItReports) {
    EXPECT_EQ(cpu_paths::Supported(), cpu_paths::PathFor(cpu_paths::AskCpu()));
    EXPECT_EQ(cpu_paths::current, cpu_paths::Supported());
}
