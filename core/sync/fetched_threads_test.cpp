#include "core/sync/fetched_threads.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace velmo {
namespace {

TEST(FetchedThreads, KeepsTheMostSevereProblemAndTheLaterOfEquals) {
    using P = SyncProblem;
    const struct {
        const char* name;
        std::vector<P> seen;
        P kept;
    } cases[] = {
        {"equal severity, the later wins", {P::missingPermission, P::blockedByAdmin}, P::blockedByAdmin},
        {"a refusal outranks a rate limit", {P::refused, P::rateLimited}, P::refused},
        {"a daily limit outranks a rate limit", {P::rateLimited, P::dailyLimit}, P::dailyLimit},
        {"a refusal outranks a daily limit", {P::dailyLimit, P::refused, P::dailyLimit}, P::refused},
        {"a disabled interface outranks a refusal", {P::apiNotEnabled, P::refused}, P::apiNotEnabled},
        {"two rate limits", {P::rateLimited, P::rateLimited}, P::rateLimited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SyncProblem> kept;
        for (const P problem : c.seen) FetchedThreads::mergeProblem(kept, problem);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(FetchedThreads, CountsFailuresAndListsTheThrottledOnes) {
    FetchedThreads fetched;
    fetched.recordFailure("t1", std::nullopt);
    EXPECT_EQ(fetched.failed, 1);
    EXPECT_EQ(fetched.problem, std::nullopt);

    fetched.recordFailure("t2", SyncProblem::rateLimited);
    fetched.recordFailure("t3", SyncProblem::refused);
    fetched.recordFailure("t4", SyncProblem::rateLimited);
    EXPECT_EQ(fetched.failed, 4);
    EXPECT_EQ(fetched.rateLimited, (std::vector<std::string>{"t2", "t4"}));
    EXPECT_EQ(fetched.problem, SyncProblem::refused);
    EXPECT_TRUE(fetched.missing.empty());
}

}  // namespace
}  // namespace velmo
