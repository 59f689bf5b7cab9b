/*
 * Pins down how Gmail answers decode, from inline JSON and from fixture files under
 * testdata/gmail. Tables pair a piece of JSON with the value or the failure it must give;
 * gmailWireFailureOf turns a thrown error into a value, and expectFailure compares its kind and
 * path. The inline tests cover integer forms and ranges, required and optional keys, and the exact
 * path of an error. The fixture tests send whole answers through the same decodeGmailRecord and
 * check selected fields.
 */
#include "core/gmail/gmail_wire.hpp"

#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tools/source-tree/source_tree.hpp"

namespace velmo {
namespace {

using Kind = GmailDecodingError::Kind;
using GmailWireStrings = std::vector<std::string>;
using nlohmann::json;

// Binary mode hands over the bytes as stored, line endings included. EXPECT_TRUE does not stop the
// function: for a missing file it reports the name and returns empty text, which the decoder then
// refuses as invalid JSON.
std::string gmailWireFixture(const std::string& name) {
    std::ifstream file(sourceTreePath("testdata/gmail/" + name), std::ios::binary);
    EXPECT_TRUE(file) << "missing fixture " << name;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The failure that decoding `body` as Record throws, or nothing when it decodes.
template <class Record>
std::optional<GmailDecodingError> gmailWireFailureOf(std::string_view body) {
    // Catches GmailDecodingError alone. Any other exception, such as one of nlohmann's own,
    // escapes and fails the test, so the tests also show that parser errors are translated.
    try {
        (void)decodeGmailRecord<Record>(body);
    } catch (const GmailDecodingError& error) {
        return error;
    }
    return std::nullopt;
}

// ASSERT_TRUE leaves this helper when nothing was thrown, so the lines after it can use the value.
// It does not end the calling test, which goes on with its next check.
void expectFailure(const std::optional<GmailDecodingError>& failure, Kind kind, std::string_view path) {
    ASSERT_TRUE(failure.has_value()) << "decoded, but should have failed";
    EXPECT_EQ(failure->kind(), kind) << failure->what();
    EXPECT_EQ(failure->codingPath(), path);
}

constexpr std::int64_t kGmailWireMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(GmailWire, ReadsInt64FromDecimalTextOrANumber) {
    // When `failure` is empty, `value` is what must come out, and an empty `value` means that the
    // field is absent. When `failure` is set, `value` plays no part. A raw literal with inner
    // quotes is JSON text, a plain one such as "42.5" is a JSON number, so the same digits appear
    // in both forms.
    const struct {
        const char* name;
        const char* json;  // the value of the key; nullptr leaves the key out
        std::optional<std::int64_t> value;
        std::optional<Kind> failure;
    } cases[] = {
        {"thirteen digits as text", R"("1700000000123")", 1700000000123, {}},
        {"the same as a number", "1700000000123", 1700000000123, {}},
        {"leading plus", R"("+42")", 42, {}},
        {"leading minus", R"("-42")", -42, {}},
        {"largest value", R"("9223372036854775807")", kGmailWireMax, {}},
        {"smallest value", R"("-9223372036854775808")", kMin, {}},
        {"largest value as a number", "9223372036854775807", kGmailWireMax, {}},
        {"smallest value as a number", "-9223372036854775808", kMin, {}},
        {"null", "null", std::nullopt, {}},
        {"missing", nullptr, std::nullopt, {}},
        {"one past the largest", R"("9223372036854775808")", {}, Kind::dataCorrupted},
        {"one below the smallest", R"("-9223372036854775809")", {}, Kind::dataCorrupted},
        {"empty text", R"("")", {}, Kind::dataCorrupted},
        {"leading space", R"(" 42")", {}, Kind::dataCorrupted},
        {"trailing space", R"("42 ")", {}, Kind::dataCorrupted},
        {"decimal point", R"("42.0")", {}, Kind::dataCorrupted},
        {"exponent", R"("4e2")", {}, Kind::dataCorrupted},
        {"hexadecimal", R"("0x10")", {}, Kind::dataCorrupted},
        {"sign alone", R"("+")", {}, Kind::dataCorrupted},
        {"two signs", R"("+-42")", {}, Kind::dataCorrupted},
        {"a word", R"("soon")", {}, Kind::dataCorrupted},
        {"one past the largest as a number", "9223372036854775808", {}, Kind::dataCorrupted},
        {"a fraction", "42.5", {}, Kind::dataCorrupted},
        {"true", "true", {}, Kind::typeMismatch},
        {"an object", "{}", {}, Kind::typeMismatch},
        {"an array", "[42]", {}, Kind::typeMismatch},
    };
    // The two records that carry such fields, and the routine itself, must agree.
    const struct {
        const char* name;
        // `fragment` is pasted as JSON behind the key's colon. `present` is separate because a
        // missing key needs an object without the key, which no fragment can express.
        std::function<std::optional<std::int64_t>(const std::string& fragment, bool present)> read;
    } readers[] = {
        {"GmailMessage.internalDate",
         [](const std::string& fragment, bool present) {
             // The id is there because GmailMessage requires it; without it the cases would fail
             // on "id" before internalDate is read.
             const std::string body = present ? R"({"id":"m1","internalDate":)" + fragment + "}" : R"({"id":"m1"})";
             return decodeGmailRecord<GmailMessage>(body).internalDate;
         }},
        {"GmailWatchResponse.expiration",
         [](const std::string& fragment, bool present) {
             const std::string body = present ? R"({"expiration":)" + fragment + "}" : "{}";
             return decodeGmailRecord<GmailWatchResponse>(body).expiration;
         }},
        {"decodeInt64StringIfPresent",
         [](const std::string& fragment, bool present) {
             // This routine takes a parsed object, not text, so the reader does the parsing itself
             // and no record type is involved.
             const json object = json::parse(present ? R"({"k":)" + fragment + "}" : "{}");
             return decodeInt64StringIfPresent(object, "k");
         }},
    };
    for (const auto& reader : readers) {
        for (const auto& c : cases) {
            // The checks below are shared by all pairs of reader and case, so a failure can be
            // placed only by this trace.
            SCOPED_TRACE(std::string(reader.name) + ": " + c.name);
            const bool present = c.json != nullptr;
            // The missing-key case has a null pointer here, from which no std::string may be
            // built.
            const std::string fragment = present ? c.json : "";
            // Success cases run outside the try block, so an unexpected exception ends the test
            // instead of being taken for an expected failure.
            if (!c.failure) {
                EXPECT_EQ(reader.read(fragment, present), c.value);
                continue;
            }
            try {
                (void)reader.read(fragment, present);
                // Reached only when the reader returned normally, which is wrong for a case that
                // names a failure kind.
                ADD_FAILURE() << "decoded, but should have failed";
            } catch (const GmailDecodingError& error) {
                EXPECT_EQ(error.kind(), *c.failure) << error.what();
                // A fragment that starts with a quote is text, and bad text has one fixed
                // description. Failures of numbers and other types are worded by the Int64 reader,
                // with the number or the found type in them, so only their kind is compared.
                if (fragment.starts_with('"')) {
                    EXPECT_EQ(error.description(), "Not a 64 bit integer");
                }
            }
        }
    }
}

// sizeEstimate stands for the plain integer fields: it takes the same numbers as internalDate but
// refuses decimal text. The parser keeps 9223372036854775808 as an unsigned integer and 1e300 as a
// double, so the two cases reach different range checks.
TEST(GmailWire, ReadsIntegersOnlyFromWholeJSONNumbersInRange) {
    const struct {
        const char* name;
        const char* json;
        std::optional<std::int64_t> value;
        std::optional<Kind> failure;
    } cases[] = {
        {"plain", "2048", 2048, {}},
        {"negative", "-1", -1, {}},
        {"largest value", "9223372036854775807", kGmailWireMax, {}},
        {"smallest value", "-9223372036854775808", kMin, {}},
        {"whole number with a decimal point", "42.0", 42, {}},
        {"whole number with an exponent", "4e2", 400, {}},
        {"null", "null", std::nullopt, {}},
        {"one past the largest", "9223372036854775808", {}, Kind::dataCorrupted},
        {"far out of range", "1e300", {}, Kind::dataCorrupted},
        {"a fraction", "42.5", {}, Kind::dataCorrupted},
        {"decimal text", R"("2048")", {}, Kind::typeMismatch},
        {"true", "true", {}, Kind::typeMismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The id comes along so that the one thing that can fail is sizeEstimate, which the
        // expected path below relies on.
        const std::string body = std::string(R"({"id":"m1","sizeEstimate":)") + c.json + "}";
        if (c.failure) {
            expectFailure(gmailWireFailureOf<GmailMessage>(body), *c.failure, "sizeEstimate");
        } else {
            EXPECT_EQ(decodeGmailRecord<GmailMessage>(body).sizeEstimate, c.value);
        }
    }
}

// Nothing is converted in either direction: 123 does not become "123", and 1 does not become true.
// The first case gives the address because it is read before historyId and would otherwise be the
// key reported.
TEST(GmailWire, RefusesANumberWhereTextIsDue) {
    const struct {
        const char* name;
        // A function rather than a finished result, so that decoding happens inside the loop,
        // under the trace of its own case.
        std::function<std::optional<GmailDecodingError>()> decode;
        const char* path;
    } cases[] = {
        {"profile history id",
         [] { return gmailWireFailureOf<GmailProfile>(R"({"emailAddress":"ann@example.com","historyId":123})"); }, "historyId"},
        {"thread history id", [] { return gmailWireFailureOf<GmailThread>(R"({"id":"t1","historyId":123})"); }, "historyId"},
        {"history page id", [] { return gmailWireFailureOf<GmailHistoryPage>(R"({"historyId":3120987})"); }, "historyId"},
        {"history record id", [] { return gmailWireFailureOf<GmailHistoryPage>(R"({"history":[{"id":3120960}]})"); },
         "history[0].id"},
        {"watch history id", [] { return gmailWireFailureOf<GmailWatchResponse>(R"({"historyId":1})"); }, "historyId"},
        {"message id", [] { return gmailWireFailureOf<GmailMessageRef>(R"({"id":18})"); }, "id"},
        {"label id in a list", [] { return gmailWireFailureOf<GmailMessageRef>(R"({"id":"m1","labelIds":["INBOX",7]})"); },
         "labelIds[1]"},
        {"boolean as text", [] { return gmailWireFailureOf<GmailSendAs>(R"({"sendAsEmail":true})"); }, "sendAsEmail"},
        {"number as a boolean", [] { return gmailWireFailureOf<GmailSendAs>(R"({"sendAsEmail":"a@b","isPrimary":1})"); },
         "isPrimary"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectFailure(c.decode(), Kind::typeMismatch, c.path);
    }
}

// With "{}" no lookup finds a key, so the result depends only on whether the reader asks for a
// required one. Making an optional field of the first group required breaks a line here.
TEST(GmailWire, EmptyObjectReadsOnlyAsRecordsWithoutRequiredFields) {
    EXPECT_EQ(decodeGmailRecord<GmailThreadPage>("{}"), GmailThreadPage{});
    EXPECT_EQ(decodeGmailRecord<GmailMessagePage>("{}"), GmailMessagePage{});
    EXPECT_EQ(decodeGmailRecord<GmailHistoryPage>("{}"), GmailHistoryPage{});
    // Label lists have no equality operator, so the field is checked directly.
    EXPECT_FALSE(decodeGmailRecord<GmailLabelList>("{}").labels.has_value());
    EXPECT_EQ(decodeGmailRecord<GmailWatchResponse>("{}"), GmailWatchResponse{});
    EXPECT_EQ(decodeGmailRecord<GmailAttachmentBody>("{}"), GmailAttachmentBody{});
    EXPECT_EQ(decodeGmailRecord<GmailSendAsList>("{}"), GmailSendAsList{});
    EXPECT_EQ(decodeGmailRecord<GmailPartBody>("{}"), GmailPartBody{});
    EXPECT_EQ(decodeGmailRecord<GmailMessagePart>("{}"), GmailMessagePart{});
    EXPECT_EQ(decodeGmailRecord<GmailEmpty>("{}"), GmailEmpty{});

    // The failures are computed while the table is built. `missingKey` is the first required key
    // the reader asks for: a profile also needs historyId and a label also needs a name, but the
    // error stops at the earlier key.
    const struct {
        const char* name;
        std::optional<GmailDecodingError> failure;
        const char* missingKey;
    } failing[] = {
        {"GmailThread", gmailWireFailureOf<GmailThread>("{}"), "id"},
        {"GmailMessage", gmailWireFailureOf<GmailMessage>("{}"), "id"},
        {"GmailLabel", gmailWireFailureOf<GmailLabel>("{}"), "id"},
        {"GmailProfile", gmailWireFailureOf<GmailProfile>("{}"), "emailAddress"},
        {"GmailHeader", gmailWireFailureOf<GmailHeader>("{}"), "name"},
        {"GmailMessageRef", gmailWireFailureOf<GmailMessageRef>("{}"), "id"},
        {"GmailThreadRef", gmailWireFailureOf<GmailThreadRef>("{}"), "id"},
        {"GmailHistoryRecord", gmailWireFailureOf<GmailHistoryRecord>("{}"), "id"},
        {"GmailHistoryMessage", gmailWireFailureOf<GmailHistoryMessage>("{}"), "message"},
        {"GmailHistoryLabelChange", gmailWireFailureOf<GmailHistoryLabelChange>("{}"), "message"},
        {"GmailSendAs", gmailWireFailureOf<GmailSendAs>("{}"), "sendAsEmail"},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        expectFailure(c.failure, Kind::keyNotFound, c.missingKey);
    }
}

// Each required key is left out while the other is given, so the error can only concern the
// missing one. A null address is a failure of another kind than a missing one.
TEST(GmailWire, AProfileNeedsItsAddressAndHistoryId) {
    expectFailure(gmailWireFailureOf<GmailProfile>(R"({"emailAddress":"ann@example.com"})"), Kind::keyNotFound, "historyId");
    expectFailure(gmailWireFailureOf<GmailProfile>(R"({"historyId":"1"})"), Kind::keyNotFound, "emailAddress");
    expectFailure(gmailWireFailureOf<GmailProfile>(R"({"emailAddress":null,"historyId":"1"})"), Kind::valueNotFound,
                  "emailAddress");
    // For an optional total, null is no failure and reads the same as the missing messagesTotal.
    EXPECT_EQ(decodeGmailRecord<GmailProfile>(R"({"emailAddress":"ann@example.com","historyId":"1","threadsTotal":null})"),
              (GmailProfile{"ann@example.com", std::nullopt, std::nullopt, "1"}));
}

// Unknown keys stand at three levels: sizeEstimate in the thread, classification in the message
// and x in the payload. Fields looks up the names it wants and does not walk the object, so the
// type of an unknown value does not matter. sizeEstimate is known to messages but not to threads.
TEST(GmailWire, IgnoresKeysItDoesNotList) {
    const auto thread = decodeGmailRecord<GmailThread>(R"({
        "id": "t1", "sizeEstimate": 12, "historyId": "9",
        "messages": [{"id": "m1", "classification": {"spam": false}, "payload": {"mimeType": "text/plain", "x": [1]}}]
    })");
    // Only the listed fields are set and the rest stay absent, so comparing the whole thread shows
    // that nothing unknown found its way into a field.
    GmailMessage message;
    message.id = "m1";
    message.payload.emplace();
    message.payload->mimeType = "text/plain";
    EXPECT_EQ(thread, (GmailThread{"t1", "9", std::nullopt, std::vector<GmailMessage>{message}}));
}

// Good elements stand before several of the bad ones: no partial list comes back, and the path
// points at the bad one, counted from zero. A null element fails although a null optional field
// reads as absent, and an object is not taken for a list of one.
TEST(GmailWire, OneBadElementFailsTheWholeAnswer) {
    const struct {
        const char* name;
        std::optional<GmailDecodingError> failure;
        Kind kind;
        const char* path;
    } cases[] = {
        {"second message of a thread",
         gmailWireFailureOf<GmailThread>(R"({"id":"t1","messages":[
             {"id":"m1","internalDate":"1700000000123"},
             {"id":"m2","internalDate":"soon"}]})"),
         Kind::dataCorrupted, "messages[1].internalDate"},
        {"label without a name", gmailWireFailureOf<GmailLabelList>(R"({"labels":[{"id":"INBOX","name":"INBOX"},{"id":"L1"}]})"),
         Kind::keyNotFound, "labels[1].name"},
        {"history record with a bad change",
         gmailWireFailureOf<GmailHistoryPage>(R"({"history":[{"id":"1"},{"id":"2","labelsAdded":[{"labelIds":["X"]}]}]})"),
         Kind::keyNotFound, "history[1].labelsAdded[0].message"},
        {"size deep in the MIME tree",
         gmailWireFailureOf<GmailMessage>(R"({"id":"m1","payload":{"parts":[{"parts":[{"body":{"size":"12"}}]}]}})"),
         Kind::typeMismatch, "payload.parts[0].parts[0].body.size"},
        {"null inside a list", gmailWireFailureOf<GmailMessagePage>(R"({"messages":[{"id":"m1"},null]})"), Kind::valueNotFound,
         "messages[1]"},
        {"a list that is not an array", gmailWireFailureOf<GmailThreadPage>(R"({"threads":{"id":"t1"}})"), Kind::typeMismatch,
         "threads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectFailure(c.failure, c.kind, c.path);
    }
    // Index 0 is the "soon" case, so it has to stay first in the table. The description is checked
    // because dataCorrupted also covers numbers out of range and invalid JSON.
    EXPECT_EQ(cases[0].failure->description(), "Not a 64 bit integer");
}

// The paths are empty because the answer as a whole is at fault. "[]" and "null" are valid JSON
// and fail as the wrong type; cut-off or empty text already fails in the parser.
TEST(GmailWire, RefusesAnswersThatAreNotJSONObjects) {
    expectFailure(gmailWireFailureOf<GmailThreadPage>("[]"), Kind::typeMismatch, "");
    expectFailure(gmailWireFailureOf<GmailThreadPage>("null"), Kind::typeMismatch, "");
    expectFailure(gmailWireFailureOf<GmailThreadPage>(R"({"threads":[)"), Kind::dataCorrupted, "");
    expectFailure(gmailWireFailureOf<GmailThreadPage>(""), Kind::dataCorrupted, "");
    // In a raw literal the backslash reaches the parser as it stands, and \x is not an escape JSON
    // knows, so the answer fails as a whole and not at "name".
    expectFailure(gmailWireFailureOf<GmailLabel>(R"({"id":"L1","name":"\xff"})"), Kind::dataCorrupted, "");
}

// Labels without a message are refused, a message without labels is accepted. The change and its
// message each have a labelIds field of their own, and both are absent in the result.
TEST(GmailWire, ALabelChangeNeedsItsMessageButNotItsLabels) {
    expectFailure(gmailWireFailureOf<GmailHistoryLabelChange>(R"({"labelIds":["UNREAD"]})"), Kind::keyNotFound, "message");
    const auto change = decodeGmailRecord<GmailHistoryLabelChange>(R"({"message":{"id":"m1"}})");
    EXPECT_EQ(change, (GmailHistoryLabelChange{GmailMessageRef{"m1", std::nullopt, std::nullopt}, std::nullopt}));
}

// An empty array gives an optional that holds an empty vector, while a missing key or null gives
// no vector at all. Equality keeps the two apart, so code that replaces one with the other changes
// the result of a comparison.
TEST(GmailWire, AnAbsentListDiffersFromAnEmptyOne) {
    const auto absent = decodeGmailRecord<GmailMessage>(R"({"id":"m1"})");
    const auto empty = decodeGmailRecord<GmailMessage>(R"({"id":"m1","labelIds":[]})");
    EXPECT_EQ(empty.labelIds, GmailWireStrings{});
    EXPECT_NE(absent, empty);
    EXPECT_EQ(absent, decodeGmailRecord<GmailMessage>(R"({"id":"m1","labelIds":null})"));
}

TEST(GmailWire, KeepsTextExactlyAsSent) {
    const auto header = decodeGmailRecord<GmailHeader>(R"({"name":" Subject ","value":"=?UTF-8?Q?caf=C3=A9?= \u00e9"})");
    EXPECT_EQ(header.name, " Subject ");
    EXPECT_EQ(header.value, "=?UTF-8?Q?caf=C3=A9?= \xC3\xA9");
}

// The comparison is case-sensitive, so "System" counts as a user label, and so does a label whose
// type is absent.
TEST(GmailLabel, IsSystemOnlyForTheExactSystemType) {
    const struct {
        std::optional<std::string> type;
        bool isSystem;
    } cases[] = {{"system", true}, {"System", false}, {"user", false}, {std::nullopt, false}, {"", false}};
    for (const auto& c : cases) {
        // value_or gives the case without a type a readable name in the trace.
        SCOPED_TRACE(c.type.value_or("(absent)"));
        GmailLabel label{"L1", "Name", c.type, std::nullopt, std::nullopt, std::nullopt};
        EXPECT_EQ(label.isSystem(), c.isSystem);
    }
}

// Two headers share the name Received, and "RECEIVED" must find the earlier one. "Subj" is only
// the beginning of a name and must not match. A part without any header list answers with nothing
// instead of failing.
TEST(GmailMessagePart, FindsTheFirstHeaderOfANameInAnyCase) {
    const auto part = decodeGmailRecord<GmailMessagePart>(R"({"headers":[
        {"name":"Received","value":"first"},{"name":"Subject","value":"Hello"},{"name":"Received","value":"second"}]})");
    EXPECT_EQ(part.header("subject"), "Hello");
    EXPECT_EQ(part.header("RECEIVED"), "first");
    EXPECT_EQ(part.header("Subj"), std::nullopt);
    EXPECT_EQ(GmailMessagePart{}.header("Subject"), std::nullopt);
}

// Builds 10000 multiparts inside each other with one text part at the bottom, far past the limit
// of 64. The answer must decode without an error and simply end at that level.
TEST(GmailWire, LeavesOutPartsNestedDeeperThanSixtyFourLevels) {
    const int levels = 10000;
    std::string payload;
    // Each round opens one object and one array, and the loop after the innermost part closes both
    // the same number of times, so the text is valid JSON.
    for (int i = 0; i < levels; ++i) payload += R"({"mimeType":"multipart/mixed","parts":[)";
    payload += R"({"mimeType":"text/plain"})";
    for (int i = 0; i < levels; ++i) payload += "]}";
    const auto root = decodeGmailRecord<GmailMessagePart>(payload);
    int depth = 1;
    // The count starts at 1 for the root and grows with each step down. After 63 steps it reaches
    // the part at level 64, whose `parts` is absent, and the loop ends. front() is valid because
    // each list built above has exactly one element.
    for (const GmailMessagePart* part = &root; part->parts; part = &part->parts->front()) ++depth;
    EXPECT_EQ(depth, 64);
}

// "YQ" is the unpadded form of one byte, "a". A lone "Y" carries only six bits, too few for a
// byte, and is refused. "-_8" uses both characters in which base64url differs from plain base64
// and gives the bytes FB FF.
TEST(GmailWire, DecodedDataConvertsTheBase64URLText) {
    EXPECT_EQ((GmailPartBody{std::nullopt, 1, "YQ"}).decodedData(), "a");
    EXPECT_EQ((GmailPartBody{"att1", 1, std::nullopt}).decodedData(), std::nullopt);
    EXPECT_EQ((GmailPartBody{std::nullopt, 1, "Y"}).decodedData(), std::nullopt);
    EXPECT_EQ((GmailAttachmentBody{2, "-_8"}).decodedData(), "\xFB\xFF");
    EXPECT_EQ((GmailAttachmentBody{0, ""}).decodedData(), "");
    EXPECT_EQ(GmailAttachmentBody{}.decodedData(), std::nullopt);
}

// treatAsAlias is not a field of the record and is ignored. The second identity leaves isPrimary
// out, which must read as absent, while the isDefault it does send as false must stay false.
TEST(GmailWire, ReadsSendAsIdentities) {
    const auto list = decodeGmailRecord<GmailSendAsList>(R"({"sendAs":[
        {"sendAsEmail":"ann@example.com","displayName":"Ann","signature":"<b>Ann</b>","isPrimary":true,
         "isDefault":true,"verificationStatus":"accepted","treatAsAlias":false},
        {"sendAsEmail":"ann@work.example","replyToAddress":"desk@work.example","isDefault":false}]})");
    // Ends the test when the list is absent, since the next line dereferences it.
    ASSERT_TRUE(list.sendAs.has_value());
    EXPECT_EQ(*list.sendAs, (std::vector<GmailSendAs>{
                                {"ann@example.com", "Ann", "<b>Ann</b>", true, true, std::nullopt, "accepted"},
                                {"ann@work.example", std::nullopt, std::nullopt, std::nullopt, false,
                                 "desk@work.example", std::nullopt},
                            }));
}

// The names come from the macro argument in the source file, so they are the bare type names
// without the namespace.
TEST(GmailWire, NamesEachRecordType) {
    EXPECT_EQ(gmailRecordName<GmailThread>(), "GmailThread");
    EXPECT_EQ(gmailRecordName<GmailSendAsList>(), "GmailSendAsList");
    EXPECT_EQ(gmailRecordName<GmailEmpty>(), "GmailEmpty");
}

TEST(GmailWireFixtures, ReadsAProfile) {
    EXPECT_EQ(decodeGmailRecord<GmailProfile>(gmailWireFixture("profile.json")),
              (GmailProfile{"ann@example.com", 12840, 5123, "3120987"}));
}

// The size is asserted before any at(), which would throw on a shorter list. Comparing whole
// labels also proves that threadsTotal is absent, which single-field checks would not show.
TEST(GmailWireFixtures, ReadsTheLabelList) {
    const auto list = decodeGmailRecord<GmailLabelList>(gmailWireFixture("labels-list.json"));
    ASSERT_TRUE(list.labels.has_value());
    ASSERT_EQ(list.labels->size(), 3u);
    EXPECT_EQ(list.labels->at(0), (GmailLabel{"INBOX", "INBOX", "system", "hide", "labelShow", std::nullopt}));
    EXPECT_TRUE(list.labels->at(1).isSystem());
    EXPECT_EQ(list.labels->at(1).messageListVisibility, std::nullopt);
    EXPECT_EQ(list.labels->at(2),
              (GmailLabel{"Label_7", "Receipts/2024", "user", "show", "labelShowIfUnread", std::nullopt}));
}

// Follows one thread down through messages, payload and nested parts. ASSERT is used where later
// lines go into the list just checked, so a missing list ends the test there. The references below
// point into `thread`, which has to stay alive as long as they are used.
TEST(GmailWireFixtures, ReadsAFullThread) {
    const auto thread = decodeGmailRecord<GmailThread>(gmailWireFixture("thread-full.json"));
    EXPECT_EQ(thread.id, "18c2a4f3b9e0d771");
    EXPECT_EQ(thread.historyId, "3120950");
    ASSERT_TRUE(thread.messages.has_value());
    ASSERT_EQ(thread.messages->size(), 2u);

    const GmailMessage& first = thread.messages->at(0);
    EXPECT_EQ(first.labelIds, (GmailWireStrings{"INBOX", "CATEGORY_PERSONAL"}));
    EXPECT_EQ(first.internalDate, 1700000000123);
    EXPECT_EQ(first.sizeEstimate, 5412);
    ASSERT_TRUE(first.payload.has_value());
    const GmailMessagePart& top = *first.payload;
    EXPECT_EQ(top.mimeType, "multipart/mixed");
    // The lookups mix cases on purpose, and the subject comes back still encoded, as header values
    // are not decoded here.
    EXPECT_EQ(top.header("from"), "Bo Lind <bo@example.org>");
    EXPECT_EQ(top.header("Subject"), "=?UTF-8?Q?Tuesday=3F?=");
    ASSERT_TRUE(top.parts.has_value());
    ASSERT_EQ(top.parts->size(), 2u);
    const GmailMessagePart& alternative = top.parts->at(0);
    ASSERT_TRUE(alternative.parts.has_value());
    ASSERT_EQ(alternative.parts->size(), 2u);
    // The text and HTML forms are the two children of the first part. Their line ends, "\r\n",
    // must survive the base64url conversion.
    EXPECT_EQ(alternative.parts->at(0).body->decodedData(), "Shall we meet on Tuesday?\r\n");
    EXPECT_EQ(alternative.parts->at(1).body->decodedData(), "<p>Shall we meet on Tuesday?</p>\r\n");
    const GmailMessagePart& attachment = top.parts->at(1);
    EXPECT_EQ(attachment.filename, "agenda.pdf");
    // An attachment carries an id and a size but no inline data, so `data` must be absent here.
    EXPECT_EQ(attachment.body, (GmailPartBody{"ANGjdJ8x-attachment_1", 48213, std::nullopt}));

    const GmailMessage& reply = thread.messages->at(1);
    EXPECT_EQ(reply.internalDate, 1700000600456);
    // The reply has its body directly on the payload, with no level of parts between. The dash is
    // written as its UTF-8 bytes, so the check does not depend on the encoding of this source.
    EXPECT_EQ(reply.payload->body->decodedData(), "Sounds good \xE2\x80\x94 see you at 10.");
    EXPECT_EQ(reply.payload->header("in-reply-to"), "<m1@example.org>");
}

// A metadata answer has the headers but no content, so body, parts and raw must be absent and not
// merely empty.
TEST(GmailWireFixtures, ReadsAMetadataThread) {
    const auto thread = decodeGmailRecord<GmailThread>(gmailWireFixture("thread-metadata.json"));
    ASSERT_TRUE(thread.messages.has_value());
    ASSERT_EQ(thread.messages->size(), 1u);
    const GmailMessage& message = thread.messages->front();
    EXPECT_EQ(message.labelIds, (GmailWireStrings{"INBOX", "UNREAD", "IMPORTANT"}));
    ASSERT_TRUE(message.payload.has_value());
    EXPECT_EQ(message.payload->mimeType, "multipart/mixed");
    EXPECT_EQ(message.payload->headers->size(), 6u);
    EXPECT_EQ(message.payload->header("List-Unsubscribe"), "<https://example.org/u?x=1>");
    EXPECT_EQ(message.payload->body, std::nullopt);
    EXPECT_EQ(message.payload->parts, std::nullopt);
    EXPECT_EQ(message.raw, std::nullopt);
}

// List entries carry the two ids without labels. The page token looks like a number but must stay
// text, or its leading zero would be lost.
TEST(GmailWireFixtures, ReadsAMessageListPage) {
    const auto page = decodeGmailRecord<GmailMessagePage>(gmailWireFixture("messages-list.json"));
    ASSERT_TRUE(page.messages.has_value());
    ASSERT_EQ(page.messages->size(), 3u);
    EXPECT_EQ(page.messages->at(0), (GmailMessageRef{"18c2a51c0f2e9a04", "18c2a4f3b9e0d771", std::nullopt}));
    EXPECT_EQ(page.nextPageToken, "09478241937452913475");
    EXPECT_EQ(page.resultSizeEstimate, 201);
}

// The three records show different changes: a message added, labels changed, and a message
// deleted.
TEST(GmailWireFixtures, ReadsAHistoryPage) {
    const auto page = decodeGmailRecord<GmailHistoryPage>(gmailWireFixture("history-list.json"));
    EXPECT_EQ(page.historyId, "3120987");
    // As a number this token would not fit in Int64, another reason why tokens are kept as text.
    EXPECT_EQ(page.nextPageToken, "13517810237750124321");
    ASSERT_TRUE(page.history.has_value());
    ASSERT_EQ(page.history->size(), 3u);

    const GmailHistoryRecord& added = page.history->at(0);
    EXPECT_EQ(added.id, "3120960");
    // Lists compare in order, so the labels must come out as UNREAD, INBOX, the order given here.
    EXPECT_EQ(added.messagesAdded, (std::vector<GmailHistoryMessage>{
                                       {GmailMessageRef{"18c2a61e5d0b7f10", "18c2a61e5d0b7f10", GmailWireStrings{"UNREAD", "INBOX"}}}}));
    EXPECT_EQ(added.labelsAdded, std::nullopt);

    const GmailHistoryRecord& relabelled = page.history->at(1);
    ASSERT_TRUE(relabelled.labelsRemoved.has_value());
    // These are the labels of the change itself. The check on labelsAdded below reads the labelIds
    // of the message inside the change, a separate field.
    EXPECT_EQ(relabelled.labelsRemoved->at(0).labelIds, GmailWireStrings{"UNREAD"});
    ASSERT_TRUE(relabelled.labelsAdded.has_value());
    EXPECT_EQ(relabelled.labelsAdded->at(0).message.labelIds, (GmailWireStrings{"INBOX", "Label_7"}));

    const GmailHistoryRecord& deleted = page.history->at(2);
    ASSERT_TRUE(deleted.messagesDeleted.has_value());
    // The deleted message is compared as a whole, which also proves that it came without labels.
    EXPECT_EQ(deleted.messagesDeleted->at(0).message, (GmailMessageRef{"18c29e0a77b1c3d2", "18c29e0a77b1c3d2", std::nullopt}));
}

}  // namespace
}  // namespace velmo
