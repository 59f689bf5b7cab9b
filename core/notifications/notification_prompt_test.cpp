/*
 * Runs the prompt decision over a table of answers crossed with four desktop verdicts, so each
 * cell is checked on its own.
 */
#include "core/notifications/notification_prompt.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace velmo {
namespace {

using Answer = NotificationPermission::Answer;
using Prompt = NotificationPrompt;

TEST(NotificationPrompt, FollowsTheAnswerAndOnlyForAnOfferTheDesktopsVerdict) {
    // The order here gives the columns of expected their meaning, so adding or moving a verdict
    // means changing each row and the array's size.
    const std::array authorizations{NotificationAuthorization::undetermined(), NotificationAuthorization::denied(),
                                    NotificationAuthorization::authorized(false),
                                    NotificationAuthorization::authorized(true)};
    // Only the offered row varies across its columns: explain for the undetermined verdict, none
    // for the other three. Each other row repeats one prompt, which pins that the verdict has no
    // influence there.
    const struct {
        Answer answer;
        bool saidWhereToTurnOn;
        // For each authorization above, in order.
        std::array<Prompt, 4> expected;
    } cases[] = {
        {Answer::notAsked, false, {Prompt::none(), Prompt::none(), Prompt::none(), Prompt::none()}},
        {Answer::offered, false, {Prompt::explain(), Prompt::none(), Prompt::none(), Prompt::none()}},
        {Answer::accepted, false, {Prompt::none(), Prompt::none(), Prompt::none(), Prompt::none()}},
        {Answer::declinedInApp, false,
         {Prompt::declined(false), Prompt::declined(false), Prompt::declined(false), Prompt::declined(false)}},
        {Answer::declinedInApp, true, {Prompt::none(), Prompt::none(), Prompt::none(), Prompt::none()}},
        {Answer::declinedInSystem, false,
         {Prompt::declined(true), Prompt::declined(true), Prompt::declined(true), Prompt::declined(true)}},
        {Answer::declinedInSystem, true, {Prompt::none(), Prompt::none(), Prompt::none(), Prompt::none()}},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < authorizations.size(); ++i) {
            // Names the failing cell: index 2, for instance, is authorized(false). Without it a
            // mismatch would not tell which row and column it came from.
            SCOPED_TRACE(std::string(rawValue(c.answer)) + (c.saidWhereToTurnOn ? ", told where" : "") +
                         ", authorization " + std::to_string(i));
            EXPECT_EQ(Prompt::decide(authorizations[i], {.answer = c.answer, .saidWhereToTurnOn = c.saidWhereToTurnOn}),
                      c.expected[i]);
        }
    }
}

}  // namespace
}  // namespace velmo
