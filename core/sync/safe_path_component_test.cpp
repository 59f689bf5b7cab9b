/*
 * Runs a table of inputs through safePathComponent and compares each exact result, covering
 * replaced characters, the length cut, leading dots and bytes that are not UTF-8.
 */
#include "core/sync/safe_path_component.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

TEST(SafePathComponent, MakesOneHarmlessComponentOfAnyText) {
    // 130 characters, ten over the limit of 120, so the cut takes exactly the x's.
    const std::string longName = std::string(10, 'x') + std::string(120, 'y');
    // The row about the cut has 121 characters: the cut drops the "x", which leaves ".." in front,
    // and stripping those afterwards leaves the 118 z's.
    const struct {
        const char* name;
        std::string input, expected;
    } cases[] = {
        {"slash and space", "a/b c", "a_b_c"},
        {"leading dots", "..hidden", "hidden"},
        {"only dots", "...", "file"},
        {"parent folder", "..", "file"},
        {"empty", "", "file"},
        {"kept characters", "Report-2024_v1.pdf", "Report-2024_v1.pdf"},
        {"too long keeps the end", longName, std::string(120, 'y')},
        {"the cut bares no dots", "x.." + std::string(118, 'z'), std::string(118, 'z')},
        {"precomposed e acute is one scalar", "caf\xC3\xA9", "caf_"},
        {"decomposed e acute keeps the e", "cafe\xCC\x81", "cafe_"},
        {"a dot after a replaced scalar stays", "\xC3\xA9.txt", "_.txt"},
        {"bytes that are not UTF-8", "a\xFF" "b", "a_b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(safePathComponent(c.input), c.expected);
    }
}

}  // namespace
}  // namespace velmo
