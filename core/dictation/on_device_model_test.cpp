#include "core/dictation/on_device_model.hpp"

#include <atomic>
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "core/dictation/on_device_policy.hpp"
#include "platform/async/manual_main_executor.hpp"

namespace velmo {
namespace {

using AvailabilityReason = OnDeviceAvailability::Reason;

TEST(OnDeviceAvailability, SpeaksOfThisComputerForEveryReason) {
    EXPECT_TRUE(OnDeviceAvailability::available().isAvailable());
    EXPECT_FALSE(OnDeviceAvailability::available().userText());
    EXPECT_EQ(OnDeviceAvailability::unavailable(AvailabilityReason::deviceNotEligible).userText(),
              "This computer has no on-device model for summaries. Notifications show the first line of a mail.");
    // Collects the text of each reason; a set drops duplicates, so its size at the end shows
    // whether two reasons share a text.
    std::unordered_set<std::string_view> texts;
    for (const auto reason : allCases<AvailabilityReason>()) {
        const auto availability = OnDeviceAvailability::unavailable(reason);
        SCOPED_TRACE(rawValue(reason));
        EXPECT_FALSE(availability.isAvailable());
        EXPECT_EQ(availability.reason(), reason);
        const auto text = availability.userText();
        ASSERT_TRUE(text);
        texts.insert(*text);
        // Words that belong to another platform must not appear, nor the curly apostrophe U+2019.
        for (const std::string_view word : {"Apple", "Mac", "System Settings", "this device", "\u2019"}) {
            EXPECT_EQ(text->find(word), std::string_view::npos) << word;
        }
    }
    EXPECT_EQ(texts.size(), allCases<AvailabilityReason>().size());
}

TEST(OnDeviceModel, ThisComputersModelIsNeverAvailableAndAnswersNothing) {
    const auto model = OnDeviceModel::system();
    // Checked twice, since a check is a call that could change its answer from one time to the
    // next.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(model.checkAvailability(), OnDeviceAvailability::unavailable(AvailabilityReason::deviceNotEligible));
    }
    ManualMainExecutor main;
    const OnDeviceMail mail{"Ann <ann@example.com>", "Budget", "Could you send the numbers by Friday?"};
    EXPECT_FALSE(main.run(model.summarizer->summarize(mail)));
    EXPECT_FALSE(main.run(model.classifier->classify(mail)));
}

TEST(OnDeviceModel, AFixedAvailabilityIsGivenOnEveryCheck) {
    const OnDeviceModel model(std::make_shared<StandInMailSummarizer>(), std::make_shared<StandInMailClassifier>(),
                              OnDeviceAvailability::unavailable(AvailabilityReason::modelNotReady));
    EXPECT_EQ(model.checkAvailability(), OnDeviceAvailability::unavailable(AvailabilityReason::modelNotReady));
    EXPECT_EQ(model.checkAvailability(), OnDeviceAvailability::unavailable(AvailabilityReason::modelNotReady));

    std::atomic<int> checks = 0;
    const OnDeviceModel asking(std::make_shared<StandInMailSummarizer>(), std::make_shared<StandInMailClassifier>(),
                               [&checks] {
                                   // The first call raises the counter to 1 and gives unavailable,
                                   // the second to 2 and gives available. A model that kept its
                                   // first answer would fail the last expectation.
                                   return ++checks < 2 ? OnDeviceAvailability::unavailable(AvailabilityReason::modelNotReady)
                                                       : OnDeviceAvailability::available();
                               });
    EXPECT_FALSE(asking.checkAvailability().isAvailable());
    EXPECT_TRUE(asking.checkAvailability().isAvailable());
}

TEST(OnDeviceModel, StandInsAnswerThroughTheirClosures) {
    StandInMailSummarizer summarizer;
    summarizer.reply = [](OnDeviceMail mail) -> asio::awaitable<std::optional<std::string>> {
        co_return "About " + mail.subject.value_or("nothing");
    };
    StandInMailClassifier classifier;
    classifier.reply = [](OnDeviceMail mail) -> asio::awaitable<std::optional<OnDeviceSignals>> {
        // Depends on the text, so the test also shows that the mail reaches the closure: "Could
        // you send the numbers?" ends in a question mark and gives true.
        co_return OnDeviceSignals{.asksForAction = mail.text.ends_with("?"), .isReceipt = false, .isFromPerson = true};
    };
    ManualMainExecutor main;
    const OnDeviceMail mail{std::nullopt, "Budget", "Could you send the numbers?"};
    EXPECT_EQ(main.run(summarizer.summarize(mail)), "About Budget");
    EXPECT_EQ(main.run(classifier.classify(mail)), (OnDeviceSignals{true, false, true}));
}

TEST(OnDeviceMail, ComparesAndHashesOverEveryField) {
    const OnDeviceMail mail{"ann@example.com", "Budget", "Text"};
    const std::hash<OnDeviceMail> hash;
    EXPECT_EQ(hash(mail), hash(OnDeviceMail{"ann@example.com", "Budget", "Text"}));
    // Each variant changes one field: no sender, an empty subject, a trailing space in the text. A
    // field left out of the comparison or the hash would make one of them match.
    for (const auto& other : {OnDeviceMail{std::nullopt, "Budget", "Text"}, OnDeviceMail{"ann@example.com", "", "Text"},
                              OnDeviceMail{"ann@example.com", "Budget", "Text "}}) {
        EXPECT_NE(mail, other);
        EXPECT_NE(hash(mail), hash(other));
    }
}

}  // namespace
}  // namespace velmo
