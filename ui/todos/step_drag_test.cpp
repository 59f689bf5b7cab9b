/*
 * Checks that a dragged step's id comes back from the JSON written for it, and that other payloads
 * decode to nothing. One test compares the exact bytes of encode and then round-trips several ids;
 * the other runs a table of refused payloads through decode.
 */
#include "ui/todos/step_drag.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

TEST(StepDrag, EncodesTheIdAsItsOneMember) {
    EXPECT_EQ(StepDrag{"s-1"}.encode(), R"({"id":"s-1"})");
    // Quotes and non-ASCII ids survive the round trip.
    for (const std::string id : {"s-1", "a\"b\\c", "schritt-\u00fc", ""}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(StepDrag::decode(StepDrag{id}.encode()), StepDrag{id});
    }
}

TEST(StepDrag, DecodesNothingButAnObjectWithOneStringId) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a number id", R"({"id":5})"},
        {"a further member", R"({"id":"a","x":1})"},
        {"another key", R"({"ID":"a"})"},
        {"an array", "[]"},
        {"a bare string", R"("s-1")"},
        {"null", "null"},
        {"truncated", R"({"id":"s-)"},
        {"empty", ""},
        {"invalid UTF-8 in the id", "{\"id\":\"\xff\"}"},
        {"trailing bytes", R"({"id":"a"} x)"},
        {"a megabyte of brackets", std::string(1 << 20, '[')},
        {"brackets within the bound", std::string(StepDrag::kMaximumBytes, '[')},
        {"a valid drag past the bound", R"({"id":")" + std::string(StepDrag::kMaximumBytes, 'a') + R"("})"},
    };
    // The last case is refused for its length alone: 7 bytes before the id, 4096 of id and 2 after
    // it make 4105, over the limit of 4096.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StepDrag::decode(c.bytes), std::nullopt);
    }
    // White space around a valid object is JSON too.
    EXPECT_EQ(StepDrag::decode(" {\"id\" : \"s-2\"}\n"), StepDrag{"s-2"});
}

}  // namespace
}  // namespace velmo
