#include "core/content/needs_reply.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using NeedsReplyMessage = NeedsReply::Message;
using namespace std::chrono_literals;

const std::set<std::string> kNeedsReplyMe = {"Me@Example.com", "me.too@work.example"};

NeedsReplyMessage personalNote() {
    return NeedsReplyMessage{"colleague@work.example", {"me@example.com"}, false, {{"Subject", "Lunch?"}}};
}

NeedsReplyMessage changed(void (*change)(NeedsReplyMessage&)) {
    NeedsReplyMessage message = personalNote();
    change(message);
    return message;
}

TEST(NeedsReply, AsksOnlyWhenTheUserIsAddressedPersonally) {
    const struct {
        const char* name;
        NeedsReplyMessage message;
        std::set<std::string> me;
        bool expected;
    } cases[] = {
        {"colleague writes to the user alone", personalNote(), kNeedsReplyMe, true},
        {"user's address in upper case in To", changed([](NeedsReplyMessage& m) { m.to = {"ME@EXAMPLE.COM"}; }), kNeedsReplyMe, true},
        {"user named after someone else", changed([](NeedsReplyMessage& m) { m.to = {"boss@work.example", "me.too@work.example"}; }),
         kNeedsReplyMe, true},
        {"user only copied", changed([](NeedsReplyMessage& m) { m.to = {"boss@work.example"}; }), kNeedsReplyMe, false},
        {"nobody in To", changed([](NeedsReplyMessage& m) { m.to = {}; }), kNeedsReplyMe, false},
        {"list-id header", changed([](NeedsReplyMessage& m) { m.headers["List-Id"] = "<team.work.example>"; }), kNeedsReplyMe, false},
        {"precedence bulk", changed([](NeedsReplyMessage& m) { m.headers["Precedence"] = "bulk"; }), kNeedsReplyMe, false},
        {"blank list-unsubscribe decides nothing", changed([](NeedsReplyMessage& m) { m.headers["List-Unsubscribe"] = " "; }),
         kNeedsReplyMe, true},
        {"noreply sender", changed([](NeedsReplyMessage& m) { m.from = "noreply@work.example"; }), kNeedsReplyMe, false},
        {"automated sender in upper case", changed([](NeedsReplyMessage& m) { m.from = "No-Reply@Work.Example"; }), kNeedsReplyMe, false},
        {"the user sent it", changed([](NeedsReplyMessage& m) { m.isSent = true; }), kNeedsReplyMe, false},
        {"from the user's own address in other case", changed([](NeedsReplyMessage& m) { m.from = "ME@example.COM"; }), kNeedsReplyMe,
         false},
        {"no sender", changed([](NeedsReplyMessage& m) { m.from = std::nullopt; }), kNeedsReplyMe, false},
        {"empty sender", changed([](NeedsReplyMessage& m) { m.from = ""; }), kNeedsReplyMe, false},
        {"no own addresses", personalNote(), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NeedsReply::evaluate(c.message, c.me), c.expected);
    }
}

TEST(NeedsReply, CountsOnlyInboxThreadsWithinThirtyDays) {
    const auto now = std::chrono::system_clock::time_point{} + 20'000h;
    EXPECT_EQ(NeedsReply::cutoff(now), now - 30 * 24h);

    const NeedsReplyMessage asks = personalNote();
    const NeedsReplyMessage copied = changed([](NeedsReplyMessage& m) { m.to = {}; });
    const struct {
        const char* name;
        const NeedsReplyMessage& message;
        bool inInbox;
        std::chrono::system_clock::time_point lastDate;
        bool expected;
    } cases[] = {
        {"recent inbox thread", asks, true, now - 1h, true},
        {"not in the inbox", asks, false, now, false},
        {"exactly at the cutoff", asks, true, now - 30 * 24h, true},
        {"one second before the cutoff", asks, true, now - 30 * 24h - 1s, false},
        {"at the cutoff, the core test still decides", copied, true, now - 30 * 24h, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NeedsReply::needsReply(c.message, kNeedsReplyMe, c.inInbox, c.lastDate, now), c.expected);
    }
}

}  // namespace
}  // namespace velmo
