/*
 * Checks the choice of notice as a table of inputs against the expected title, then takes one
 * notice of each kind and checks its label, tray, selection and action.
 */
#include "ui/window/foot_notice.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

TEST(FootNotice, AnUpdateReadyWinsThenTheWhatsNewLineWhileShownOrItsTrayIsOpen) {
    const InboxTray whatsNewTray{InboxTray::WhatsNew{}};
    const InboxTray accountsTray{InboxTray::Accounts{}};
    // No value and false are different cases here: std::nullopt leaves out the updater or the
    // what's-new model altogether, while false supplies one with nothing to show.
    const struct {
        const char* name;
        std::optional<bool> updateReady;  // none: no updater
        std::optional<bool> lineShows;    // none: no what's-new model
        std::optional<InboxTray> openTray;
        std::optional<std::string> expected;
    } cases[] = {
        {"nothing to tell", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"an update ready beats the line", true, true, std::nullopt, "Update ready \u00B7 Restart"},
        {"an update not ready yet", false, true, std::nullopt, "New in 2.1"},
        {"no updater", std::nullopt, true, std::nullopt, "New in 2.1"},
        {"the line hidden but its tray open", false, false, whatsNewTray, "New in 2.1"},
        {"the line hidden, another tray open", false, false, accountsTray, std::nullopt},
        {"an updater idle, no what's new", false, std::nullopt, whatsNewTray, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::optional<FootUpdate> updater;
        if (test.updateReady) updater = FootUpdate{*test.updateReady, [] {}};
        std::optional<FootWhatsNew> whatsNew;
        if (test.lineShows) whatsNew = FootWhatsNew{"New in 2.1", *test.lineShows, [] {}};
        const auto notice = FootNotice::current(updater, whatsNew, test.openTray);
        // Reducing the notice to an optional title lets a missing notice and a wrong one both fail
        // as plain mismatches, without reading through an empty optional.
        EXPECT_EQ(notice ? std::optional<std::string>(notice->title) : std::nullopt, test.expected);
    }
}

// The two counters tell whose action ran, so a callback wired to the wrong notice would show up in
// the other count.
TEST(FootNotice, EachNoticeSpeaksActsAndAnchorsItsOwnWay) {
    int restarts = 0;
    int toggles = 0;
    const FootUpdate updater{true, [&] { ++restarts; }};
    const FootWhatsNew whatsNew{"New in 2.1", true, [&] { ++toggles; }};
    const InboxTray whatsNewTray{InboxTray::WhatsNew{}};

    // The what's-new line shows and its tray is open, so both of its conditions hold, and the
    // update still wins.
    const auto update = FootNotice::current(updater, whatsNew, whatsNewTray);
    ASSERT_TRUE(update);
    // The middle dot is spelled as its two UTF-8 bytes, which holds the title constant to that
    // encoding.
    EXPECT_EQ(update->title, "Update ready \xC2\xB7 Restart");
    EXPECT_EQ(update->spokenLabel, "Update ready, restart to install");
    EXPECT_EQ(update->tray, std::nullopt);
    // Without a tray of its own, the update notice is never shown selected.
    EXPECT_FALSE(update->isSelected(whatsNewTray));
    update->action();
    EXPECT_EQ(restarts, 1);

    // This updater is present but not ready, so the line is chosen. Its restart still feeds the
    // counter, which must stay at one after the line's action runs.
    const auto line = FootNotice::current(FootUpdate{false, [&] { ++restarts; }}, whatsNew, whatsNewTray);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->spokenLabel, "New in 2.1");
    EXPECT_EQ(line->tray, whatsNewTray);
    EXPECT_TRUE(line->isSelected(whatsNewTray));
    EXPECT_FALSE(line->isSelected(std::nullopt));
    line->action();
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(restarts, 1);
}

}  // namespace
}  // namespace velmo
