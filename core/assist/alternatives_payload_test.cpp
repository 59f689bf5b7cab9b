/*
 * Fixes the exact bytes of the schema and the line between answers that decode and answers that do
 * not.
 */
#include "core/assist/alternatives_payload.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace velmo {
namespace {

TEST(AlternativesPayload, SchemaIsTheSameBytesOnEveryCall) {
    // Keys are in alphabetical order here, unlike in the code that builds the schema.
    const std::string expected =
        R"({"additionalProperties":false,"properties":{"alternatives":{"items":{"type":"string"},"type":"array"}},)"
        R"("required":["alternatives"],"type":"object"})";
    EXPECT_EQ(nlohmann::json(AlternativesPayload::schema()).dump(), expected);
    EXPECT_EQ(nlohmann::json(AlternativesPayload::schema()).dump(), expected);
    // Equal addresses show that the calls return one shared object and not equal copies.
    EXPECT_EQ(&AlternativesPayload::schema(), &AlternativesPayload::schema());
}

TEST(AlternativesPayload, DecodesAnObjectWithAnArrayOfStringsOnly) {
    EXPECT_EQ(AlternativesPayload::decode(R"({"alternatives":["Hi Ann,","Dear Ann,"],"note":1})"),
              (AlternativesPayload{{"Hi Ann,", "Dear Ann,"}}));
    // An empty array is a valid answer with no alternatives, distinct from an absent result, and
    // blanks around the document are allowed.
    EXPECT_EQ(AlternativesPayload::decode(R"( {"alternatives":[]} )"), AlternativesPayload{});
    // The last row is an answer that breaks off midway: its complete first string is not salvaged.
    const struct {
        const char* name;
        std::string_view text;
    } undecodable[] = {
        {"plain text", "Hi Ann,"},
        {"no alternatives", R"({"options":["a"]})"},
        {"null alternatives", R"({"alternatives":null})"},
        {"a string in place of the array", R"({"alternatives":"a"})"},
        {"a number among the strings", R"({"alternatives":["a",1]})"},
        {"a null among the strings", R"({"alternatives":["a",null]})"},
        {"an array at the top", R"([{"alternatives":["a"]}])"},
        {"a cut document", R"({"alternatives":["a")"},
    };
    for (const auto& c : undecodable) EXPECT_FALSE(AlternativesPayload::decode(c.text)) << c.name;
}

}  // namespace
}  // namespace velmo
