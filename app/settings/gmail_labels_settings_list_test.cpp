#include "app/settings/gmail_labels_settings_list.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <gtkmm/window.h>

#include "app/settings/accounts_section.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/control_button.hpp"
#include "app/design/stack_dot.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/settings/label_pickers.hpp"
#include "app/settings/labels_window_fixture.hpp"
#include "app/settings/settings_view.hpp"
#include "app/trays/undo_pill.hpp"
#include "platform/format/locale.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/label_tray.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/settings/settings_window_layout.hpp"

namespace velmo {
namespace {

using LabelsListTray = SettingsModel::Tray;

LabelOverview overview(std::string account, std::string id, std::string name, std::int64_t threads,
                       std::optional<Stack> stack = std::nullopt, bool hasSpace = false) {
    return {.accountID = std::move(account), .labelID = std::move(id), .name = std::move(name),
            .threadCount = threads, .inboxStack = stack, .hasSpace = hasSpace};
}

void clickControl(ControlButton& button) { g_signal_emit_by_name(button.button().button().gobj(), "clicked"); }

struct LabelsListTest : LabelsWindowFixture {
    Gtk::Box column{Gtk::Orientation::VERTICAL, 0};

    LabelsListTest() {
        window.set_default_size(720, 900);
        window.set_child(column);
    }
    // The account's labels delivered through the model's stream.
    void deliver(const std::string& account, std::vector<LabelOverview> list) {
        labels->watch({"1", "2"});
        main.runUntilIdle();
        ASSERT_TRUE(source->deliver(account, std::move(list)));
        main.runUntilIdle();
    }
    std::unique_ptr<GmailLabelsSettingsList> shown(const std::string& account) {
        auto list = std::make_unique<GmailLabelsSettingsList>(account, settings, labels);
        column.append(*list);
        window.present();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return list->get_width() > 0; }));
        return list;
    }
};

TEST_F(LabelsListTest, ShowsNothingWithoutAModelOrSource) {
    GmailLabelsSettingsList none("1", settings, nullptr);
    EXPECT_EQ(none.header(), nullptr);
    EXPECT_EQ(none.get_first_child(), nullptr);
    auto sourceless = GmailLabelsModel::make(nullptr, nullptr, labels->waitUntil(), main.executor());
    GmailLabelsSettingsList empty("1", settings, sourceless);
    EXPECT_EQ(empty.get_first_child(), nullptr);
}

TEST_F(LabelsListTest, ListsTheSectionsWithCountsAndAnEmptyAccountInvitesNothingButTheCheck) {
    deliver("1", {overview("1", "L1", "Receipts", 12), overview("1", "L2", "Team", 1, Stack::fyi),
                  overview("1", "L3", "Clients", 1204, std::nullopt, true)});
    const auto list = shown("1");
    ASSERT_NE(list->header(), nullptr);
    EXPECT_EQ(list->header()->get_text(), "Gmail labels");
    EXPECT_TRUE(list->sortPicker()->get_visible());
    EXPECT_EQ(list->emptyLine(), nullptr);
    std::vector<std::string> titles;
    for (Gtk::Label* title : list->sectionTitles()) titles.push_back(title->get_text());
    EXPECT_EQ(titles, (std::vector<std::string>{"Counts as inbox · 1", "Spaces · 1", "Not used · 1"}));
    const auto rows = list->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->nameLabel().get_text(), "Team");
    EXPECT_EQ(rows[0]->countLabel().get_text(), "1 thread");
    EXPECT_NE(rows[1]->spaceMark(), nullptr);
    EXPECT_EQ(rows[2]->spaceMark(), nullptr);
    EXPECT_EQ(rows[2]->countLabel().get_text(), "12 threads");
    EXPECT_EQ(list->checkLine()->summary().get_text(), "Check where Gmail labels and Velmo do not line up.");

    const auto other = shown("2");
    EXPECT_FALSE(other->sortPicker()->get_visible());
    EXPECT_FALSE(other->sortCaption()->get_visible());
    ASSERT_NE(other->emptyLine(), nullptr);
    EXPECT_EQ(other->emptyLine()->get_text(), "No labels of your own yet.");
    EXPECT_TRUE(other->sectionTitles().empty());
    ASSERT_NE(other->checkLine(), nullptr);
    column.remove(*other);
    column.remove(*list);
}

TEST_F(LabelsListTest, RowButtonsShowOnlyWhileHoveredOrFocusedAndMakeASpaceOnlyWithoutOne) {
    deliver("1", {overview("1", "L1", "Receipts", 12), overview("1", "L2", "Clients", 3, std::nullopt, true)});
    const auto list = shown("1");
    LabelListRow& plain = *list->rows()[1];
    LabelListRow& spaced = *list->rows()[0];
    ASSERT_EQ(plain.label().name, "Receipts");
    for (Gtk::Widget* button : {static_cast<Gtk::Widget*>(&plain.renameButton()),
                                static_cast<Gtk::Widget*>(&plain.mergeButton()),
                                static_cast<Gtk::Widget*>(&plain.makeSpaceButton())}) {
        EXPECT_FALSE(button->get_sensitive());
        EXPECT_EQ(button->get_opacity(), 0);
        EXPECT_FALSE(button->get_can_target());
    }
    plain.setHovered(true);
    EXPECT_TRUE(plain.renameButton().get_sensitive());
    EXPECT_EQ(plain.renameButton().get_opacity(), 1);
    EXPECT_TRUE(plain.makeSpaceButton().get_sensitive());
    EXPECT_EQ(plain.makeSpaceButton().get_opacity(), 1);

    // Focus reveals too; a label with a space never offers one.
    labels->focus("1", "L2");
    EXPECT_TRUE(spaced.isFocused());
    EXPECT_TRUE(spaced.mergeButton().get_sensitive());
    EXPECT_FALSE(spaced.makeSpaceButton().get_sensitive());
    EXPECT_EQ(spaced.makeSpaceButton().get_opacity(), 0);

    clickControl(plain.renameButton());
    ASSERT_TRUE(labels->labelTray.get());
    EXPECT_TRUE(std::holds_alternative<LabelTray::Rename>(labels->labelTray.get()->value));
    EXPECT_EQ(settings->tray().get(), LabelsListTray::label("row/1/L1"));
    g_signal_emit_by_name(plain.makeSpaceButton().button().gobj(), "clicked");
    main.runUntilIdle();
    ASSERT_FALSE(source->saves.empty());
    EXPECT_EQ(source->saves.back().operation, "makeSpace");
    column.remove(*list);
}

TEST_F(LabelsListTest, ADropOfAnotherRowOfTheAccountReordersAndOthersChangeNothing) {
    deliver("1", {overview("1", "A", "Alpha", 30), overview("1", "B", "Beta", 20), overview("1", "C", "Gamma", 10)});
    const auto list = shown("1");
    LabelListRow& first = *list->rows()[0];
    EXPECT_EQ(list->sortPicker()->title().get_text(), "Threads");
    for (const char* refused : {"velmo-label/2/C", "Gamma", "velmo-label/1", "velmo-label/"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(first.drop(refused));
    }
    EXPECT_TRUE(first.drop("velmo-label/1/A"));  // onto itself: taken, nothing moves
    main.runUntilIdle();
    EXPECT_EQ(labels->sort.get(), LabelSort::threads);
    EXPECT_TRUE(source->saves.empty());

    EXPECT_TRUE(first.drop("velmo-label/1/C"));
    main.runUntilIdle();
    EXPECT_EQ(labels->sort.get(), LabelSort::manual);
    std::vector<std::string> names;
    for (LabelListRow* row : list->rows()) names.push_back(row->label().name);
    EXPECT_EQ(names, (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
    EXPECT_EQ(list->sortPicker()->title().get_text(), "Your order");
    list->sortPicker()->popup().popUp();
    const auto& items = list->sortPicker()->popup().menu().items();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3].isChecked, true);
    EXPECT_EQ(items[0].isChecked, false);
    // The menu's tick is the action's state.
    const auto state = list->sortPicker()->popup().menu().actions()->lookup_action("item3")->get_state_variant();
    EXPECT_TRUE(Glib::VariantBase::cast_dynamic<Glib::Variant<bool>>(state).get());
    list->sortPicker()->popup().menu().choose(1);
    EXPECT_EQ(labels->sort.get(), LabelSort::name);
    EXPECT_EQ(list->sortPicker()->title().get_text(), "Name");
    column.remove(*list);
}

TEST_F(LabelsListTest, TheContextMenuActsOnTheRowAndDisablesTheCurrentStack) {
    deliver("1", {overview("1", "L1", "Old", 0)});
    const auto list = shown("1");
    LabelListRow& row = *list->rows()[0];
    row.openMenu();
    LabelMenuPopover& menu = row.contextMenu();
    ASSERT_EQ(menu.items().size(), 8u);
    EXPECT_EQ(menu.items()[2].title, "Delete in Gmail…");
    EXPECT_FALSE(menu.actions()->lookup_action("item7")->get_enabled());  // Not in inbox
    EXPECT_TRUE(menu.actions()->lookup_action("item4")->get_enabled());
    // The keys stand beside the titles.
    const auto model = menu.menuModel();
    ASSERT_TRUE(model);
    GMenuModel* section = g_menu_model_get_item_link(model->gobj(), 0, G_MENU_LINK_SECTION);
    ASSERT_NE(section, nullptr);
    gchar* accel = nullptr;
    ASSERT_TRUE(g_menu_model_get_item_attribute(section, 0, "accel", "s", &accel));
    EXPECT_STREQ(accel, "r");
    g_free(accel);
    g_object_unref(section);

    menu.choose(7);  // disabled: nothing
    EXPECT_TRUE(source->saves.empty());
    menu.choose(4);  // Must see
    main.runUntilIdle();
    ASSERT_FALSE(source->saves.empty());
    EXPECT_EQ(source->saves.back().operation, "saveInboxStacks");
    menu.choose(2);
    ASSERT_TRUE(labels->labelTray.get());
    EXPECT_TRUE(std::holds_alternative<LabelTray::Delete>(labels->labelTray.get()->value));
    EXPECT_EQ(settings->tray().get(), LabelsListTray::label("row/1/L1"));
    column.remove(*list);
}

// Shift+F10 on a row's name opens the row's menu; Escape gives the keyboard back to the name, past
// the Rename button the toolkit would find next.
TEST_F(LabelsListTest, EscapeFromTheRowsMenuGivesTheKeyboardBackToTheRow) {
    deliver("1", {overview("1", "L1", "Receipts", 12), overview("1", "L2", "Team", 1)});
    const auto list = shown("1");
    LabelListRow& row = *list->rows()[0];
    ASSERT_TRUE(presentForInput(window, row));
    Gtk::Widget& name = row.nameButton().button();
    ASSERT_TRUE(name.grab_focus());
    ASSERT_TRUE(xdotool("key shift+F10"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return row.contextMenu().isOpen(); }));
    ASSERT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !row.contextMenu().isOpen(); }));
    ASSERT_TRUE(waitForPaintedFrames(GTK_WIDGET(window.gobj()), 2));
    EXPECT_EQ(window.get_focus(), &name);
    column.remove(*list);
}

TEST_F(LabelsListTest, OnlyTheTraysAccountListSetsTheSettingsTrayAndAClickOutsideClosesIt) {
    deliver("1", {overview("1", "L1", "Receipts", 12)});
    deliver("2", {overview("2", "M1", "Bills", 4)});
    // The second account's list alone leaves the settings tray alone.
    const auto second = shown("2");
    labels->beginRename("1", "L1");
    EXPECT_EQ(settings->tray().get(), std::nullopt);
    labels->closeLabelTray();

    const auto again = shown("1");
    labels->beginRename("1", "L1");
    EXPECT_EQ(settings->tray().get(), LabelsListTray::label("row/1/L1"));
    // Each list's sort opens its own menu.
    ASSERT_NE(popupButton("sort/1"), nullptr);
    ASSERT_NE(popupButton("sort/2"), nullptr);
    EXPECT_EQ(popupButton("sort/1"), &again->sortPicker()->popup());
    EXPECT_EQ(popupButton("sort/2"), &second->sortPicker()->popup());
    EXPECT_NE(popupButton("2/M1"), nullptr);

    // A click outside closes the settings tray, and with it the label tray.
    settings->closeTray();
    EXPECT_EQ(labels->labelTray.get(), std::nullopt);
    column.remove(*again);
    column.remove(*second);
}

TEST_F(LabelsListTest, TheCheckLineFollowsARunningCheckAndItsFindings) {
    deliver("1", {overview("1", "L1", "Receipts", 12)});
    const auto list = shown("1");
    CheckLine& check = *list->checkLine();
    source->holdsAnswers = true;
    clickControl(check.checkButton());
    main.runUntilIdle();
    EXPECT_EQ(check.summary().get_text(), "Checking");
    // It keeps the keyboard that pressed it; a press meanwhile starts no second check.
    EXPECT_TRUE(check.checkButton().get_sensitive());
    clickControl(check.checkButton());
    main.runUntilIdle();
    EXPECT_EQ(source->checkRequests.size(), 1u);
    source->releaseAnswers();
    main.runUntilIdle();
    EXPECT_EQ(check.summary().get_text(), "Labels and spaces line up.");
    EXPECT_EQ(check.checkButton().title().title(), "Check again");
    EXPECT_TRUE(check.checkButton().get_sensitive());
    EXPECT_TRUE(check.findingLines().empty());

    source->holdsAnswers = false;
    source->checkFindings["1"] = {LabelCheckFinding{LabelCheckFinding::EmptyLabel{"L1", "Receipts"}}};
    clickControl(check.checkButton());
    main.runUntilIdle();
    EXPECT_EQ(check.summary().get_text(), "One thing to look at");
    ASSERT_EQ(check.findingLines().size(), 1u);
    ASSERT_NE(check.findingLines()[0].fix, nullptr);
    clickControl(*check.findingLines()[0].fix);
    ASSERT_TRUE(labels->labelTray.get());
    EXPECT_EQ(settings->tray().get(), LabelsListTray::label(labels->labelTray.get()->anchor()));
    column.remove(*list);
}

TEST_F(LabelsListTest, FailuresStayUntilTheirOwnOkAndAFailedSaveSaysSo) {
    deliver("1", {overview("1", "L1", "Receipts", 12)});
    labels->start();
    main.runUntilIdle();
    const auto list = shown("1");
    ASSERT_TRUE(source->deliverFailures({{.id = "f1", .accountID = "1", .labelName = "Receipts"},
                                         {.id = "f2", .accountID = "1", .labelName = "Bills"},
                                         {.id = "f3", .accountID = "2", .labelName = "Other"}}));
    main.runUntilIdle();
    ASSERT_EQ(list->failureLines().size(), 2u);
    EXPECT_EQ(std::string(list->failureLines()[0].text->get_text()), (LabelActionFailure{.labelName = "Receipts"}).message());
    clickControl(*list->failureLines()[0].ok);
    main.runUntilIdle();
    ASSERT_EQ(list->failureLines().size(), 1u);
    EXPECT_EQ(list->failureLines()[0].id, "f2");

    EXPECT_EQ(list->saveFailure(), nullptr);
    labels->failedToSave.set(true);
    ASSERT_NE(list->saveFailure(), nullptr);
    EXPECT_EQ(list->saveFailure()->get_text(), "Couldn’t save this. Try again");
    column.remove(*list);
}

TEST_F(LabelsListTest, NamesStandAtOneLeadingEdgeAndTheCheckLineKeepsToOneLineWhereItHasRoom) {
    deliver("1", {overview("1", "L1", "[1. Respond]", 15), overview("1", "L2", "Travel", 5),
                  overview("1", "L3", "Receipts 2019", 0)});
    const auto list = shown("1");
    std::vector<double> lefts;
    for (LabelListRow* row : list->rows()) {
        Gtk::Label& name = row->nameLabel();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return name.get_width() > 0; }));
        graphene_rect_t bounds;
        ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(name.gobj()), GTK_WIDGET(list->gobj()), &bounds));
        lefts.push_back(bounds.origin.x);
    }
    ASSERT_EQ(lefts.size(), 3u);
    EXPECT_EQ(lefts[1], lefts[0]) << "Travel";
    EXPECT_EQ(lefts[2], lefts[0]) << "Receipts 2019";

    ASSERT_NE(list->checkLine(), nullptr);
    Gtk::Label& check = list->checkLine()->summary();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return check.get_width() > 0; }));
    EXPECT_EQ(check.get_layout()->get_line_count(), 1) << "a 720-wide list has room for the whole sentence";
    column.remove(*list);
}

TEST_F(LabelsListTest, TheStackPickerIs148WideAndShowsNotInInboxWithoutADot) {
    deliver("1", {overview("1", "L1", "Receipts", 12), overview("1", "L2", "Team", 2, Stack::mustSee)});
    const auto list = shown("1");
    StackPicker& inbox = list->rows()[0]->stackPicker();
    StackPicker& outside = list->rows()[1]->stackPicker();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return outside.popup().get_width() > 0; }));
    EXPECT_EQ(outside.popup().get_width(), StackPicker::width);
    EXPECT_EQ(inbox.popup().get_width(), StackPicker::width);
    EXPECT_EQ(outside.title().get_text(), "Not in inbox");
    EXPECT_EQ(outside.dot(), nullptr);
    EXPECT_TRUE(outside.title().has_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary)));
    ASSERT_NE(inbox.dot(), nullptr);
    EXPECT_EQ(inbox.dot()->color(), ColorToken::stackMustSee);
    EXPECT_TRUE(inbox.title().has_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary)));

    outside.popup().popUp();
    const auto& items = outside.popup().menu().items();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3].isChecked, true);
    outside.popup().menu().choose(1);  // FYI
    main.runUntilIdle();
    ASSERT_FALSE(source->saves.empty());
    EXPECT_EQ(source->saves.back().stacks.at("L1"), Stack::fyi);
    column.remove(*list);
}

TEST_F(LabelsListTest, TheUndoPillShowsInTheAccountsSectionOnly) {
    settings->open();
    SettingsView view(settings, {.labels = labels});
    window.set_child(view);
    window.present();
    EXPECT_EQ(view.labelUndoPill(), nullptr);
    LabelReceipt receipt{.id = "r1", .accountID = "1", .labelID = "L1"};
    labels->undoNotice.set(LabelUndoNotice{.receipt = receipt, .startedAt = std::chrono::system_clock::now()});
    EXPECT_NE(view.labelUndoPill(), nullptr);
    settings->select(SettingsModel::Section::spaces);
    EXPECT_EQ(view.labelUndoPill(), nullptr);
    settings->select(SettingsModel::Section::accounts);
    ASSERT_NE(view.labelUndoPill(), nullptr);
    ASSERT_NE(view.accountsSection(), nullptr);
    window.unset_child();
}

// The row's fixed widths (Rename, Merge, the space button, the count's 88 and the picker's 148) are
// wider on one line than the narrowest settings window has room for.
TEST_F(LabelsListTest, InTheNarrowestWindowTheRowsFitWithTheirCountAndPickerUnderTheName) {
    const auto below = [](Gtk::Widget& lower, Gtk::Widget& upper, Gtk::Widget& in) {
        graphene_rect_t a;
        graphene_rect_t b;
        EXPECT_TRUE(gtk_widget_compute_bounds(lower.gobj(), in.gobj(), &a));
        EXPECT_TRUE(gtk_widget_compute_bounds(upper.gobj(), in.gobj(), &b));
        return a.origin.y >= b.origin.y + b.size.height;
    };
    deliver("1", {overview("1", "L1", "Receipts and invoices of 2019", 1204, Stack::fyi)});
    {
        const auto wide = shown("1");
        LabelListRow& row = *wide->rows()[0];
        ASSERT_TRUE(iterateMainLoopUntil([&] { return row.stackPicker().get_width() > 0; }));
        EXPECT_FALSE(below(row.stackPicker(), row.nameButton(), row)) << "one line outside the narrow window";
        column.remove(*wide);
    }

    constexpr int kWindowWidth = 488;
    settings->accounts().set({AccountSummary{.id = "1", .email = "ann@example.com"}});
    settings->open();
    settings->select(SettingsModel::Section::accounts);
    SettingsView view(settings, {.labels = labels});
    window.set_default_size(kWindowWidth, 900);
    window.set_child(view);
    window.present();
    ASSERT_NE(view.accountsSection(), nullptr);
    GmailLabelsSettingsList* list = view.accountsSection()->labelsList("1");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !list->rows().empty() && list->rows()[0]->get_width() > 0; }));
    LabelListRow& row = *list->rows()[0];

    int minimum = 0;
    int ignored = 0;
    view.accountsSection()->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, ignored, ignored, ignored);
    const auto insets = SettingsWindowLayout::contentInsets(true);
    const double room = kWindowWidth - SettingsWindowLayout::listWidth(true) - insets.leading - insets.trailing;
    EXPECT_LE(minimum, room);
    EXPECT_TRUE(below(row.stackPicker(), row.nameButton(), row));
    EXPECT_TRUE(below(row.countLabel(), row.nameButton(), row));
    EXPECT_EQ(row.stackPicker().popup().get_width(), StackPicker::width);
    window.unset_child();
}

// A label with a space never shows its make-a-space button. In the narrowest window its place,
// with the mark's, cut a short name ("Projects") in the middle beside the empty slot; in a wide
// one the button keeps its place, so that the counts and pickers of all rows line up.
TEST_F(LabelsListTest, InTheNarrowestWindowALabelWithASpaceGivesItsNeverShownButtonsPlaceToItsName) {
    deliver("1", {overview("1", "L1", "Projects", 1, std::nullopt, true), overview("1", "L2", "Plans", 0)});
    {
        const auto wide = shown("1");
        LabelListRow& spaced = *wide->rows()[0];
        ASSERT_TRUE(iterateMainLoopUntil([&] { return spaced.nameLabel().get_width() > 0; }));
        EXPECT_EQ(spaced.makeSpaceButton().get_width(), 28) << "the wide row keeps the button's place";
        column.remove(*wide);
    }

    settings->accounts().set({AccountSummary{.id = "1", .email = "ann@example.com"}});
    settings->open();
    settings->select(SettingsModel::Section::accounts);
    SettingsView view(settings, {.labels = labels});
    window.set_default_size(488, 900);
    window.set_child(view);
    window.present();
    ASSERT_NE(view.accountsSection(), nullptr);
    GmailLabelsSettingsList* list = view.accountsSection()->labelsList("1");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return list->rows().size() == 2 && list->rows()[0]->get_width() > 0; }));
    ASSERT_TRUE(waitForPaintedFrames(GTK_WIDGET(window.gobj()), 2));
    for (LabelListRow* row : list->rows()) {
        SCOPED_TRACE(row->label().name);
        EXPECT_FALSE(row->nameLabel().get_layout()->is_ellipsized())
            << "drawn " << row->nameLabel().get_width() << " wide";
    }
    EXPECT_FALSE(list->rows()[0]->makeSpaceButton().get_visible());
    EXPECT_TRUE(list->rows()[1]->makeSpaceButton().get_visible()) << "a label without a space still offers one";
    window.unset_child();
}

TEST(LabelsListAccessibility, ARowReadsAsOneAndHiddenButtonsAreUnheard) {
    expectInAccessibleProcess([] {
        ManualMainExecutor main;
        auto source = std::make_shared<ScriptedGmailLabels>();
        auto labels = GmailLabelsModel::make(
            source, nullptr, [](GmailLabelsModel::Date) -> asio::awaitable<void> { co_return; }, main.executor());
        const NumberFormatter integers = NumberFormatter::integer(*Locale::named("en_US"));
        LabelListRow plain(labels, "1", overview("1", "L1", "Receipts", 12), integers);
        LabelListRow spaced(labels, "1", overview("1", "L2", "Clients", 2, Stack::low, true), integers);
        auto* row = GTK_ACCESSIBLE(plain.gobj());
        bool held = true;
        const auto step = [&](int number, bool ok) { if (!ok) std::fprintf(stderr, "accessibility step %d fails\n", number); held = held && ok; };
        step(0, gtk_test_accessible_has_role(row, GTK_ACCESSIBLE_ROLE_GROUP));
        step(2, gtk_test_accessible_check_property(row, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          "Receipts, 12 threads, Not in inbox") == nullptr);
        step(3, gtk_test_accessible_check_state(GTK_ACCESSIBLE(plain.renameButton().gobj()),
                                                       GTK_ACCESSIBLE_STATE_HIDDEN, TRUE) == nullptr);
        step(4, gtk_test_accessible_check_state(GTK_ACCESSIBLE(plain.makeSpaceButton().gobj()),
                                                       GTK_ACCESSIBLE_STATE_HIDDEN, FALSE) == nullptr);
        step(5, gtk_test_accessible_check_state(GTK_ACCESSIBLE(spaced.makeSpaceButton().gobj()),
                                                       GTK_ACCESSIBLE_STATE_HIDDEN, TRUE) == nullptr);
        step(6, gtk_test_accessible_check_property(GTK_ACCESSIBLE(plain.renameButton().button().button().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL, "Rename Receipts in Gmail") == nullptr);
        plain.setHovered(true);
        step(7, gtk_test_accessible_check_state(GTK_ACCESSIBLE(plain.renameButton().gobj()),
                                                       GTK_ACCESSIBLE_STATE_HIDDEN, FALSE) == nullptr);
        step(8, gtk_test_accessible_check_property(
                           GTK_ACCESSIBLE(spaced.stackPicker().popup().button().button().gobj()),
                           GTK_ACCESSIBLE_PROPERTY_LABEL, "Stack of Clients: Low priority") == nullptr);
        step(9, gtk_test_accessible_check_property(GTK_ACCESSIBLE(plain.nameButton().button().gobj()),
                                                   GTK_ACCESSIBLE_PROPERTY_LABEL, "Receipts") == nullptr);
        labels->stop();
        return held;
    });
}

}  // namespace
}  // namespace velmo
