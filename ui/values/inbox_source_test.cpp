/*
 * Checks the stream pair that inbox sources hand out: the producer half yields, finishes or fails,
 * and the consumer half is read one value at a time by blocking the test thread. The last test
 * runs a stub source, whose streams end at once, to reach the attachment behaviour inherited from
 * the base class.
 */
#include "ui/values/inbox_source.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/accounts/attachment_failure.hpp"
#include "platform/async/async_runtime.hpp"

namespace velmo {
namespace {

// No value means that the stream has ended; a test that asks for more values than were yielded,
// without finish or fail first, would wait here.
std::optional<int> nextInboxValue(InboxStream<int>& stream) {
    return blockOn(AsyncRuntime::shared().workers(), stream.next());
}

TEST(InboxStream, SlowConsumerGetsOnlyTheNewestValue) {
    auto made = InboxStream<int>::make();
    auto& stream = made.first;
    EXPECT_TRUE(made.second.yield(1));
    EXPECT_TRUE(made.second.yield(2));
    EXPECT_TRUE(made.second.yield(3));
    // Nothing was read between the three yields, so 1 and 2 have been replaced by 3, though each
    // yield reported success.
    EXPECT_EQ(nextInboxValue(stream), 3);
    EXPECT_TRUE(made.second.yield(4));
    made.second.finish();
    // A value yielded before finish is still delivered; the end comes only after it.
    EXPECT_EQ(nextInboxValue(stream), 4);
    EXPECT_EQ(nextInboxValue(stream), std::nullopt);
    // A null cause tells a regular end from a failed one.
    EXPECT_EQ(stream.endCause(), nullptr);
}

TEST(InboxStream, FailureEndsTheIterationAndIsKeptAsTheCause) {
    auto made = InboxStream<int>::make();
    auto& stream = made.first;
    EXPECT_TRUE(made.second.yield(7));
    made.second.fail(std::make_exception_ptr(std::runtime_error("disk I/O error")));
    // The failure does not overtake the pending 7: the value comes first, then the end, and the
    // cause is read after that.
    EXPECT_EQ(nextInboxValue(stream), 7);
    EXPECT_EQ(nextInboxValue(stream), std::nullopt);
    ASSERT_NE(stream.endCause(), nullptr);
    try {
        std::rethrow_exception(stream.endCause());
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "disk I/O error");
    }
    // Once failed, the stream takes no more values, and yield says so by its result.
    EXPECT_FALSE(made.second.yield(8));
}

TEST(InboxStream, DroppingTheStreamTellsTheProducer) {
    auto made = InboxStream<int>::make();
    bool released = false;
    made.second.onTermination([&released] { released = true; });
    { auto dropped = std::move(made.first); }
    // The stream was moved into a block that has ended, so its destruction alone must have run the
    // handler.
    EXPECT_TRUE(released);
    EXPECT_FALSE(made.second.yield(1));
}

// A source with no files to give: only the attachment default matters here.
class FilelessInboxSource : public InboxSource {
public:
    InboxStream<SidebarSnapshot> sidebar(std::optional<std::string>) override { return ended<SidebarSnapshot>(); }
    InboxStream<ThreadListSnapshot> threads(ThreadQuery) override { return ended<ThreadListSnapshot>(); }
    asio::awaitable<std::vector<Participant>> senders(std::string, int) override { co_return std::vector<Participant>{}; }
    asio::awaitable<void> retry() override { co_return; }
    asio::awaitable<void> setIcon(Icon, std::string) override { co_return; }
    asio::awaitable<void> setTint(SpaceTint, std::string) override { co_return; }
    asio::awaitable<void> setSpaceOrder(std::vector<std::string>) override { co_return; }
    asio::awaitable<void> removeSpace(std::string) override { co_return; }
    InboxStream<ThreadDetail> thread(ThreadID) override { return ended<ThreadDetail>(); }
    asio::awaitable<void> retryBody(std::string, ThreadID) override { co_return; }
    asio::awaitable<std::optional<std::vector<std::uint8_t>>> inlineImage(std::string, std::string, ThreadID) override {
        co_return std::nullopt;
    }

private:
    template <class T>
    static InboxStream<T> ended() {
        auto made = InboxStream<T>::make();
        // Finished before the producer half goes away with this function, so the consumer sees a
        // regular end.
        made.second.finish();
        return std::move(made.first);
    }
};

TEST(InboxSource, AttachmentFilesAreUnavailableByDefault) {
    FilelessInboxSource source;
    // The start value is no fraction, so the check at the end shows that progress was not reported
    // before the failure.
    double reported = -1;
    auto progress = [&reported](double fraction) { reported = fraction; };
    try {
        // The exception thrown inside the coroutine comes out of blockOn on this thread; the FAIL
        // below is reached only if none was thrown.
        blockOn(AsyncRuntime::shared().workers(),
                source.attachmentFile(AttachmentSummary{"m1", "a1", "report.pdf"}, ThreadID{"a", "t1"}, progress));
        FAIL() << "expected AttachmentFailure";
    } catch (const AttachmentFailure& failure) {
        EXPECT_EQ(failure.which(), AttachmentFailure::Case::unavailable);
    }
    EXPECT_EQ(reported, -1);
}

}  // namespace
}  // namespace velmo
