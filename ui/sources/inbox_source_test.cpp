/*
 * Pins down what a consumer of an InboxStream sees when it is slow, when the producer ends the
 * stream with or without a cause, and when it drops the stream itself. The stream tests hold both
 * ends of one `make()` pair and pull values through a blocking helper. The last test awaits the
 * default attachment fetch and looks at the error it throws.
 */
#include "ui/sources/inbox_source.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/accounts/attachment_failure.hpp"
#include "platform/async/async_runtime.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {
namespace {

// Blocks the test thread until the worker pool has run `next()`, so the calls happen strictly in
// the order written.
std::optional<int> nextInboxValue(InboxStream<int>& stream) {
    return blockOn(AsyncRuntime::shared().workers(), stream.next());
}

TEST(InboxStream, SlowConsumerGetsOnlyTheNewestValue) {
    auto made = InboxStream<int>::make();
    auto& stream = made.first;
    EXPECT_TRUE(made.second.yield(1));
    EXPECT_TRUE(made.second.yield(2));
    // Nothing has read yet, so 3 replaces 2, which had replaced 1; `yield` still answers true for
    // a value that displaces another.
    EXPECT_TRUE(made.second.yield(3));
    EXPECT_EQ(nextInboxValue(stream), 3);
    EXPECT_TRUE(made.second.yield(4));
    // Finishing does not discard the waiting 4: it is delivered first, and only the call after it
    // reports the end.
    made.second.finish();
    EXPECT_EQ(nextInboxValue(stream), 4);
    EXPECT_EQ(nextInboxValue(stream), std::nullopt);
    EXPECT_EQ(stream.endCause(), nullptr);
}

TEST(InboxStream, FailureEndsTheIterationAndIsKeptAsTheCause) {
    auto made = InboxStream<int>::make();
    auto& stream = made.first;
    EXPECT_TRUE(made.second.yield(7));
    made.second.fail(std::make_exception_ptr(std::runtime_error("disk I/O error")));
    EXPECT_EQ(nextInboxValue(stream), 7);
    EXPECT_EQ(nextInboxValue(stream), std::nullopt);
    ASSERT_NE(stream.endCause(), nullptr);
    try {
        std::rethrow_exception(stream.endCause());
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "disk I/O error");
    }
    // A failed stream takes no more values, and `yield` tells the producer so by answering false.
    EXPECT_FALSE(made.second.yield(8));
}

TEST(InboxStream, DroppingTheStreamTellsTheProducer) {
    auto made = InboxStream<int>::make();
    bool released = false;
    made.second.onTermination([&released] { released = true; });
    { auto dropped = std::move(made.first); }
    // Checked without waiting, so the termination handler must have run by the time the dropped
    // stream's scope closed.
    EXPECT_TRUE(released);
    EXPECT_FALSE(made.second.yield(1));
}

TEST(InboxSource, AttachmentFilesAreUnavailableByDefault) {
    EmptyInboxSource source;
    // Starts outside the 0 to 1 range of real progress, so a single report would change it.
    double reported = -1;
    auto progress = [&reported](double fraction) { reported = fraction; };
    try {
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
