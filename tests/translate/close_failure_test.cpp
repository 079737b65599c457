// The one failure of the file passes that no file can be made to show: closing the
// output fails although every write succeeded. This test binary's own fclose stands
// in for the C library's and fails the close of one chosen file, after closing it.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "tests/support/translate_files.h"

namespace {

std::string gFailClosing;  // canonical path whose close fails; empty: none

std::string PathOf(std::FILE* file) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(file));
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

extern "C" int fclose(std::FILE* file) {
    using Close = int (*)(std::FILE*);
    static const Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "fclose"));
    const bool fail = !gFailClosing.empty() && file != nullptr && PathOf(file) == gFailClosing;
    const int r = real(file);
    return fail ? EOF : r;
}

namespace {

class CloseFailureTest : public MessageFileTest {
protected:
    void TearDown() override {
        gFailClosing.clear();
        MessageFileTest::TearDown();
    }
};

TEST_F(CloseFailureTest, AFailedCloseOfTheOutputIsReportedForBothTranslators) {
    const struct {
        std::int32_t translator;
        std::int32_t context;
        ResultCode closed;  // the result when the close succeeds
    } rows[] = {{1, kContextIncoming, Ok}, {2, kContextOutgoing, Ok}};
    Input("Subject: =?koi8-r?B?8tXT?=\r\n\r\nbody");
    const std::string out = Path("out.msg");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.translator);
        gFailClosing.clear();
        const Translation fine = Translate(row.translator, row.context, input_, out);
        EXPECT_EQ(fine.result, row.closed);
        EXPECT_EQ(fine.message, nullptr);

        gFailClosing = std::filesystem::canonical(out).string();
        const Translation t = Translate(row.translator, row.context, input_, out);
        EXPECT_EQ(t.result, NotTranslated);
        EXPECT_STREQ(t.message, "Can't work with one or more intermediate files");
        EXPECT_EQ(t.contentType, nullptr) << "only result 0 makes the output valid";
        EXPECT_EQ(t.output, fine.output) << "every write went through";
    }
    ExpectInputUnchanged();
}

}  // namespace
