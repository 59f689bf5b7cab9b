/*
 * Runs real cards in a real window and drives them through `DropWellState`, then checks the texts,
 * the border colours in the render node and the values of the animations. Fades and shakes run on
 * GTK frames, so the tests iterate the main loop until a value is reached, while the state's own
 * work goes through a manual executor and a virtual clock. Each test takes its card out of the
 * window before the card, a local object, is destroyed.
 */
#include "app/trays/drop_well.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>

#include "app/design/render_node_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/window/announcer.hpp"

namespace velmo {
namespace {

class DropWellTest : public testing::Test {
protected:
    void TearDown() override {
        window.destroy();
        // The state goes before the executor is drained, so work it left behind runs with the
        // state already gone.
        state.reset();
        main.runUntilNoWork();
    }
    void present(DropWell& well) {
        window.set_default_size(320, 160);
        window.set_child(well);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return well.get_mapped() && well.get_width() > 0; }));
    }
    // The node may be null, as a fully faded card draws nothing; otherwise this helper owns it and
    // must release it.
    bool drawsBorderOf(DropWell& well, ColorToken token) {
        GskRenderNode* node = widgetRenderNode(well);
        const bool found = hasBorderOfColor(node, *tokenColor(token).gobj());
        if (node != nullptr) gsk_render_node_unref(node);
        return found;
    }
    // A whole drag that ends in a refusal, which raises the state's count of shakes by one.
    void refuse() {
        state->enter(1);
        state->update({DropCandidate("Photos", 0, true)});
        (void)state->drop({DropCandidate("Photos", 0, true)});
    }

    GtkStarted started;
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::unique_ptr<DropWellState> state = std::make_unique<DropWellState>(DropPurpose::attach, main.executor(),
                                                                           clock.sleep(), *Locale::named("en_US"));
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    Gtk::Window window;
};

TEST_F(DropWellTest, ShowsTheStatesWordsInItsFrameOnlyWhileShown) {
    // None of the three files of 4 bytes passes the limit of 10 alone, but together they make 12,
    // which brings up the hint.
    state->limitBytes = [] { return std::int64_t{10}; };
    DropWell well(*state, 12, DropWell::Style::attach, announcer, false);
    present(well);
    EXPECT_FALSE(well.get_can_target());
    EXPECT_FALSE(drawsBorderOf(well, ColorToken::accent));

    state->enter(3);
    state->update({DropCandidate("a", 4, false), DropCandidate("b", 4, false), DropCandidate("c", 4, false)});
    EXPECT_EQ(well.line().get_text(), "Drop 3 files to attach");
    EXPECT_TRUE(well.hint().get_visible());
    // The first 19 characters are the fixed words with their closing space; what follows them is
    // left open.
    EXPECT_EQ(well.hint().get_text().substr(0, 19), "Too large to send: ");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return well.shownFraction() == 1; }));
    EXPECT_TRUE(drawsBorderOf(well, ColorToken::accent));

    state->hide();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return well.shownFraction() == 0; }));
    EXPECT_FALSE(drawsBorderOf(well, ColorToken::accent));
    window.unset_child();
}

TEST_F(DropWellTest, QuietWellIsFramedInTheTertiaryTextColour) {
    DropWell well(*state, 20, DropWell::Style::quiet, announcer, false);
    present(well);
    state->enter(1);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return well.shownFraction() == 1; }));
    EXPECT_TRUE(drawsBorderOf(well, ColorToken::textTertiary));
    EXPECT_FALSE(drawsBorderOf(well, ColorToken::accent));
    window.unset_child();
}

TEST_F(DropWellTest, GivesAVoicelessStateTheAnnouncerAndKeepsAHostsOwn) {
    {
        DropWell well(*state, 12, DropWell::Style::attach, announcer, false);
        present(well);
        state->enter(1);
        // Checked without running the main loop: the state speaks during `enter` itself.
        EXPECT_EQ(announcer->announced, std::vector<std::string>{"Drop to attach"});
        window.unset_child();
    }
    std::vector<std::string> hosts;
    DropWellState own{DropPurpose::newMail, main.executor(), clock.sleep(), *Locale::named("en_US")};
    own.announce = [&](const std::string& text) { hosts.push_back(text); };
    DropWell well(own, 20, DropWell::Style::quiet, announcer, false);
    present(well);
    own.enter(2);
    EXPECT_EQ(hosts, std::vector<std::string>{"Drop to start a new mail with these"});
    // Still the one announcement from the first card, so the second card left the host's voice in
    // place.
    EXPECT_EQ(announcer->announced.size(), 1u);
    window.unset_child();
}

TEST_F(DropWellTest, GrowsInAndShakesOnlyWithoutReducedMotion) {
    DropWell moving(*state, 12, DropWell::Style::attach, announcer, false);
    present(moving);
    state->enter(1);
    // No frame has been awaited yet, so the card is still near its entry scale of 0.98.
    EXPECT_LT(moving.scale(), 1);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return moving.scale() == 1; }));
    refuse();
    // The offset has to leave 0 first; waiting only for 0 would succeed before the shake had
    // begun.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return moving.shakeOffset() != 0; }));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return moving.shakeOffset() == 0; }));
    window.unset_child();

    DropWellState still{DropPurpose::attach, main.executor(), clock.sleep(), *Locale::named("en_US")};
    DropWell reduced(still, 12, DropWell::Style::attach, announcer, true);
    present(reduced);
    still.enter(1);
    // Full size at once, although the fade itself has only begun.
    EXPECT_EQ(reduced.scale(), 1);
    still.update({DropCandidate("Photos", 0, true)});
    (void)still.drop({DropCandidate("Photos", 0, true)});
    EXPECT_EQ(still.shakes(), 1);
    // Several frames are looked at, since a single one could catch a moving card just as its
    // offset is 0.
    for (int frame = 0; frame < 5; ++frame) {
        waitForFrames(reduced);
        EXPECT_EQ(reduced.shakeOffset(), 0);
    }
    window.unset_child();
}

}  // namespace
}  // namespace velmo
