/*
 * Pins down what the defaulted equality of the request types must notice: an empty selection
 * against none, the thread scope, text nested inside a thread, a missing tone profile, and the
 * order and dates of tone samples.
 */
#include "core/assist/writing_requests.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// Holds the other fields fixed, so two results can differ only by selection or scope.
RewriteRequest rewrite(std::optional<std::string> selection, AssistThreadScope scope) {
    return RewriteRequest{"Hi Bob", std::move(selection), std::nullopt, "a1", std::nullopt, scope, std::nullopt,
                          std::nullopt};
}

TEST(WritingRequests, AnEmptySelectionAndEachScopeMakeADifferentRequest) {
    EXPECT_EQ(rewrite(std::nullopt, AssistThreadScope::all()), rewrite(std::nullopt, AssistThreadScope::all()));
    // An optional holding "" has a value, so it is unequal to nullopt.
    EXPECT_NE(rewrite("", AssistThreadScope::all()), rewrite(std::nullopt, AssistThreadScope::all()));
    EXPECT_NE(rewrite(std::nullopt, AssistThreadScope::latest(5)), rewrite(std::nullopt, AssistThreadScope::all()));
    EXPECT_NE(rewrite(std::nullopt, AssistThreadScope::latest(5)), rewrite(std::nullopt, AssistThreadScope::latest(4)));
    const AssistThread thread{.id = "t1", .subject = "Lunch", .messages = {{.text = "Noon?"}}};
    const DraftRequest draft{"Decline", std::nullopt, "a1", thread, AssistThreadScope::all(), "s1", std::nullopt};
    DraftRequest otherThread = draft;
    // One trailing space in a nested message is the whole difference, so equality has to reach the
    // message text and compare it untrimmed.
    otherThread.thread->messages[0].text = "Noon? ";
    EXPECT_NE(draft, otherThread);
    const PolishRequest polish{"so um yes", std::nullopt, std::nullopt, std::nullopt, AssistThreadScope::all(),
                               std::nullopt, "Short."};
    PolishRequest otherProfile = polish;
    otherProfile.toneProfile = std::nullopt;
    EXPECT_NE(polish, otherProfile);
}

TEST(WritingRequests, ToneRequestsAreEqualWhenTheirSamplesAreInOrder) {
    const ToneSample hi{.text = "Hi all", .date = Timestamp{1}};
    const ToneSample thanks{.text = "Thanks!", .date = Timestamp{2}};
    EXPECT_EQ((ToneRequest{{hi, thanks}}), (ToneRequest{{hi, thanks}}));
    EXPECT_NE((ToneRequest{{hi, thanks}}), (ToneRequest{{thanks, hi}}));
    // Same text, dates 1 and 3: the date alone makes the requests differ.
    EXPECT_NE((ToneRequest{{hi}}), (ToneRequest{{ToneSample{.text = "Hi all", .date = Timestamp{3}}}}));
}

}  // namespace
}  // namespace velmo
