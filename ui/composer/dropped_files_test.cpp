/*
 * Runs DroppedFiles::collect over a table of URI lists and compares the whole resulting vector, so
 * a missing path, an extra one or a changed order fails alike.
 */
#include "ui/composer/dropped_files.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using Paths = std::vector<std::filesystem::path>;

// The order case feeds seven lines, one blank and the last without a line end, and expects the
// three local files among them. An empty expected list means the line was skipped, not that the
// call failed.
TEST(DroppedFiles, KeepsTheLocalFilesInTheirOrder) {
    const struct {
        const char* name;
        std::string_view uriList;
        Paths expected;
    } cases[] = {
        {"percent-decoded", "file:///tmp/a%20b\r\n", {"/tmp/a b"}},
        {"localhost, in any case", "file://localhost/tmp/x\r\nfile://LocalHost/tmp/y\r\n", {"/tmp/x", "/tmp/y"}},
        {"no authority at all", "file:/tmp/z", {"/tmp/z"}},
        {"another host", "file://otherhost/x\r\n", {}},
        {"another scheme", "https://x/y\r\n", {}},
        {"a relative path", "file:relative\r\n", {}},
        {"order kept around dropped lines",
         "file:///b\r\nhttps://x/y\r\n# a comment\r\nfile://otherhost/x\r\nfile:///a\r\n\r\nfile:///c",
         {"/b", "/a", "/c"}},
        {"bare line feeds", "file:///one\nfile:///two\n", {"/one", "/two"}},
        {"non-UTF-8 file names pass as their bytes", "file:///tmp/caf%E9", {std::string("/tmp/caf\xE9")}},
        {"a malformed escape", "file:///tmp/%G1\r\nfile:///tmp/50%", {}},
        {"a NUL would cut the path short", "file:///tmp/a%00b", {}},
        {"an empty list", "", {}},
    };
    for (const auto& c : cases) {
        // Names the table row in a failure message, as the rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DroppedFiles::collect(c.uriList), c.expected);
    }
}

}  // namespace
}  // namespace velmo
