/*
 * Pins equality of JSON values across kinds and construction order, their encoded form, and the
 * sharing of one payload between copies.
 */
#include "core/assist/json_value.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmo {
namespace {

TEST(JSONValue, EqualsTheSameCaseWithEqualPayloads) {
    const auto a = JSONValue::object({{"b", JSONValue::boolean(true)}, {"a", JSONValue::string("x")}});
    auto members = JSONValue::Object{};
    members.emplace("a", JSONValue::string("x"));
    members.emplace("b", JSONValue::boolean(true));
    EXPECT_EQ(a, JSONValue::object(std::move(members)));
    // Similar values of different kinds stay unequal: the text "true" is not the boolean, nor an
    // empty array an empty object.
    EXPECT_NE(JSONValue::string("true"), JSONValue::boolean(true));
    EXPECT_NE(JSONValue::array({}), JSONValue::object({}));
    EXPECT_EQ(JSONValue(), JSONValue::object({}));
    EXPECT_NE(JSONValue::array({JSONValue::string("a")}), JSONValue::array({JSONValue::string("b")}));
}

TEST(JSONValue, EncodesAsThePlainJSONOfItsCase) {
    const auto value = JSONValue::object({
        {"list", JSONValue::array({JSONValue::string("a/b"), JSONValue::boolean(false), JSONValue::array({})})},
        {"empty", JSONValue::object({})},
    });
    // Keys come out sorted, so "empty" precedes "list" although it was given second.
    EXPECT_EQ(nlohmann::json(value).dump(), R"({"empty":{},"list":["a/b",false,[]]})");
    const auto copy = value;
    // Equal addresses show that the copy shares the payload; equal contents alone would not.
    EXPECT_EQ(&copy.value(), &value.value());
}

}  // namespace
}  // namespace velmo
