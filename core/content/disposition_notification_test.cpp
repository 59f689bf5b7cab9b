#include "core/content/disposition_notification.hpp"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmo {
namespace {

using nlohmann::json;

TEST(DispositionNotification, ReportFieldsAreThreeOrFourCleanLines) {
    const std::string reportingUA = "Reporting-UA: Velmo";
    const std::string disposition = "Disposition: manual-action/MDN-sent-manually; displayed";
    const struct {
        const char* name;
        DispositionNotification notification;
        std::vector<std::string> expected;
    } cases[] = {
        {"with the original id", {"zoe@example.com", "<m1@example.com>"},
         {reportingUA, "Final-Recipient: rfc822; zoe@example.com", "Original-Message-ID: <m1@example.com>",
          disposition}},
        {"without it", {"zoe@example.com", std::nullopt},
         {reportingUA, "Final-Recipient: rfc822; zoe@example.com", disposition}},
        {"an empty id counts as none", {"zoe@example.com", ""},
         {reportingUA, "Final-Recipient: rfc822; zoe@example.com", disposition}},
        {"an id of spaces is tested before cleaning", {"zoe@example.com", "  "},
         {reportingUA, "Final-Recipient: rfc822; zoe@example.com", "Original-Message-ID: ", disposition}},
        {"line breaks become spaces", {" zoe@example.com\r\nDisposition: deleted", "<m1@example.com>\n\x01"},
         {reportingUA, "Final-Recipient: rfc822; zoe@example.com  Disposition: deleted",
          "Original-Message-ID: <m1@example.com>", disposition}},
        {"a recipient that is an addr-spec is written as one", {"zoe @example.com\r\n", std::nullopt},
         {reportingUA, "Final-Recipient: rfc822; zoe@example.com", disposition}},
        {"a recipient with UTF-8 in it is of that type", {"j\u00f6rg@b\u00fccher.de", std::nullopt},
         {reportingUA, "Final-Recipient: utf-8; j\u00f6rg@b\u00fccher.de", disposition}},
        {"an id too long for a line is left out", {"zoe@example.com", "<" + std::string(976, 'i') + ">"},
         {reportingUA, "Final-Recipient: rfc822; zoe@example.com", disposition}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.notification.reportFields(), c.expected);
    }
}

TEST(DispositionNotification, CodesAsJSONWithTheOriginalIDOnlyWhenPresent) {
    const DispositionNotification full{"zoe@example.com", "<m1@example.com>"};
    const DispositionNotification bare{"zoe@example.com", std::nullopt};
    EXPECT_EQ(json(full).dump(), R"({"finalRecipient":"zoe@example.com","originalMessageID":"<m1@example.com>"})");
    EXPECT_EQ(json(bare).dump(), R"({"finalRecipient":"zoe@example.com"})");
    EXPECT_EQ(json::parse(json(full).dump()).get<DispositionNotification>(), full);
    EXPECT_EQ(json::parse(R"({"finalRecipient":"zoe@example.com","originalMessageID":null})")
                  .get<DispositionNotification>(),
              bare);
    for (const char* bad : {R"({"originalMessageID":"<m1@example.com>"})", R"({"finalRecipient":7})",
                            R"({"finalRecipient":"z@x","originalMessageID":[]})", R"(["z@x"])"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(json::parse(bad).get<DispositionNotification>(), json::exception);
    }
}

TEST(DispositionNotification, EqualValuesHashAlike) {
    const std::unordered_set<DispositionNotification> set{{"zoe@example.com", "<m1@example.com>"},
                                                          {"zoe@example.com", "<m1@example.com>"},
                                                          {"zoe@example.com", std::nullopt}};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace velmo
