#include "core/sending/send_payload.hpp"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/store/json_column.hpp"

namespace velmo {
namespace {

SendPayload minimalPayload() {
    OutgoingMail mail;
    mail.messageID = "<s1@example.com>";
    mail.date = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(1000));
    mail.from = MailAddress{.name = std::nullopt, .email = "ann@example.com"};
    mail.to = {MailAddress{.name = "Bob", .email = "bob@example.com"}};
    mail.subject = "Hi";
    mail.text = "Hello";
    return SendPayload{.mail = mail, .draft = Draft{.id = "D1", .accountID = "a1", .updatedAt = Timestamp{900}}};
}

constexpr std::string_view kDraftJSON =
    R"({"account_id":"a1","attachments":[],"bcc_addrs":[],"cc_addrs":[],"id":"D1","kind":"new",)"
    R"("read_receipt":false,"to_addrs":[],"updated_at":900})";
constexpr std::string_view kMailJSON =
    R"({"attachments":[],"bcc":[],"cc":[],"date":1000,"from":{"email":"ann@example.com"},)"
    R"("messageID":"<s1@example.com>","references":[],"subject":"Hi","text":"Hello",)"
    R"("to":[{"email":"bob@example.com","name":"Bob"}]})";
const std::string kMinimalJSON =
    R"({"draft":)" + std::string(kDraftJSON) + R"(,"mail":)" + std::string(kMailJSON) + "}";

TEST(SendPayload, WritesEveryPresentFieldUnderItsKey) {
    EXPECT_EQ(encodeSendPayloadColumn(minimalPayload()), kMinimalJSON);

    SendPayload full = minimalPayload();
    full.failure = SendFailureReason::attachmentMissing;
    full.scheduledFor = Timestamp{5000};
    full.sentAt = Timestamp{6000};
    full.notified = true;
    full.readReceiptFor = "m7";
    full.adopted = false;
    const std::string text = encodeSendPayloadColumn(full);
    EXPECT_EQ(text, R"({"adopted":false,"draft":)" + std::string(kDraftJSON) +
                        R"(,"failure":"attachmentMissing","mail":)" + std::string(kMailJSON) +
                        R"(,"notified":true,"readReceiptFor":"m7","scheduledFor":5000,"sentAt":6000})");
    EXPECT_EQ(decodeSendPayloadColumn(text), full);
}

TEST(SendPayload, ReadsMissingOptionalsAsAbsentAndIgnoresUnknownKeys) {
    const std::optional<SendPayload> minimal = decodeSendPayloadColumn(kMinimalJSON);
    ASSERT_TRUE(minimal.has_value());
    EXPECT_EQ(*minimal, minimalPayload());

    nlohmann::json json = nlohmann::json::parse(kMinimalJSON);
    json["failure"] = nullptr;
    json["later"] = {{"anything", 1}};
    EXPECT_EQ(decodeSendPayloadColumn(json.dump()), minimalPayload());
}

TEST(SendPayload, ReadsOnlyTheFailureReasonsItKnows) {
    const struct {
        const char* name;
        nlohmann::json failure;
        std::optional<SendFailureReason> expected;
        bool decodes;
    } cases[] = {
        {"refused", "refused", SendFailureReason::refused, true},
        {"unreachable", "unreachable", SendFailureReason::unreachable, true},
        {"attachment missing", "attachmentMissing", SendFailureReason::attachmentMissing, true},
        {"an unknown text", "timeout", std::nullopt, false},
        {"another case's spelling", "Refused", std::nullopt, false},
        {"a number", 1, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json json = nlohmann::json::parse(kMinimalJSON);
        json["failure"] = c.failure;
        const std::optional<SendPayload> decoded = decodeSendPayloadColumn(json.dump());
        ASSERT_EQ(decoded.has_value(), c.decodes);
        if (decoded) {
            EXPECT_EQ(decoded->failure, c.expected);
        }
    }
}

}  // namespace
}  // namespace velmo
