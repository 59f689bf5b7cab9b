#include "core/sending/send_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace velmo {
namespace {

TEST(SendError, TellsEachCaseInItsOwnWords) {
    const struct {
        SendError error;
        SendError::Case which;
        const char* text;
    } cases[] = {
        {SendError::draftMissing(), SendError::Case::draftMissing, "This draft is no longer there."},
        {SendError::accountMissing(), SendError::Case::accountMissing, "The account of this draft is no longer there."},
        {SendError::blocked({SendFriction::NoRecipients{}}), SendError::Case::blocked, "This mail cannot be sent yet."},
        {SendError::alreadySent(), SendError::Case::alreadySent, "This mail has already been sent."},
        {SendError::sourceMissing(), SendError::Case::sourceMissing,
         "There is no sent mail in this thread to send again."},
        {SendError::receiptNotRequested(), SendError::Case::receiptNotRequested,
         "There is no read-receipt request in this message to answer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error.which(), c.which);
        EXPECT_EQ(std::string(c.error.what()), c.text);
        EXPECT_EQ(c.error.friction().has_value(), c.which == SendError::Case::blocked);
    }
}

TEST(SendError, ComparesBlockedErrorsByTheirFriction) {
    const SendError noOne = SendError::blocked({SendFriction::NoRecipients{}});
    const SendError badAddress = SendError::blocked({SendFriction::InvalidAddress{"bob@example"}});
    EXPECT_NE(noOne, badAddress);
    EXPECT_STREQ(noOne.what(), badAddress.what());
    EXPECT_EQ(badAddress, SendError::blocked({SendFriction::InvalidAddress{"bob@example"}}));
    EXPECT_NE(SendError::alreadySent(), SendError::sourceMissing());

    const std::unordered_set<SendError> errors{noOne, badAddress, SendError::alreadySent(),
                                               SendError::blocked({SendFriction::NoRecipients{}})};
    EXPECT_EQ(errors.size(), 3u);
}

}  // namespace
}  // namespace velmo
