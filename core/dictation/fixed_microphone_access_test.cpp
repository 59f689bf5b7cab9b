/*
 * Runs requestAccess to completion on a manual executor and checks the returned answer, the
 * resulting status and the request count.
 */
#include "core/dictation/fixed_microphone_access.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_main_executor.hpp"

namespace velmo {
namespace {

TEST(FixedMicrophoneAccess, DecidesAnUndeterminedPermissionOnceAndCountsEveryRequest) {
    ManualMainExecutor main;
    FixedMicrophoneAccess refusing(MicrophoneStatus::undetermined, false);
    EXPECT_FALSE(main.run(refusing.requestAccess()));
    EXPECT_EQ(refusing.status(), MicrophoneStatus::denied);
    // The first request already settled on denied, so this one changes nothing but is still
    // counted, giving 2 below.
    EXPECT_FALSE(main.run(refusing.requestAccess()));
    EXPECT_EQ(refusing.requests(), 2);

    FixedMicrophoneAccess agreeing(MicrophoneStatus::undetermined, true);
    EXPECT_TRUE(main.run(agreeing.requestAccess()));
    EXPECT_EQ(agreeing.status(), MicrophoneStatus::granted);

    // A decided permission is not changed by asking, whatever the answer.
    FixedMicrophoneAccess granted(MicrophoneStatus::granted, false);
    // The preset answer is false, yet access stays allowed because the answer applies just to an
    // undetermined state.
    EXPECT_TRUE(main.run(granted.requestAccess()));
    FixedMicrophoneAccess denied(MicrophoneStatus::denied, true);
    EXPECT_FALSE(main.run(denied.requestAccess()));
    EXPECT_EQ(denied.status(), MicrophoneStatus::denied);
}

}  // namespace
}  // namespace velmo
