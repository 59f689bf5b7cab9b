/*
 * Exercises the structure card against an onboarding model: row order and shortcuts, layout,
 * deal-in, dragging, renaming, row actions and accessibility. Tests build a plan, hand its model
 * to the fixture's `show`, then act on the model or the card and compare both. Model changes need
 * `settle()` or `refresh()` before the card's rows are read again, and row pointers should be
 * fetched anew after that. The deal-in moves only through `advanceTo`, so its timing does not
 * depend on how fast the test runs.
 */
#include "app/onboarding/structure_content.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/onboarding/onboarding_cards.hpp"
#include "ui/onboarding/onboarding_model_fixture.hpp"

namespace velmo {
namespace {

// The id doubles as the name, so a test can find a row and check its text with one string.
PlannedSpace customRow(const std::string& id) { return PlannedSpace::make(id, id, Icon::label, PlannedSpace::Custom{}); }

// The structure card with the spaces `ids` (all ticked unless in `unticked`) and suggestions.
OnboardingState structureOf(std::vector<std::string> ids, std::vector<std::string> more = {},
                            std::set<std::string> unticked = {}) {
    // Suggestions are left out of the ticks, so a test that needs one ticked toggles it on the
    // model. The replacement plan takes over the defaults of the plan that `cardState` made.
    OnboardingState state = cardState(OnboardingStep::structure);
    state.editPlan([&](OnboardingPlan& plan) {
        std::vector<PlannedSpace> spaces;
        for (const std::string& id : ids) spaces.push_back(customRow(id));
        std::vector<PlannedSpace> suggestions;
        for (const std::string& id : more) suggestions.push_back(customRow(id));
        plan = OnboardingPlan(spaces, plan.defaults, suggestions);
        std::set<std::string> ticks;
        for (const std::string& id : ids) {
            if (!unticked.contains(id)) ticks.insert(id);
        }
        // Ticks are assigned after the plan is replaced, since the assignment above would
        // overwrite them.
        plan.ticks = ticks;
    });
    return state;
}

std::string captionOf(StructureContent& card) { return card.heading().detail()->get_text().raw(); }

// The order the model holds, without suggestions. Comparing it as well as `rowKeys()` tells a move
// that reached the model from one that is merely drawn.
std::vector<std::string> plannedIDs(const OnboardingModel& model) {
    std::vector<std::string> ids;
    for (const PlannedSpace& space : model.plan().spaces) ids.push_back(space.id);
    return ids;
}

struct StructureContentTest : OnboardingModelTest {
    // GTK has to be initialised before the first widget is constructed, so this happens ahead of
    // any `show`.
    StructureContentTest() { initGtkForTests(); }
    ~StructureContentTest() override {
        if (window) {
            // The card belongs to `content`, not to the window, so it is taken out before the
            // window is destroyed.
            window->unset_child();
            window->destroy();
        }
    }

    // Puts a new card for the model in a new window and returns once it is mapped and has a width.
    // Each call replaces `content`, so a reference from an earlier call is dead afterwards; the
    // model may be reused, which is how tests come back to the card.
    StructureContent& show(const std::shared_ptr<OnboardingModel>& model, StructureContent::Options options = {}) {
        // Overrides whatever the caller passed: with the frame clock running, rows could deal in
        // between two expectations.
        options.followsFrameClock = false;
        window = std::make_unique<Gtk::Window>();
        window->set_default_size(800, 900);
        content = std::make_unique<StructureContent>(model, options);
        window->set_child(*content);
        window->present();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return content->get_mapped() && content->get_width() > 0; }));
        return *content;
    }

    // The model's changes reach the card at the next turn of the main loop.
    void settle() { iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); }); }

    std::unique_ptr<Gtk::Window> window;
    std::unique_ptr<StructureContent> content;
};

TEST_F(StructureContentTest, TheCaptionAndTheRowsFollowThePlan) {
    // Ticked are a and c, and d once toggled. Shortcut numbers count ticked rows only, so c gets
    // Ctrl+2 although it stands third, and b gets none.
    auto model = make(structureOf({"a", "b", "c"}, {"d"}, {"b"}));
    model->toggleTick("d");
    StructureContent& card = show(model);
    EXPECT_EQ(captionOf(card), StructureCardLook::kCaption);
    EXPECT_EQ(card.rowKeys(), (std::vector<std::string>{"all", "a", "b", "c", "new"}));
    EXPECT_EQ(card.allRow().fields().key, "Ctrl+0");
    EXPECT_EQ(card.row("a")->planRow()->fields().key, "Ctrl+1");
    EXPECT_EQ(card.row("b")->planRow()->fields().key, std::nullopt);
    EXPECT_EQ(card.row("c")->planRow()->fields().key, "Ctrl+2");
    EXPECT_EQ(card.row("d")->planRow()->fields().key, "Ctrl+3") << "the ticked suggestion comes after them";
    EXPECT_TRUE(card.row("d")->isCompact());
    EXPECT_TRUE(card.moreSection().get_visible());

    // With b unticked from the start, toggling these three leaves no tick at all, which changes
    // the caption but removes no row.
    for (const std::string id : {"a", "c", "d"}) model->toggleTick(id);
    settle();
    EXPECT_EQ(captionOf(card), StructureCardLook::kNoneTicked);
    EXPECT_EQ(card.rowKeys(), (std::vector<std::string>{"all", "a", "b", "c", "new"})) << "the rows stay";
    EXPECT_EQ(card.row("a")->planRow()->fields().key, std::nullopt);
    EXPECT_FALSE(card.row("a")->isTicked());

    auto empty = make(structureOf({}));
    StructureContent& bare = show(empty);
    EXPECT_EQ(captionOf(bare), StructureCardLook::kNoSpaces);
    EXPECT_FALSE(bare.moreSection().get_visible());
}

TEST_F(StructureContentTest, TheNewSpaceRowGoesOnceTwelveSpacesOrTicksAreThere) {
    auto full = make(structureWithTicks(12));
    EXPECT_EQ(show(full).rowKeys().back(), full->plan().spaces.back().id);
    std::vector<std::string> eleven;
    for (int i = 0; i < 11; ++i) eleven.push_back("s" + std::to_string(i));
    // Eleven spaces alone would leave room for the New space row; the ticked suggestion brings the
    // ticks to twelve and takes it away.
    auto ticked = make(structureOf(eleven, {"x"}));
    ticked->toggleTick("x");
    EXPECT_EQ(show(ticked).rowKeys().back(), "s10") << "a ticked suggestion counts among the twelve";
    auto room = make(structureWithTicks(11));
    EXPECT_EQ(show(room).rowKeys().back(), "new");
}

TEST_F(StructureContentTest, TheSummaryFollowsTheDefaultsAndTheFocusedSpace) {
    auto model = make(structureOf({"a", "b"}));
    StructureContent& wide = show(model, {.isWide = true});
    const std::vector<std::string> lines = StructureCardLook::summaryLines(model->plan().defaults);
    EXPECT_EQ(wide.summaryTexts(), lines);
    EXPECT_EQ(*model->focusedSpace, "a") << "the card starts on its first row";
    model->moveFocus(1);
    settle();
    EXPECT_EQ(wide.focusedDetail(), (std::pair<std::string, std::string>{"b", "Threads you add with the space bar"}));
    // The same model still has b focused, so the missing detail comes from the layout and not from
    // a lost focus.
    StructureContent& narrow = show(model, {.isWide = false});
    EXPECT_EQ(narrow.focusedDetail(), std::nullopt) << "no detail beside the rows in the narrow layout";
}

// Where the widget stands in the card, once laid out.
double leftIn(Gtk::Widget& widget, Gtk::Widget& card) {
    graphene_rect_t bounds;
    // Bounds are computed in the card's coordinates, so names nested in different rows can be
    // compared directly.
    EXPECT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(widget.gobj()), GTK_WIDGET(card.gobj()), &bounds));
    return bounds.origin.x;
}

TEST_F(StructureContentTest, TheAllRowsNameLinesUpWithTheSpacesNames) {
    auto model = make(structureOf({"a", "b"}, {"c"}));
    StructureContent& card = show(model, {.isWide = true});
    PlanRow* spaceRow = card.row("a")->planRow();
    ASSERT_NE(spaceRow, nullptr);
    // Widths are zero until the first allocation, and comparing before it would pass on two zeros.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return card.allRow().name().get_width() > 0 && spaceRow->name().get_width() > 0; }));
    EXPECT_EQ(card.allRow().tickSlot().get_width(), spaceRow->tickSlot().get_width());
    EXPECT_DOUBLE_EQ(leftIn(card.allRow().name(), card), leftIn(spaceRow->name(), card));
}

TEST_F(StructureContentTest, TheWideCardKeepsItsSpaceColumnAt340AndShortensTheSummaryBeforeTheName) {
    // Spaces from Gmail labels, whose summaries name the label again: too long for the column.
    const auto labelRow = [](const std::string& name) {
        // Name and summary together must exceed the column, or neither would be shortened and the
        // test would show nothing.
        return PlannedSpace::make(name, name, Icon::label, PlannedSpace::Label{.name = name + " from every shop and bank"});
    };
    OnboardingState state = cardState(OnboardingStep::structure);
    state.editPlan([&](OnboardingPlan& plan) {
        plan = OnboardingPlan({labelRow("Receipts and invoices")}, plan.defaults, {labelRow("Accountants and advisers")});
        plan.ticks = {"Receipts and invoices"};
    });
    auto model = make(state);
    StructureContent& card = show(model, {.isWide = true});
    settle();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return card.hintLine().get_width() > 0; }));
    // The hint line's parent is the space column, which the card does not expose itself.
    EXPECT_EQ(card.hintLine().get_parent()->get_width(), StructureCardLook::kSpaceColumnWidth);
    // The first is a planned row and the second a compact suggestion, so both row forms are held
    // to the same rule.
    for (const std::string id : {"Receipts and invoices", "Accountants and advisers"}) {
        SCOPED_TRACE(id);
        PlanRow* row = card.row(id)->planRow();
        ASSERT_NE(row, nullptr);
        int natural = 0;
        int ignored = 0;
        // The natural width without a height constraint is what the whole name needs; an
        // allocation at least that wide means it is not cut. The minimum and both baselines are
        // discarded into `ignored`.
        row->name().measure(Gtk::Orientation::HORIZONTAL, -1, ignored, natural, ignored, ignored);
        EXPECT_GE(row->name().get_width(), natural) << "the name is whole";
        EXPECT_TRUE(pango_layout_is_ellipsized(row->summary().get_layout()->gobj())) << "the summary is shortened";
        EXPECT_GT(row->summary().get_width(), 0);
    }
}

TEST_F(StructureContentTest, RowsDealInOnTheFrameClockOncePerRun) {
    std::vector<std::string> seven{"s0", "s1", "s2", "s3", "s4", "s5", "s6"};
    auto model = make(structureOf(seven, {"more"}));
    StructureContent& card = show(model);
    EXPECT_EQ(card.dealt(), 0);
    EXPECT_EQ(card.rowOpacity("all"), 0);
    EXPECT_EQ(card.rowLowering("all"), StructureCardLook::kDealLowering);
    // The first call sets the start time and shows the All row at once; 5.0 is arbitrary, as later
    // calls count from it.
    card.advanceTo(5.0);
    EXPECT_TRUE(card.showsRow("all"));
    EXPECT_FALSE(card.showsRow("s0"));
    // The run counts as dealt from the first step, not from the last.
    EXPECT_TRUE(model->hasDealtSpaces);
    for (int step = 1; step <= 4; ++step) {
        // One item follows every 0.06 seconds: 5.06 shows s0, 5.12 shows s1, and 5.24 shows s3
        // while s4 still waits.
        card.advanceTo(5.0 + 0.06 * step);
        EXPECT_TRUE(card.showsRow(seven[step - 1])) << "step " << step;
        EXPECT_FALSE(card.showsRow(seven[step])) << "step " << step;
    }
    EXPECT_FALSE(card.showsRow("new"));
    EXPECT_FALSE(card.showsMoreSection());
    // The fifth step, 0.30 seconds after the start, shows everything left together, so a long plan
    // takes no longer than this.
    card.advanceTo(5.3);
    for (const std::string& key : {std::string("s4"), std::string("s5"), std::string("s6"), std::string("new")}) {
        EXPECT_TRUE(card.showsRow(key)) << key;
    }
    EXPECT_TRUE(card.showsMoreSection());

    // A second card on the same model needs no `advanceTo`: the model remembers the deal-in, so
    // all rows are there at full opacity.
    StructureContent& again = show(model);
    EXPECT_TRUE(again.showsRow("s6") && again.showsRow("new") && again.showsMoreSection()) << "coming back";
    EXPECT_EQ(again.rowOpacity("s6"), 1);
    EXPECT_EQ(again.rowLowering("s6"), 0);

    auto reduced = make(structureOf(seven));
    StructureContent& still = show(reduced, {.reduceMotion = true});
    EXPECT_EQ(still.rowLowering("s3"), 0) << "never lowered";
    still.advanceTo(1.0);
    EXPECT_TRUE(still.showsRow("s6") && still.showsRow("new"));

    auto empty = make(structureOf({}));
    StructureContent& bare = show(empty);
    bare.advanceTo(2.0);
    EXPECT_TRUE(bare.showsRow("all"));
    EXPECT_FALSE(bare.showsRow("new"));
    // Without spaces the New space row is the next item after All, so it arrives one step later,
    // at 0.06 seconds.
    bare.advanceTo(2.06);
    EXPECT_TRUE(bare.showsRow("new"));
}

TEST_F(StructureContentTest, ADragMovesRowsByWholePitchesAndTheDroppedRowSettles) {
    auto model = make(structureOf({"r0", "r1", "r2", "r3", "r4"}, {"m"}));
    StructureContent& card = show(model);
    // Rows are 46 points apart and the target changes at half of that: 22 keeps the row at 1, 23
    // takes it to 2.
    card.dragChanged("r1", 22);
    EXPECT_EQ(card.drag()->target, 1);
    EXPECT_EQ(card.rowOffsetTarget("r2"), 0) << "22 points move no other row";
    EXPECT_EQ(card.rowOffset("r1"), 22) << "the dragged row follows the pointer";
    card.dragChanged("r1", 23);
    EXPECT_EQ(card.drag()->target, 2);
    EXPECT_EQ(card.rowOffsetTarget("r2"), -46);
    // The travel is measured from where the drag began, not from the previous call: -23 after 23
    // gives target 0, not 1.
    card.dragChanged("r1", -23);
    EXPECT_EQ(card.drag()->target, 0);
    EXPECT_EQ(card.rowOffsetTarget("r0"), 46);
    EXPECT_EQ(card.rowOffsetTarget("r2"), 0);
    // 100 / 46 is about 2.17, so the row moves two places, from 1 to 3, and the two rows it passes
    // shift up by one pitch each.
    card.dragChanged("r1", 100);
    EXPECT_EQ(card.drag()->target, 3);
    EXPECT_EQ(card.rowOffsetTarget("r2"), -46);
    EXPECT_EQ(card.rowOffsetTarget("r3"), -46);
    EXPECT_EQ(card.rowOffsetTarget("r4"), 0);
    card.dragEnded();
    EXPECT_EQ(plannedIDs(*model), (std::vector<std::string>{"r0", "r2", "r3", "r1", "r4"}));
    // Read without running the main loop first: the drop itself puts the rows in their new order.
    EXPECT_EQ(card.rowKeys(), (std::vector<std::string>{"all", "r0", "r2", "r3", "r1", "r4", "new"}));
    EXPECT_FALSE(card.drag());
    // Two places account for 92 of the 100 points, so the row starts 8 points below its new slot
    // and does not jump on release.
    EXPECT_EQ(card.settle(), (RowSettle{.id = "r1", .offset = 8})) << "drawn where the pointer left it";
    EXPECT_EQ(card.rowOffset("r1"), 8);
    EXPECT_EQ(card.rowOffset("r2"), 0);
    // The next turn of the main loop clears the settle state, which sets the offset's target to
    // zero.
    settle();
    EXPECT_FALSE(card.settle());
    EXPECT_EQ(card.rowOffsetTarget("r1"), 0) << "it glides into its slot";

    // Targets are clamped to the list: the first row dragged up stays at 0 and the last dragged
    // down stays at 4.
    card.dragChanged("r0", -300);
    card.dragEnded();
    card.dragChanged("r4", 300);
    card.dragEnded();
    EXPECT_EQ(plannedIDs(*model), (std::vector<std::string>{"r0", "r2", "r3", "r1", "r4"})) << "the ends keep the order";

    card.dragChanged("m", 60);
    EXPECT_FALSE(card.drag()) << "a suggestion does not drag";
    model->startRename(std::string("r2"));
    card.dragChanged("r2", 60);
    EXPECT_FALSE(card.drag()) << "nor a row while a name is edited";
    model->cancelRename();

    auto still = make(structureOf({"r0", "r1", "r2"}));
    StructureContent& reduced = show(still, {.reduceMotion = true});
    // 50 points are just over one pitch, so r0 targets place 1 and r1 moves up by 46 with no
    // spring in between.
    reduced.dragChanged("r0", 50);
    EXPECT_EQ(reduced.rowOffset("r1"), -46) << "with reduced motion the rows jump aside";
    reduced.dragEnded();
    EXPECT_FALSE(reduced.settle()) << "and the dropped row shows in its slot at once";
    EXPECT_EQ(reduced.rowOffset("r0"), 0);
    EXPECT_EQ(plannedIDs(*still), (std::vector<std::string>{"r1", "r0", "r2"}));
}

TEST_F(StructureContentTest, RenamingCleansTheNameAndANewSpaceStartsEmpty) {
    auto model = make(structureOf({"a", "b"}));
    StructureContent& card = show(model);
    // Plays a whole rename: the model starts it, the rebuilt row shows its field, and the entry's
    // "activate" signal commits the text as Enter would.
    const auto rename = [&](const std::string& id, const std::string& typed) {
        model->startRename(id);
        settle();
        RenameRow* field = card.row(id)->renameRow();
        Gtk::Widget* focus = window->get_focus();
        // The focus is expected on a widget inside the field, so this checks ancestry rather than
        // equality.
        EXPECT_TRUE(field && focus && focus->is_ancestor(field->field())) << "typing goes into the field";
        if (!field) return;
        field->field().set_text(typed);
        g_signal_emit_by_name(field->field().gobj(), "activate");
        settle();
    };
    const auto nameOf = [&](const std::string& id) { return card.row(id)->planRow()->fields().name; };
    rename("a", "  My   clients  ");
    EXPECT_EQ(nameOf("a"), "My clients");
    rename("a", "   ");
    EXPECT_EQ(nameOf("a"), "My clients") << "blank keeps the name";
    rename("b", std::string(70, 'x'));
    EXPECT_EQ(nameOf("b"), std::string(60, 'x'));

    g_signal_emit_by_name(card.newSpaceButton()->button().gobj(), "clicked");
    settle();
    // The new space is appended to the plan, so its id is read from the end.
    const std::string added = model->plan().spaces.back().id;
    RenameRow* field = card.row(added)->renameRow();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->field().get_text(), "");
    // Committing an empty field gives a new space its default name, whereas the blank entry above
    // kept the name the space already had.
    g_signal_emit_by_name(field->field().gobj(), "activate");
    settle();
    EXPECT_EQ(nameOf(added), "New space");
}

TEST_F(StructureContentTest, TheRowActionsRenameAndMoveThroughTheModel) {
    auto model = make(structureOf({"a", "b", "c"}, {"m"}));
    StructureContent& card = show(model);
    EXPECT_TRUE(gtk_widget_activate_action(GTK_WIDGET(card.row("a")->gobj()), "row.move-down", nullptr));
    settle();
    EXPECT_EQ(plannedIDs(*model), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(*model->focusedSpace, "a");
    // Moving the first suggestion up takes it out of the More section and makes it the last
    // planned space.
    gtk_widget_activate_action(GTK_WIDGET(card.row("m")->gobj()), "row.move-up", nullptr);
    settle();
    EXPECT_EQ(plannedIDs(*model), (std::vector<std::string>{"b", "a", "c", "m"})) << "the first suggestion joins the end";
    gtk_widget_activate_action(GTK_WIDGET(card.row("c")->gobj()), "row.rename", nullptr);
    settle();
    EXPECT_EQ(*model->renamingSpace, "c");
    gtk_widget_activate_action(GTK_WIDGET(card.row("a")->gobj()), "row.move-up", nullptr);
    settle();
    EXPECT_EQ(plannedIDs(*model), (std::vector<std::string>{"b", "a", "c", "m"})) << "no move while renaming";
    model->cancelRename();
    settle();

    // With no point given, the menu opens at the row's centre.
    StructureRow* row = card.row("b");
    EXPECT_TRUE(row->openMenu());
    EXPECT_TRUE(row->isMenuOpen());
}

TEST_F(StructureContentTest, AssistiveTechnologiesHearTheRowsAndTheirTicks) {
    expectInAccessibleProcess([this] {
        OnboardingState state = cardState(OnboardingStep::structure);
        state.answers.purposes = {MailPurpose::work, MailPurpose::personal};
        auto model = make(state);
        StructureContent card(model, {.followsFrameClock = false});
        // Copied from the plan, so the id and the spoken name stay usable after the tick changes
        // the model.
        const PlannedSpace work = model->plan().spaces.front();
        auto* row = GTK_ACCESSIBLE(card.row(work.id)->control()->gobj());
        // GTK's check functions return null on a match and a description of the mismatch
        // otherwise, hence the comparisons with null. The results are gathered in `held` because
        // the closure reports one bool.
        bool held = gtk_test_accessible_check_property(row, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                       StructureCardLook::spokenName(work).c_str()) == nullptr;
        held = held && gtk_test_accessible_check_state(row, GTK_ACCESSIBLE_STATE_CHECKED,
                                                       GTK_ACCESSIBLE_TRISTATE_TRUE) == nullptr;
        model->toggleTick(work.id);
        // Rebuilds at once, without a turn of the main loop; the row's control is then looked up
        // again because the old pointer may refer to a replaced row.
        card.refresh();
        row = GTK_ACCESSIBLE(card.row(work.id)->control()->gobj());
        held = held && gtk_test_accessible_check_state(row, GTK_ACCESSIBLE_STATE_CHECKED,
                                                       GTK_ACCESSIBLE_TRISTATE_FALSE) == nullptr;
        held = held && gtk_test_accessible_check_property(row, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                                          "Not ticked. Space bar ticks, R renames") == nullptr;
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(card.allRow().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          "All. Everything, always. Always there") == nullptr;
        held = held && gtk_test_accessible_check_property(GTK_ACCESSIBLE(card.hintLine().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          std::string(StructureCardLook::kHintSpoken).c_str()) == nullptr;
        return held;
    });
}

}  // namespace
}  // namespace velmo
