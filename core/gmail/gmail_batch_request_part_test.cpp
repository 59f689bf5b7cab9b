#include "core/gmail/gmail_batch_request_part.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process/python_tool.hpp"
#include <nlohmann/json.hpp>

#include "core/gmail/gmail_batch_response_part.hpp"
#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

using nlohmann::json;
using GmailBatchRequestPartParts = std::vector<GmailBatchRequestPart>;
using GmailBatchRequestPartMethod = GmailHTTPMethod;

std::string gmailBatchRequestPartFixture(const std::string& name) {
    std::ifstream file(sourceTreePath("testdata/gmail/batch/" + name), std::ios::binary);
    EXPECT_TRUE(file) << "missing fixture " << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(GmailBatchRequestPart, WritesEachPartByteForByte) {
    const struct {
        const char* name;
        GmailBatchRequestPartParts parts;
        std::string expected;
    } cases[] = {
        {"a GET without body and a POST with a 12-byte body",
         {{GmailBatchRequestPartMethod::get, "/gmail/v1/users/me/threads/t1?format=minimal", std::nullopt},
          {GmailBatchRequestPartMethod::post, "/gmail/v1/users/me/threads/t2/modify", R"({"a":"bcde"})"}},
         "--B\r\n"
         "Content-Type: application/http\r\n"
         "Content-ID: <item-0>\r\n"
         "\r\n"
         "GET /gmail/v1/users/me/threads/t1?format=minimal HTTP/1.1\r\n"
         "\r\n"
         "--B\r\n"
         "Content-Type: application/http\r\n"
         "Content-ID: <item-1>\r\n"
         "\r\n"
         "POST /gmail/v1/users/me/threads/t2/modify HTTP/1.1\r\n"
         "Content-Type: application/json\r\n"
         "Content-Length: 12\r\n"
         "\r\n"
         "{\"a\":\"bcde\"}\r\n"
         "--B--\r\n"},
        {"a POST without body states a length of 0",
         {{GmailBatchRequestPartMethod::post, "/gmail/v1/users/me/threads/t1/trash", std::nullopt}},
         "--B\r\n"
         "Content-Type: application/http\r\n"
         "Content-ID: <item-0>\r\n"
         "\r\n"
         "POST /gmail/v1/users/me/threads/t1/trash HTTP/1.1\r\n"
         "Content-Length: 0\r\n"
         "\r\n"
         "--B--\r\n"},
        {"a DELETE without body states no length",
         {{GmailBatchRequestPartMethod::delete_, "/gmail/v1/users/me/labels/L1", std::nullopt}},
         "--B\r\n"
         "Content-Type: application/http\r\n"
         "Content-ID: <item-0>\r\n"
         "\r\n"
         "DELETE /gmail/v1/users/me/labels/L1 HTTP/1.1\r\n"
         "\r\n"
         "--B--\r\n"},
        {"a PATCH counts its body in bytes, not characters",
         {{GmailBatchRequestPartMethod::patch, "/gmail/v1/users/me/labels/L1", "{\"name\":\"Caf\xC3\xA9\"}"}},
         "--B\r\n"
         "Content-Type: application/http\r\n"
         "Content-ID: <item-0>\r\n"
         "\r\n"
         "PATCH /gmail/v1/users/me/labels/L1 HTTP/1.1\r\n"
         "Content-Type: application/json\r\n"
         "Content-Length: 16\r\n"
         "\r\n"
         "{\"name\":\"Caf\xC3\xA9\"}\r\n"
         "--B--\r\n"},
        {"no parts leaves only the closing delimiter", {}, "--B--\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GmailBatchRequestPart::multipartBody(c.parts, "B"), c.expected);
    }
}

TEST(GmailBatchRequestPart, TakesMethodTargetAndBodyFromACall) {
    const auto fetch = GmailCalls::thread("t/1", GmailThreadFormat::metadata, {"From", "Subject"});
    const GmailBatchRequestPart fetchPart(fetch);
    EXPECT_EQ(fetchPart, GmailBatchRequestPart(GmailBatchRequestPartMethod::get, fetch.target(), std::nullopt));
    EXPECT_NE(fetchPart.target.find("?format=metadata&metadataHeaders=From&metadataHeaders=Subject&fields="),
              std::string::npos)
        << fetchPart.target;

    const auto modify = GmailCalls::modifyThread("t1", {"STARRED"}, {"UNREAD"});
    const GmailBatchRequestPart modifyPart(modify);
    EXPECT_EQ(modifyPart, GmailBatchRequestPart(GmailBatchRequestPartMethod::post, modify.target(), modify.body));
    ASSERT_TRUE(modifyPart.body.has_value());
}

TEST(GmailBatchRequestPart, DrawsAFreshUpperCaseUUIDBoundary) {
    const std::regex shape("batch_[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    const std::string first = GmailBatchRequestPart::makeBoundary();
    const std::string second = GmailBatchRequestPart::makeBoundary();
    EXPECT_TRUE(std::regex_match(first, shape)) << first;
    EXPECT_TRUE(std::regex_match(second, shape)) << second;
    EXPECT_NE(first, second);
}

// Reads a batch body with Python's email package through tools/parse_batch.py. Without python3
// the test is marked skipped and `parsed` stays empty.
void gmailBatchRequestPartParseWithPython(const std::string& body, const std::string& contentType, std::optional<json>& parsed) {
    const auto result = runPythonTool(sourceTreePath("tools/parse_batch.py"), {contentType}, body);
    if (!result) GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(result->exitStatus, 0) << result->output;
    parsed = json::parse(result->output);
}

// A header's value in the [name, value] pairs the script prints, or null.
json partHeaderValue(const json& part, const std::string& name) {
    for (const auto& field : part["headers"]) {
        if (field[0] == name) return field[1];
    }
    return nullptr;
}

TEST(GmailBatchRequestPart, BodyReadsBackThroughAnotherMultipartParser) {
    const std::string boundary = GmailBatchRequestPart::makeBoundary();
    const GmailBatchRequestPartParts parts = {
        {GmailBatchRequestPartMethod::get, "/gmail/v1/users/me/messages/m1?format=raw&fields=id%2Craw", std::nullopt},
        {GmailBatchRequestPartMethod::post, "/gmail/v1/users/me/threads/t1/modify", "{\"addLabelIds\":[\"Caf\xC3\xA9 \xE2\x9C\x93\"]}"},
        {GmailBatchRequestPartMethod::post, "/gmail/v1/users/me/threads/t2/trash", std::nullopt},
        {GmailBatchRequestPartMethod::delete_, "/gmail/v1/users/me/labels/L9", std::nullopt},
        {GmailBatchRequestPartMethod::patch, "/gmail/v1/users/me/labels/L8", "{\n\"name\": \"two\r\nlines\"\n}"},
    };
    std::optional<json> parsed;
    gmailBatchRequestPartParseWithPython(GmailBatchRequestPart::multipartBody(parts, boundary), "multipart/mixed; boundary=" + boundary,
                    parsed);
    if (!parsed) return;
    const json& got = *parsed;
    SCOPED_TRACE(got.dump());
    EXPECT_EQ(got["defects"], json::array());
    EXPECT_EQ(got["boundary"], boundary);
    EXPECT_EQ(got["preamble"], nullptr);
    ASSERT_EQ(got["parts"].size(), parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        SCOPED_TRACE(p);
        const json& part = got["parts"][p];
        EXPECT_EQ(part["content_type"], "application/http");
        EXPECT_EQ(part["content_id"], "<item-" + std::to_string(p) + ">");
        EXPECT_EQ(part["start_line"], std::string(rawValue(parts[p].method)) + " " + parts[p].target + " HTTP/1.1");
        EXPECT_EQ(part["body"], parts[p].body.value_or(""));
        if (parts[p].body) {
            EXPECT_EQ(partHeaderValue(part, "Content-Type"), "application/json");
            EXPECT_EQ(partHeaderValue(part, "Content-Length"), std::to_string(part["body_length"].get<std::size_t>()));
        } else if (parts[p].method == GmailBatchRequestPartMethod::post) {
            EXPECT_EQ(part["headers"], json::parse(R"([["Content-Length", "0"]])"));
        } else {
            EXPECT_EQ(part["headers"], json::array());
        }
    }
}

// Google's documented example request, read by the same parser, gives calls that our writer
// writes back with the same targets and bodies. Its PUT becomes a PATCH: Gmail calls use no PUT.
TEST(GmailBatchRequestPart, RewritesGooglesExampleRequestWithTheSameTargetsAndBodies) {
    const std::string example = gmailBatchRequestPartFixture("google-example-request.http");
    const auto [head, body] = GmailBatchResponsePart::splitAtBlankLine(example);
    const auto outer = GmailBatchResponsePart::headerFields(head, true);
    ASSERT_EQ(outer.at("content-type"), "multipart/mixed; boundary=batch_foobarbaz");

    std::optional<json> documented;
    gmailBatchRequestPartParseWithPython(std::string(body), outer.at("content-type"), documented);
    if (!documented) return;
    SCOPED_TRACE(documented->dump());
    EXPECT_EQ((*documented)["defects"], json::array());
    const json& calls = (*documented)["parts"];
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["start_line"], "GET /farm/v1/animals/pony");
    EXPECT_EQ(calls[1]["start_line"], "PUT /farm/v1/animals/sheep");
    EXPECT_EQ(calls[2]["start_line"], "GET /farm/v1/animals");

    GmailBatchRequestPartParts parts;
    for (const json& call : calls) {
        const std::string line = call["start_line"];
        const std::string target = line.substr(line.find(' ') + 1);
        const std::string callBody = call["body"];
        parts.emplace_back(callBody.empty() ? GmailBatchRequestPartMethod::get : GmailBatchRequestPartMethod::patch, target,
                           callBody.empty() ? std::nullopt : std::optional<std::string>(callBody));
    }
    std::optional<json> rewritten;
    gmailBatchRequestPartParseWithPython(GmailBatchRequestPart::multipartBody(parts, "batch_foobarbaz"),
                    "multipart/mixed; boundary=batch_foobarbaz", rewritten);
    if (!rewritten) return;
    SCOPED_TRACE(rewritten->dump());
    EXPECT_EQ((*rewritten)["defects"], json::array());
    ASSERT_EQ((*rewritten)["parts"].size(), calls.size());
    for (std::size_t p = 0; p < calls.size(); ++p) {
        SCOPED_TRACE(p);
        const json& ours = (*rewritten)["parts"][p];
        const std::string documentedLine = calls[p]["start_line"];
        const std::string ourLine = ours["start_line"];
        EXPECT_EQ(ours["content_type"], calls[p]["content_type"]);
        EXPECT_EQ(ourLine.substr(ourLine.find(' ')), documentedLine.substr(documentedLine.find(' ')) + " HTTP/1.1");
        EXPECT_EQ(ours["body"], calls[p]["body"]);
        EXPECT_EQ(partHeaderValue(ours, "Content-Type"), partHeaderValue(calls[p], "Content-Type"));
    }
}

}  // namespace
}  // namespace velmo
