#include "platform/http/http_request.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmo {
namespace {

TEST(HttpRequest, ChecksMethodAndHeadersBeforeAnythingIsSent) {
    const struct {
        const char* name;
        std::string method;
        HttpHeader header;
        bool valid;
    } cases[] = {
        {"plain request", "PATCH", {"Authorization", "Bearer abc.def"}, true},
        {"empty value", "GET", {"X-Empty", ""}, true},
        {"value with CRLF", "GET", {"Authorization", "Bearer a\r\nX-Injected: 1"}, false},
        {"value with bare LF", "GET", {"Authorization", "Bearer a\nb"}, false},
        {"value with NUL", "GET", {"Authorization", std::string("Bearer a\0b", 10)}, false},
        {"name with colon", "GET", {"X-A:B", "1"}, false},
        {"name with space", "GET", {"X A", "1"}, false},
        {"empty name", "GET", {"", "1"}, false},
        {"method with space", "GET /x", {"Accept", "*/*"}, false},
        {"empty method", "", {"Accept", "*/*"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request{.method = c.method, .url = "https://example.com/", .headers = {c.header}};
        if (c.valid) {
            EXPECT_NO_THROW(request.check());
        } else {
            EXPECT_THROW(request.check(), std::invalid_argument);
        }
    }
}

TEST(HttpRequest, KeepsASecretOutOfItsRefusal) {
    HttpRequest request{.url = "https://example.com/", .headers = {{"Authorization", "Bearer s3cret\r\n"}}};
    try {
        request.check();
        FAIL() << "a header with a line break was accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos);
    }
}

TEST(HttpHeaders, FindsTheFirstValueWhateverTheCase) {
    const HttpHeaders headers{{"content-type", "text/plain"}, {"Retry-After", "7"}, {"RETRY-AFTER", "9"}};
    EXPECT_EQ(headerValue(headers, "Content-Type"), "text/plain");
    EXPECT_EQ(headerValue(headers, "retry-after"), "7");
    EXPECT_EQ(headerValue(headers, "Accept"), std::nullopt);
}

}  // namespace
}  // namespace velmo
