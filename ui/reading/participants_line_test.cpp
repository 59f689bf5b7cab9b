/*
 * Checks which parts are built for a thread, and how parts are joined on one line or split over
 * two. The first test runs a table of threads through make with a fixed wording and a small table
 * of space names. The second fills the parts by hand, so it depends on neither.
 */
#include "ui/reading/participants_line.hpp"

#include <gtest/gtest.h>

#include <map>

#include "ui/reading/thread_wording.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {
namespace {

// The fixed time, UTC calendar and en_US locale keep the expected texts independent of the
// machine, such as the comma in 1,234. The user's own address is not among the participants below.
ThreadWording wording() {
    return ThreadWording(std::chrono::system_clock::time_point(std::chrono::hours(490000)), *Calendar::gregorian("UTC"),
                         *Locale::named("en_US"), {"me@example.com"});
}

ThreadSummary thread(std::int64_t messageCount, std::vector<std::string> spaceIDs = {}) {
    ThreadSummary made;
    made.id = {"a", "t"};
    // One participant has a name and the other only an address, so each expected line shows both
    // forms.
    made.participants = {{"Ada", "ada@example.com"}, {"", "bo@example.com"}};
    made.messageCount = messageCount;
    made.spaceIDs = std::move(spaceIDs);
    return made;
}

// There is no entry for s2, which makes it the id without a name in the cases below.
std::optional<std::string> knownSpace(const std::string& id) {
    static const std::map<std::string, std::string> names{{"s1", "Work"}, {"s3", "Travel"}};
    const auto found = names.find(id);
    if (found == names.end()) return std::nullopt;
    return found->second;
}

TEST(ParticipantsLine, NamesItsPartsInOrderAndLeavesOutWhatIsMissing) {
    // The space cases keep the count at 1, so the names follow the participants directly. The last
    // case has all four parts and fixes their order.
    const struct {
        const char* name;
        ThreadSummary thread;
        std::size_t loaded;
        std::optional<std::string> account;
        std::vector<std::string> parts;
    } cases[] = {
        {"one message alone", thread(1), 1, std::nullopt, {"Ada and bo@example.com"}},
        {"the summary counts one, the pane has loaded two", thread(1), 2, std::nullopt,
         {"Ada and bo@example.com", "2\u00a0messages"}},
        {"the summary ahead of the pane", thread(1234), 0, std::nullopt,
         {"Ada and bo@example.com", "1,234\u00a0messages"}},
        {"unnamed spaces are left out", thread(1, {"s3", "s2", "s1"}), 0, std::nullopt,
         {"Ada and bo@example.com", "Travel, Work"}},
        {"no space has a name", thread(1, {"s2"}), 0, std::nullopt, {"Ada and bo@example.com"}},
        {"an account label of a window with several", thread(3, {"s1"}), 0, "work",
         {"Ada and bo@example.com", "3\u00a0messages", "Work", "work"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the whole list also catches an extra part or a wrong order.
        EXPECT_EQ(ParticipantsLine::make(c.thread, c.loaded, wording(), knownSpace, c.account).parts, c.parts);
    }
}

TEST(ParticipantsLine, JoinsOnOneLineOrPutsTheParticipantsAboveTheRest) {
    const ParticipantsLine full{{"Ada", "3\u00a0messages", "Work"}};
    EXPECT_EQ(full.oneLine(), "Ada  \u00b7  3\u00a0messages  \u00b7  Work");
    EXPECT_EQ(full.firstLine(), "Ada");
    EXPECT_EQ(full.secondLine(), "3\u00a0messages  \u00b7  Work");

    // A lone part gets no trailing separator, and the second line is absent rather than an empty
    // string.
    const ParticipantsLine alone{{"Ada"}};
    EXPECT_EQ(alone.oneLine(), "Ada");
    EXPECT_EQ(alone.secondLine(), std::nullopt);
}

}  // namespace
}  // namespace velmo
