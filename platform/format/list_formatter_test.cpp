#include "platform/format/list_formatter.hpp"

#include <gtest/gtest.h>

#include "platform/format/locale.hpp"

namespace velmo {
namespace {

TEST(ListFormatter, JoinsItemsWithTheLocalesAndList) {
    const auto english = ListFormatter::conjunction(*Locale::named("en_US"));
    const auto german = ListFormatter::conjunction(*Locale::named("de_DE"));
    const struct {
        const char* name;
        std::vector<std::string> items;
        const char* inEnglish;
        const char* inGerman;
    } cases[] = {
        {"none", {}, "", ""},
        {"one stays itself", {"Ada"}, "Ada", "Ada"},
        {"two", {"Ada", "Bo"}, "Ada and Bo", "Ada und Bo"},
        {"three with the serial comma in English", {"Ada", "Bo", "Cy"}, "Ada, Bo, and Cy", "Ada, Bo und Cy"},
        {"an empty item keeps its place", {"", "Bo", "Cy"}, ", Bo, and Cy", ", Bo und Cy"},
        {"non-ASCII items", {"Zoë", "Łukasz"}, "Zoë and Łukasz", "Zoë und Łukasz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(english.string(c.items), c.inEnglish);
        EXPECT_EQ(german.string(c.items), c.inGerman);
    }
}

}  // namespace
}  // namespace velmo
