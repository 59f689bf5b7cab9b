#include "core/content/list_mail.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(ListMail, RecognisesListAndBulkHeaders) {
    const struct {
        const char* name;
        std::map<std::string, std::string> headers;
        bool expected;
    } cases[] = {
        {"no headers", {}, false},
        {"list-unsubscribe", {{"List-Unsubscribe", "<mailto:leave@example.com>"}}, true},
        {"list-id in other letter case", {{"list-ID", "team.example.com"}}, true},
        {"list header with blank value", {{"List-Id", " \t "}}, false},
        {"list header with only no-break spaces", {{"List-Unsubscribe", "\u00A0\u2003"}}, false},
        {"precedence bulk, padded and capitalised", {{"Precedence", " Bulk "}}, true},
        {"precedence list, name in lower case", {{"precedence", "LIST"}}, true},
        {"precedence junk padded with a no-break space", {{"PRECEDENCE", "\u00A0junk\t"}}, true},
        {"precedence first-class", {{"Precedence", "first-class"}}, false},
        {"precedence with a further word", {{"Precedence", "bulk mail"}}, false},
        {"precedence empty", {{"Precedence", ""}}, false},
        {"a name that only contains list-id", {{"X-List-Id", "team"}}, false},
        {"ordinary headers around a list header",
         {{"From", "ann@example.com"}, {"List-Id", "<team.example.com>"}, {"Subject", "Hi"}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListMail::isListMail(c.headers), c.expected);
    }
}

}  // namespace
}  // namespace velmo
