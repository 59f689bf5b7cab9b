#include "app/composer/outgoing_line_view.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/trays/countdown_ring.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/composer/composer_model_fixture.hpp"

using namespace std::chrono_literals;

namespace velmo {
namespace {

const WallTime kOutgoingNow = WallTime{} + std::chrono::hours(3000);

ComposerOutgoingLine outgoingLineOf(ComposerOutgoingLine::Kind kind, ComposeSendPhase phase, std::string subject) {
    return ComposerOutgoingLine{.id = "s1",
                                .kind = std::move(kind),
                                .text = "Couldn\u2019t send. The mail server didn\u2019t accept it.",
                                .status = {.id = "s1", .draftID = "d1", .subject = std::move(subject), .phase = phase}};
}

}  // namespace

TEST(OutgoingLineView, TheUndoWindowShowsItsRingAndTheSecondsLeft) {
    GtkStarted started;
    ComposerFixture composer;
    WallTime now = kOutgoingNow;
    OutgoingLineView view(composer.model,
                          outgoingLineOf(ComposerOutgoingLine::Kind::undoable(now + 9200ms, now - 800ms),
                                         ComposeSendPhase::scheduled(now + 9200ms), "Lunch"),
                          false, [&] { return now; });
    EXPECT_NE(view.ring(), nullptr);
    EXPECT_EQ(view.text().get_text(), "Sending in 10 s");
    ASSERT_EQ(view.buttons().size(), 1u);
    g_signal_emit_by_name(view.buttons()[0]->button().gobj(), "clicked");
    composer.main.runUntilIdle();
    EXPECT_EQ(composer.back->undoneSends, std::vector<std::string>{"s1"});
}

TEST(OutgoingLineView, TheSecondsChangeAtTheTicksOfTheWindowsOwnTimeline) {
    GtkStarted started;
    ComposerFixture composer;
    WallTime now = kOutgoingNow;
    // The window opened 0.995 s ago: its next second comes in 5 ms, whatever the clock's seconds.
    OutgoingLineView view(composer.model,
                          outgoingLineOf(ComposerOutgoingLine::Kind::undoable(now + 3005ms, now - 995ms),
                                         ComposeSendPhase::scheduled(now + 3005ms), "Lunch"),
                          false, [&] { return now; });
    EXPECT_EQ(view.text().get_text(), "Sending in 4 s");
    now += 1s;
    EXPECT_TRUE(iterateMainLoopUntil([&] { return view.text().get_text() == "Sending in 3 s"; }));
}

TEST(OutgoingLineView, AFailedLineNamesItsSubjectInTheDangerColourAndEditAfterTheModelWentDoesNothing) {
    GtkStarted started;
    auto composer = std::make_unique<ComposerFixture>();
    OutgoingLineView view(composer->model,
                          outgoingLineOf(ComposerOutgoingLine::Kind::failed(),
                                         ComposeSendPhase::failed(SendFailureReason::refused), "Subject"),
                          true, [] { return kOutgoingNow; });
    EXPECT_EQ(view.text().get_text(), "Couldn\u2019t send  \u00b7  Subject");
    EXPECT_TRUE(view.text().has_css_class(GtkTokenSheet::foregroundClass(ColorToken::danger)));
    EXPECT_EQ(view.ring(), nullptr);
    ASSERT_EQ(view.buttons().size(), 2u);
    auto back = composer->back;
    composer.reset();
    // Edit, with nothing left to reach.
    g_signal_emit_by_name(view.buttons()[1]->button().gobj(), "clicked");
    EXPECT_TRUE(back->dismissed.empty());
}

TEST(OutgoingLineViewAccessibility, TheLineIsOneGroupNamedByItsText) {
    expectInAccessibleProcess([] {
        ComposerFixture composer;
        OutgoingLineView view(composer.model,
                              outgoingLineOf(ComposerOutgoingLine::Kind::sending(), ComposeSendPhase::sending(), "Lunch"),
                              true, [] { return kOutgoingNow; });
        auto* node = GTK_ACCESSIBLE(view.gobj());
        char* wrong = gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL, view.look().text.c_str());
        const bool held = gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_GROUP) && wrong == nullptr &&
                          view.buttons().empty();
        g_free(wrong);
        return held;
    });
}

}  // namespace velmo
