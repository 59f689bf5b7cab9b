#include "ui/wording/count_phrase.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/format/locale.hpp"

namespace velmo {
namespace {

TEST(CountPhrase, OnlyExactlyOneIsSingularAndOnlyTheNumberFollowsTheLocale) {
    struct Case {
        const char* locale;
        std::int64_t count;
        const char* noun;
        std::string phrase;
    };
    // The locales alternate, so a formatter kept from the previous call must not leak into the next.
    const Case cases[] = {
        {"en_US", -1, "thread", "-1 threads"},
        {"en_US", 0, "thread", "0 threads"},
        {"en_US", 1, "thread", "1 thread"},
        {"en_US", 2, "thread", "2 threads"},
        {"en_US", 1234, "thread", "1,234 threads"},
        {"de_DE", 1234, "thread", "1.234 threads"},
        {"de_DE", 1, "thread", "1 thread"},
        {"de_DE", -1, "thread", "-1 threads"},
        {"en_US", 1234, "thread", "1,234 threads"},
        {"en_US", 3, "address", "3 addresss"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countPhrase(c.count, c.noun, *Locale::named(c.locale)), c.phrase) << c.locale << " " << c.count;
    }
}

}  // namespace
}  // namespace velmo
