#include "core/assist/assist_incomplete.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace velmo {
namespace {

TEST(AssistIncomplete, RoundTripsItsCaseNamesAndNothingElse) {
    for (const auto reason : allCases<AssistIncomplete>()) {
        EXPECT_EQ(fromRaw<AssistIncomplete>(rawValue(reason)), reason);
    }
    EXPECT_EQ(rawValue(AssistIncomplete::outputLimit), "outputLimit");
    EXPECT_EQ(rawValue(AssistIncomplete::contextWindow), "contextWindow");
    EXPECT_EQ(rawValue(AssistIncomplete::noSuggestion), "noSuggestion");
    for (const std::string_view other : {"", "outputlimit", "OutputLimit", "output_limit", "noSuggestion "}) {
        EXPECT_FALSE(fromRaw<AssistIncomplete>(other)) << other;
    }
}

}  // namespace
}  // namespace velmo
