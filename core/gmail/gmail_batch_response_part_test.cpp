#include "core/gmail/gmail_batch_response_part.hpp"

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/gmail/gmail_batch_request_part.hpp"
#include "core/gmail/gmail_error.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "tools/test-main/test_size.hpp"

namespace velmo {
namespace {

using Part = GmailBatchResponsePart;
using GmailBatchResponsePartParts = std::vector<GmailBatchResponsePart>;
using GmailBatchResponsePartHeaders = std::map<std::string, std::string>;

std::string gmailBatchResponsePartFixture(const std::string& name) {
    std::ifstream file(sourceTreePath("testdata/gmail/batch/" + name), std::ios::binary);
    EXPECT_TRUE(file) << "missing fixture " << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

Part gmailBatchResponsePartPart(std::optional<std::int64_t> index, int status, GmailBatchResponsePartHeaders headers, std::string body) {
    Part result;
    result.index = index;
    result.status = status;
    result.headers = std::move(headers);
    result.body = std::move(body);
    return result;
}

// The detail of the invalidResponse error `run` throws; "" when it throws nothing.
std::string gmailBatchResponsePartFailureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const GmailError& error) {
        EXPECT_EQ(error.which(), GmailError::Case::invalidResponse) << error.what();
        return error.detail();
    }
    return "";
}

TEST(GmailBatchResponsePart, ReadsTheBoundaryParameter) {
    const struct {
        const char* name;
        std::optional<std::string_view> contentType;
        std::optional<std::string> expected;
    } cases[] = {
        {"plain", "multipart/mixed; boundary=batch_abc", "batch_abc"},
        {"capital B, spaces around = and quotes", "multipart/mixed; Boundary = \"batch_abc\" ", "batch_abc"},
        {"after another parameter, no space", "multipart/mixed;charset=utf-8;BOUNDARY=batch_abc", "batch_abc"},
        {"the value keeps a further =", "multipart/mixed; boundary=batch_=AA5=", "batch_=AA5="},
        {"no header", std::nullopt, std::nullopt},
        {"media type alone", "multipart/mixed", std::nullopt},
        {"empty value", "multipart/mixed; boundary=", std::nullopt},
        {"empty quoted value", "multipart/mixed; boundary=\"\"", std::nullopt},
        {"only the first piece names it", "boundary=batch_abc", std::nullopt},
        {"another parameter only", "multipart/mixed; charset=utf-8", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Part::boundary(c.contentType), c.expected);
    }
}

// An answer with a preamble and an epilogue, parts out of order, a 204 without a body, header
// names in any case, a repeated header, a header line without a colon and a body holding
// blank lines of its own.
const std::string kAnswer =
    "This preamble is ignored.\r\n"
    "--batch_xyz\r\n"
    "Content-Type: application/http\r\n"
    "Content-ID: <response-item-1>\r\n"
    "\r\n"
    "HTTP/1.1 200 OK\r\n"
    "content-TYPE:  application/json; charset=UTF-8 \r\n"
    "Vary: Origin\r\n"
    "Vary: X-Origin\r\n"
    "a line without a colon\r\n"
    "\r\n"
    "{\"id\":\"t1\",\r\n\r\n\"historyId\":\"7\"}\r\n"
    "--batch_xyz\r\n"
    "Content-Type: application/http\r\n"
    "Content-ID: <response-item-0>\r\n"
    "\r\n"
    "HTTP/1.1 204 No Content\r\n"
    "\r\n"
    "\r\n"
    "--batch_xyz--\r\n"
    "The epilogue is ignored, even --batch_xyz in it.\r\n";

const GmailBatchResponsePartParts kAnswerParts = {
    gmailBatchResponsePartPart(1, 200, {{"content-type", "application/json; charset=UTF-8"}, {"vary", "X-Origin"}},
         "{\"id\":\"t1\",\r\n\r\n\"historyId\":\"7\"}"),
    gmailBatchResponsePartPart(0, 204, {}, ""),
};

TEST(GmailBatchResponsePart, CutsAnAnswerIntoItsParts) {
    EXPECT_EQ(Part::parse(kAnswer, "multipart/mixed; boundary=batch_xyz"), kAnswerParts);
}

TEST(GmailBatchResponsePart, ReadsAnswersWithBareLineFeeds) {
    GmailBatchResponsePartParts expected = kAnswerParts;
    expected[0].body = "{\"id\":\"t1\",\n\n\"historyId\":\"7\"}";
    EXPECT_EQ(Part::parse(withoutCarriageReturns(kAnswer), "multipart/mixed; boundary=batch_xyz"), expected);
}

TEST(GmailBatchResponsePart, ToleratesMissingClosingDelimiterAndEmptyParts) {
    const std::string answer =
        "--b\r\n"
        "\r\n"
        "--b\r\n"
        "Content-Type: application/http\r\n"
        "\r\n"
        "HTTP/1.1 404 Not Found\r\n"
        "\r\n"
        "{}\r\n"
        "--b\r\n\r\n\r\n"
        "--b\r\n"
        "Content-Type: application/http\r\n"
        "\r\n"
        "HTTP/1.1 200 OK\r\n"
        "\r\n"
        "{\"id\":\"m2\"}\r\n";
    const GmailBatchResponsePartParts parts = Part::parse(answer, "multipart/mixed; boundary=b");
    EXPECT_EQ(parts, (GmailBatchResponsePartParts{gmailBatchResponsePartPart(std::nullopt, 404, {}, "{}"), gmailBatchResponsePartPart(std::nullopt, 200, {}, "{\"id\":\"m2\"}")}));

    // The empty parts took no position: without Content-IDs the two answers are filed 0 and 1.
    const auto answers = Part::matchedToRequests(parts, 2);
    ASSERT_TRUE(answers[0] && answers[1]);
    EXPECT_EQ(answers[0]->status, 404);
    EXPECT_EQ(answers[1]->status, 200);

    EXPECT_EQ(Part::parse("preamble\r\n--b--\r\n", "multipart/mixed; boundary=b"), GmailBatchResponsePartParts{});
    EXPECT_EQ(Part::parse("--b\r\n\r\n--b", "multipart/mixed; boundary=b"), GmailBatchResponsePartParts{});
}

TEST(GmailBatchResponsePart, FindsALongBoundaryAfterMegabytesOfNearMisses) {
    // Every position of the preamble starts a match of all but the delimiter's last byte.
    const std::size_t length = bySize<std::size_t>(4'000'000, 100'000);
    const std::string boundary = std::string(length, '-') + "b";
    const std::string answer = std::string(length, '-') + "--" + boundary +
                               "\r\nContent-Type: application/http\r\n\r\nHTTP/1.1 200 OK\r\n\r\n{}\r\n--" +
                               boundary + "--";
    EXPECT_EQ(Part::parse(answer, "multipart/mixed; boundary=" + boundary), GmailBatchResponsePartParts{gmailBatchResponsePartPart(std::nullopt, 200, {}, "{}")});
}

TEST(GmailBatchResponsePart, FailsTheWholeAnswerOnTheFirstBadPart) {
    const std::string goodPart = "--b\r\nContent-ID: <response-item-0>\r\n\r\nHTTP/1.1 200 OK\r\n\r\n{}\r\n";
    const std::string kOwnHead = "Content-Type: application/http\r\n\r\n";
    const auto answerWith = [&goodPart](std::string_view badPart) {
        return goodPart + "--b\r\n" + std::string(badPart) + "\r\n--b--\r\n";
    };
    const struct {
        const char* name;
        std::string body;
        std::optional<std::string_view> contentType;
        std::string expected;
    } cases[] = {
        {"no Content-Type", answerWith(kOwnHead + "HTTP/1.1 200 OK"), std::nullopt, "batch boundary"},
        {"no boundary parameter", answerWith(kOwnHead + "HTTP/1.1 200 OK"), "multipart/mixed", "batch boundary"},
        {"the delimiter never occurs", "HTTP/1.1 200 OK\r\n\r\n{}", "multipart/mixed; boundary=b", "batch body"},
        {"another boundary", answerWith(kOwnHead + "HTTP/1.1 200 OK"), "multipart/mixed; boundary=c", "batch body"},
        {"own headers and nothing else", answerWith("Content-Type: application/http"),
         "multipart/mixed; boundary=b", "batch part"},
        {"a status line without own headers", answerWith("HTTP/1.1 200 OK"), "multipart/mixed; boundary=b",
         "batch part"},
        {"a blank line before the status line", answerWith(kOwnHead + "\r\n\r\nHTTP/1.1 200 OK"),
         "multipart/mixed; boundary=b", "batch part"},
        {"no code after the version", answerWith(kOwnHead + "HTTP/1.1 OK"), "multipart/mixed; boundary=b",
         "batch part status"},
        {"the version alone", answerWith(kOwnHead + "HTTP/1.1"), "multipart/mixed; boundary=b", "batch part status"},
        {"not HTTP", answerWith(kOwnHead + "HTTPS/1.1 200 OK"), "multipart/mixed; boundary=b", "batch part status"},
        {"lower-case version", answerWith(kOwnHead + "http/1.1 200 OK"), "multipart/mixed; boundary=b",
         "batch part status"},
        {"a code with letters", answerWith(kOwnHead + "HTTP/1.1 2OO OK"), "multipart/mixed; boundary=b",
         "batch part status"},
        {"a code past every status", answerWith(kOwnHead + "HTTP/1.1 99999999999 OK"),
         "multipart/mixed; boundary=b", "batch part status"},
        {"tab-separated", answerWith(kOwnHead + "HTTP/1.1\t200\tOK"), "multipart/mixed; boundary=b",
         "batch part status"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gmailBatchResponsePartFailureOf([&c] { (void)Part::parse(c.body, c.contentType); }), c.expected);
    }
}

TEST(GmailBatchResponsePart, ReadsStatusLinesWithOrWithoutAReason) {
    const struct {
        const char* line;
        int status;
    } cases[] = {
        {"HTTP/1.1 204", 204},
        {"HTTP/1.1   429   Too Many   Requests", 429},
        {"HTTP/2 500 Internal Server Error", 500},
        {"HTTP/1.1 404 Not Found\r\nContent-Type: application/json\r\n\r\n{}", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Part("Content-Type: application/http\r\n\r\n" + std::string(c.line)).status, c.status);
    }
}

TEST(GmailBatchResponsePart, ReadsTheNumberOfAContentID) {
    const struct {
        const char* contentID;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"<item-3>", 3},
        {"<response-item-3>", 3},
        {"response-item-3", 3},
        {"<response-item-0>", 0},
        {"<response-item-12:batch@example.com>", 12},
        {"<item-1 item-7>", 7},  // the last "item-" counts
        {"<item-7 item->", std::nullopt},
        {"<response-item1:12930812@barnyard.example.com>", std::nullopt},
        {"<response-ITEM-3>", std::nullopt},
        {"<item-\xD9\xA3>", std::nullopt},          // ARABIC-INDIC DIGIT THREE
        {"<item-3\xD9\xA3>", std::nullopt},         // belongs to the run, which then reads as no number
        {"<item-\xEF\xBC\x93>", std::nullopt},      // FULLWIDTH DIGIT THREE
        {"<item-3\xCC\x81>", std::nullopt},         // a 3 carrying a combining acute accent
        {"<item-99999999999999999999>", std::nullopt},
        {"<item-9223372036854775807>", 9223372036854775807},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentID);
        EXPECT_EQ(Part::itemIndex(c.contentID), c.expected);
    }
}

TEST(GmailBatchResponsePart, ReadsHeaderFields) {
    const std::string head =
        "HTTP/1.1 200 OK\r\n"
        "  ETag :  \"e1\"  \r\n"
        "X-Empty:\r\n"
        "Retry-After:\xC2\xA0" "30\xC2\xA0\r\n"  // no-break spaces are white space too
        "x-mixed: one\n"
        "X-MIXED: two\r"
        "Location: https://example.com/a:b\x0B"
        "no colon here\r\n"
        "X-Broken: \xFF\xFE\r\n";
    EXPECT_EQ(Part::headerFields(head, true), (GmailBatchResponsePartHeaders{{"etag", "\"e1\""},
                                                       {"x-empty", ""},
                                                       {"retry-after", "30"},
                                                       {"x-mixed", "two"},
                                                       {"location", "https://example.com/a:b"},
                                                       {"x-broken", "\xEF\xBF\xBD\xEF\xBF\xBD"}}));
    EXPECT_EQ(Part::headerFields("Content-ID: <item-0>\r\nContent-Type: application/http", false),
              (GmailBatchResponsePartHeaders{{"content-id", "<item-0>"}, {"content-type", "application/http"}}));
}

TEST(GmailBatchResponsePart, SplitsAtTheFirstBlankLine) {
    const struct {
        const char* name;
        std::string_view data, head, rest;
    } cases[] = {
        {"CR LF", "a: 1\r\n\r\nbody\r\n\r\nmore", "a: 1", "body\r\n\r\nmore"},
        {"LF", "a: 1\n\nbody", "a: 1", "body"},
        {"LF LF before CR LF CR LF", "a\n\nb\r\n\r\nc", "a", "b\r\n\r\nc"},
        {"CR LF CR LF before LF LF", "a\r\n\r\nb\n\nc", "a", "b\n\nc"},
        {"no blank line", "a: 1\r\nb: 2\r\n", "a: 1\r\nb: 2\r\n", ""},
        {"LF then CR LF is no blank line", "a\n\r\nb", "a\n\r\nb", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [head, rest] = Part::splitAtBlankLine(c.data);
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(rest, c.rest);
    }
    EXPECT_EQ(Part::trimmingLineBreaks("\r\n\n\rx\r\ny \n\r\n"), "x\r\ny ");
    EXPECT_EQ(Part::trimmingLineBreaks("\r\n\r\n"), "");
}

TEST(GmailBatchResponsePart, MatchesAnswersToRequestParts) {
    const auto statuses = [](const std::vector<std::optional<Part>>& answers) {
        std::vector<int> result;
        for (const auto& answer : answers) result.push_back(answer ? answer->status : 0);
        return result;
    };
    const struct {
        const char* name;
        GmailBatchResponsePartParts parts;
        std::size_t requestCount;
        std::vector<int> expected;  // status per request part, 0 for none
    } cases[] = {
        {"out of order, by Content-ID",
         {gmailBatchResponsePartPart(2, 202, {}, ""), gmailBatchResponsePartPart(0, 200, {}, ""), gmailBatchResponsePartPart(1, 201, {}, "")}, 3, {200, 201, 202}},
        {"one part without an id: all by position",
         {gmailBatchResponsePartPart(1, 201, {}, ""), gmailBatchResponsePartPart(std::nullopt, 200, {}, ""), gmailBatchResponsePartPart(0, 202, {}, "")}, 3, {201, 200, 202}},
        {"a duplicate id: the later part wins, the other request goes unanswered",
         {gmailBatchResponsePartPart(0, 200, {}, ""), gmailBatchResponsePartPart(0, 500, {}, "")}, 2, {500, 0}},
        {"an id past the request list is dropped", {gmailBatchResponsePartPart(0, 200, {}, ""), gmailBatchResponsePartPart(5, 205, {}, "")}, 2, {200, 0}},
        {"fewer answers than requests", {gmailBatchResponsePartPart(1, 201, {}, "")}, 3, {0, 201, 0}},
        {"no answers at all", {}, 2, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statuses(Part::matchedToRequests(c.parts, c.requestCount)), c.expected);
    }
}

// Google's documented example answer. Its Content-IDs carry no "item-N", so its parts are
// matched by position; the colon missing from one of its header lines is the guide's own.
TEST(GmailBatchResponsePart, ReadsGooglesExampleAnswer) {
    for (const bool bareLineFeeds : {false, true}) {
        SCOPED_TRACE(bareLineFeeds ? "LF only" : "CR LF");
        const std::string newline = bareLineFeeds ? "\n" : "\r\n";
        const std::string example = bareLineFeeds ? withoutCarriageReturns(gmailBatchResponsePartFixture("google-example-answer.http"))
                                                  : gmailBatchResponsePartFixture("google-example-answer.http");
        const auto [head, body] = Part::splitAtBlankLine(example);
        const GmailBatchResponsePartHeaders outer = Part::headerFields(head, true);
        ASSERT_EQ(outer.count("content-type"), 1u);

        const GmailBatchResponsePartParts parts = Part::parse(body, outer.at("content-type"));
        ASSERT_EQ(parts.size(), 3u);
        const auto answers = Part::matchedToRequests(parts, 3);
        ASSERT_TRUE(answers[0] && answers[1] && answers[2]);

        EXPECT_EQ(answers[0]->headers, (GmailBatchResponsePartHeaders{{"content-length", "response_part_1_content_length"},
                                                {"etag", "\"etag/pony\""}}));
        EXPECT_EQ(answers[1]->headers, (GmailBatchResponsePartHeaders{{"content-type", "application/json"},
                                                {"content-length", "response_part_2_content_length"},
                                                {"etag", "\"etag/sheep\""}}));
        EXPECT_EQ(answers[2]->headers, (GmailBatchResponsePartHeaders{{"etag", "\"etag/animals\""}}));
        EXPECT_EQ(answers[0]->status, 200);
        EXPECT_EQ(answers[1]->status, 200);
        EXPECT_EQ(answers[2]->status, 304);
        for (const auto& answer : answers) EXPECT_EQ(answer->index, std::nullopt);

        EXPECT_EQ(nlohmann::json::parse(answers[0]->body)["selfLink"], "/farm/v1/animals/pony");
        EXPECT_EQ(nlohmann::json::parse(answers[1]->body)["animalAge"], 5);
        EXPECT_TRUE(answers[1]->body.starts_with("{" + newline + "  \"kind\"")) << answers[1]->body;
        EXPECT_TRUE(answers[1]->body.ends_with("\"green\"" + newline + "}")) << answers[1]->body;
        EXPECT_EQ(answers[2]->body, "");
    }
}

// The Content-IDs our writer gives, answered the way Gmail answers them ("response-" before
// the request's id) and in another order, bring every answer back to its own request.
TEST(GmailBatchResponsePart, MatchesGooglesExampleAnswerToOurOwnRequest) {
    const std::vector<GmailBatchRequestPart> requests = {
        {GmailHTTPMethod::patch, "/farm/v1/animals/sheep", "{\"animalName\":\"sheep\"}"},
        {GmailHTTPMethod::get, "/farm/v1/animals", std::nullopt},
        {GmailHTTPMethod::get, "/farm/v1/animals/pony", std::nullopt},
    };
    const std::string request = GmailBatchRequestPart::multipartBody(requests, "batch_foobarbaz");
    std::vector<std::string> requestIDs;
    for (std::size_t at = request.find("--batch_foobarbaz\r\n"); at != std::string::npos;
         at = request.find("--batch_foobarbaz\r\n", at + 1)) {
        const auto [ownHead, rest] = Part::splitAtBlankLine(std::string_view(request).substr(at + 19));
        requestIDs.push_back(Part::headerFields(ownHead, false).at("content-id"));
    }
    ASSERT_EQ(requestIDs, (std::vector<std::string>{"<item-0>", "<item-1>", "<item-2>"}));

    // The documented answer is for pony, sheep and the list, in that order.
    std::string answer = gmailBatchResponsePartFixture("google-example-answer.http");
    const std::string documentedIDs[] = {"<response-item1:12930812@barnyard.example.com>",
                                         "<response-item2:12930812@barnyard.example.com>",
                                         "<response-item3:12930812@barnyard.example.com>"};
    const std::size_t ourRequest[] = {2, 0, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t at = answer.find(documentedIDs[i]);
        ASSERT_NE(at, std::string::npos);
        answer.replace(at, documentedIDs[i].size(), "<response-" + requestIDs[ourRequest[i]].substr(1));
    }
    const auto [head, body] = Part::splitAtBlankLine(answer);
    const auto answers = Part::matchedToRequests(
        Part::parse(body, Part::headerFields(head, true).at("content-type")), requests.size());
    ASSERT_TRUE(answers[0] && answers[1] && answers[2]);
    EXPECT_EQ(answers[0]->headers.at("etag"), "\"etag/sheep\"");
    EXPECT_EQ(answers[1]->headers.at("etag"), "\"etag/animals\"");
    EXPECT_EQ(answers[1]->status, 304);
    EXPECT_EQ(answers[2]->headers.at("etag"), "\"etag/pony\"");
    EXPECT_EQ(answers[2]->index, 2);
}

}  // namespace
}  // namespace velmo
