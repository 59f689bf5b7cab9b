#include "app/trays/triage_tray.hpp"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/control_button.hpp"
#include "app/design/focus_ring_drawing.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/symbol_view.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/trays/space_editor_tray.hpp"
#include "app/trays/tray_field.hpp"
#include "app/trays/tray_host.hpp"
#include "app/trays/tray_panel.hpp"
#include "app/trays/tray_triggers.hpp"
#include "app/trays/triage_option_row.hpp"
#include "app/window/main_window.hpp"
#include "app/window/window_columns_view.hpp"
#include "ui/commands/inbox_command.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/commands/inbox_command.hpp"
#include "ui/sources/space_editing.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Thread actions that finish at once and keep what they were asked, failures handed back included.
class TrayRecordingActions final : public ThreadActions {
public:
    asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads) override {
        performed.emplace_back(std::move(action), threads.size());
        co_return ThreadActionOutcome::unchanged();
    }
    asio::awaitable<bool> undo(ThreadActionReceipt) override { co_return false; }
    AsyncStream<std::vector<ThreadActionFailure>> failures() override {
        return AsyncStream<std::vector<ThreadActionFailure>>::make().first;
    }
    asio::awaitable<void> retry(std::vector<std::string> ids) override {
        retried.push_back(std::move(ids));
        co_return;
    }
    asio::awaitable<void> dismiss(std::vector<std::string> ids) override {
        dismissed.push_back(std::move(ids));
        co_return;
    }

    std::vector<std::pair<ThreadAction, std::size_t>> performed;
    std::vector<std::vector<std::string>> retried;
    std::vector<std::vector<std::string>> dismissed;
};

// Accepts every space it is asked to save.
class TraySpaceStore final : public SpaceEditing {
public:
    bool offersTemplates() const override { return false; }
    asio::awaitable<std::optional<std::vector<SpaceRuleSummary>>> rules(std::string) override {
        co_return std::vector<SpaceRuleSummary>{};
    }
    asio::awaitable<bool> saveSpace(SpaceEdit edit) override {
        saved.push_back(std::move(edit));
        co_return true;
    }
    asio::awaitable<void> addRule(SpaceRuleSummary, std::string) override { co_return; }
    asio::awaitable<std::optional<SpaceTemplateProposal>> templateProposal(SpaceTemplate) override {
        co_return std::nullopt;
    }
    std::vector<SpaceEdit> saved;
};

int allocatedX(Gtk::Widget& widget, Gtk::Widget& within) {
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(widget.gobj(), within.gobj(), &bounds)) return -1;
    return static_cast<int>(bounds.origin.x);
}

// Lays a widget out at its natural size, or at the given width.
void layOut(Gtk::Widget& widget, int width = -1) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    widget.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    const int shownWidth = width < 0 ? natural : width;
    widget.measure(Gtk::Orientation::VERTICAL, shownWidth, minimum, natural, ignored, ignored);
    widget.size_allocate(Gtk::Allocation(0, 0, shownWidth, natural), -1);
}

// The window's focus is the widget or inside it (an entry's keyboard goes to its text part).
bool holdsKeyboard(Gtk::Widget& widget) {
    GtkRoot* root = gtk_widget_get_root(widget.gobj());
    GtkWidget* focus = root != nullptr ? gtk_root_get_focus(root) : nullptr;
    return focus != nullptr && (focus == widget.gobj() || gtk_widget_is_ancestor(focus, widget.gobj()));
}

int naturalWidth(Gtk::Widget& widget) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    widget.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    return natural;
}

bool isMediumWeight(Gtk::Label& label) {
    PangoAttrList* attributes = gtk_label_get_attributes(label.gobj());
    if (attributes == nullptr) return false;
    PangoAttrIterator* iterator = pango_attr_list_get_iterator(attributes);
    PangoFontDescription* description = pango_font_description_new();
    pango_attr_iterator_get_font(iterator, description, nullptr, nullptr);
    const bool medium = pango_font_description_get_weight(description) == PANGO_WEIGHT_MEDIUM;
    pango_font_description_free(description);
    pango_attr_iterator_destroy(iterator);
    return medium;
}

// --- The rows on their own ---

class TriageRowsTest : public testing::Test {
protected:
    static std::unique_ptr<TriageOptionRow> row(TriageOption option, bool highlighted, bool returnHint = true) {
        return std::make_unique<TriageOptionRow>(std::move(option), highlighted, returnHint, 18, nullptr, nullptr);
    }
    GtkStarted started;
};

TEST_F(TriageRowsTest, ARowWithoutSymbolStartsWithItsTitleAndOnlyTheHighlightedOneShowsEnter) {
    const TriageOption preset{.id = "tomorrow", .title = "Tomorrow", .detail = "Tue 9:00 AM"};
    auto highlighted = row(preset, true);
    auto plain = row(preset, false);
    EXPECT_EQ(plain->symbol(), nullptr);
    layOut(*plain, 300);
    EXPECT_EQ(allocatedX(plain->titleLabel(), *plain), 12);
    ASSERT_NE(highlighted->keyCap(), nullptr);
    ASSERT_NE(plain->keyCap(), nullptr);
    EXPECT_EQ(highlighted->keyCap()->key(), "Enter");
    EXPECT_EQ(highlighted->keyCap()->get_opacity(), 1);
    EXPECT_EQ(plain->keyCap()->get_opacity(), 0);
    // The hidden cap keeps its room.
    EXPECT_EQ(naturalWidth(*highlighted), naturalWidth(*plain));
    // A row moving off the highlight hides its cap again.
    highlighted->show(preset, false);
    EXPECT_EQ(highlighted->keyCap()->get_opacity(), 0);
    // Without the return hint a keyless row has no cap at all.
    EXPECT_EQ(row(preset, true, false)->keyCap(), nullptr);
}

TEST_F(TriageRowsTest, KeyedRowsShowTheirCapOnEveryRow) {
    auto space = row({.id = "s0", .title = "Work", .icon = Icon::label, .key = "1"}, false, false);
    ASSERT_NE(space->keyCap(), nullptr);
    EXPECT_EQ(space->keyCap()->key(), "1");
    EXPECT_EQ(space->keyCap()->get_opacity(), 1);
    auto newSpace = row({.id = "space.new", .title = "New space…", .key = "N", .glyph = Glyph::plus}, false, false);
    ASSERT_NE(newSpace->symbol(), nullptr);
    EXPECT_EQ(newSpace->symbol()->symbol(), Symbol{Glyph::plus});
    EXPECT_EQ(newSpace->keyCap()->key(), "N");
}

TEST_F(TriageRowsTest, AnIconTurnsPrimaryAndFilledWhenHighlightedWhileATintStays) {
    const struct {
        const char* name;
        SpaceTint tint;
        ColorToken rest;
        ColorToken highlighted;
    } cases[] = {
        {"untinted", SpaceTint::none, ColorToken::textSecondary, ColorToken::textPrimary},
        {"tinted", SpaceTint::rose, *token(SpaceTint::rose), *token(SpaceTint::rose)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const TriageOption option{.id = "s0", .title = "Work", .icon = Icon::inbox, .key = "1", .tint = test.tint};
        auto shown = row(option, false, false);
        ASSERT_NE(shown->symbol(), nullptr);
        EXPECT_FALSE(shown->symbol()->isFilled());
        EXPECT_EQ(shown->symbolColor(), test.rest);
        shown->show(option, true);
        EXPECT_TRUE(shown->symbol()->isFilled());
        EXPECT_EQ(shown->symbolColor(), test.highlighted);
        EXPECT_TRUE(shown->symbol()->has_css_class(GtkTokenSheet::foregroundClass(test.highlighted)));
    }
}

TEST_F(TriageRowsTest, ALongTitleIsCutAt264PointsWhileTheDetailAndCapStay) {
    auto shown = row({.id = "s0", .title = std::string(300, 'W'), .detail = "Added", .key = "1"}, false, false);
    layOut(*shown);
    EXPECT_LE(shown->titleLabel().get_width(), 264);
    EXPECT_EQ(shown->titleLabel().get_ellipsize(), Pango::EllipsizeMode::END);
    ASSERT_NE(shown->detailLabel(), nullptr);
    EXPECT_GT(shown->detailLabel()->get_width(), 0);
    const int capEnd = allocatedX(*shown->keyCap(), *shown) + shown->keyCap()->get_width();
    EXPECT_EQ(capEnd, shown->get_width() - 12);
}

TEST_F(TriageRowsTest, ASwitchCutsALongDomainInTheMiddleAndMovesNothingWhenTurnedOn) {
    const std::string domain = "mail." + std::string(80, 'x') + ".example.com";
    AlwaysToggleRow shown("Always for this domain", domain, "D", false, 18, nullptr);
    layOut(shown, 420);
    EXPECT_LE(shown.valueLabel().get_width(), 192);
    EXPECT_EQ(shown.valueLabel().get_ellipsize(), Pango::EllipsizeMode::MIDDLE);
    EXPECT_EQ(shown.checkMark().get_opacity(), 0);
    EXPECT_FALSE(isMediumWeight(shown.titleLabel()));
    const int titleX = allocatedX(shown.titleLabel(), shown);
    const int valueX = allocatedX(shown.valueLabel(), shown);

    shown.show(domain, true);
    layOut(shown, 420);
    EXPECT_EQ(shown.checkMark().get_opacity(), 1);
    EXPECT_TRUE(isMediumWeight(shown.titleLabel()));
    EXPECT_EQ(allocatedX(shown.titleLabel(), shown), titleX);
    EXPECT_EQ(allocatedX(shown.valueLabel(), shown), valueX);
    EXPECT_EQ(shown.keyCap().key(), "D");
}

TEST_F(TriageRowsTest, ASwitchThatNeverTakesTheKeyboardStillFlipsOnActivationAndItsToggleAction) {
    int toggles = 0;
    AlwaysToggleRow shown("Always for this sender", "ann@acme.io", "F", false, 18, [&] {
        ++toggles;
        shown.show(shown.value(), !shown.isOn());
    });
    auto* widget = GTK_WIDGET(shown.gobj());
    EXPECT_TRUE(gtk_widget_activate(widget));
    EXPECT_TRUE(shown.isOn());
    EXPECT_TRUE(gtk_widget_activate_action(widget, "switch.toggle", nullptr));
    EXPECT_FALSE(shown.isOn());
    shown.set_sensitive(false);
    gtk_widget_activate(widget);
    EXPECT_EQ(toggles, 2);
}

bool propertyHolds(Gtk::Widget& widget, GtkAccessibleProperty property, const char* value) {
    char* wrong = gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget.gobj()), property, value);
    const bool held = wrong == nullptr;
    if (wrong != nullptr) std::cerr << wrong << "\n";
    g_free(wrong);
    return held;
}

bool stateHolds(Gtk::Widget& widget, GtkAccessibleState state, int value) {
    char* wrong = gtk_test_accessible_check_state(GTK_ACCESSIBLE(widget.gobj()), state, value);
    const bool held = wrong == nullptr;
    if (wrong != nullptr) std::cerr << wrong << "\n";
    g_free(wrong);
    return held;
}

TEST(TriageRowsAccessibility, RowsAreButtonsNamedByTitleAndDetailAndSwitchesSayTheirValueAndKey) {
    expectInAccessibleProcess([] {
        TriageOptionRow option({.id = "tomorrow", .title = "Tomorrow", .detail = "Tue 9:00 AM"}, true, true, 18, nullptr,
                               nullptr);
        bool held = gtk_test_accessible_has_role(GTK_ACCESSIBLE(option.gobj()), GTK_ACCESSIBLE_ROLE_BUTTON) &&
                    propertyHolds(option, GTK_ACCESSIBLE_PROPERTY_LABEL, "Tomorrow, Tue 9:00 AM") &&
                    stateHolds(option, GTK_ACCESSIBLE_STATE_SELECTED, TRUE) && !option.get_focusable();
        option.show({.id = "tomorrow", .title = "Tomorrow"}, false);
        held = held && propertyHolds(option, GTK_ACCESSIBLE_PROPERTY_LABEL, "Tomorrow") &&
               stateHolds(option, GTK_ACCESSIBLE_STATE_SELECTED, FALSE);

        AlwaysToggleRow sender("Always for this sender", "ann@acme.io", "F", false, 18, nullptr);
        held = held && gtk_test_accessible_has_role(GTK_ACCESSIBLE(sender.gobj()), GTK_ACCESSIBLE_ROLE_SWITCH) &&
               propertyHolds(sender, GTK_ACCESSIBLE_PROPERTY_LABEL, "Always for this sender, ann@acme.io") &&
               propertyHolds(sender, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Key F") &&
               stateHolds(sender, GTK_ACCESSIBLE_STATE_CHECKED, GTK_ACCESSIBLE_TRISTATE_FALSE) && !sender.get_focusable();
        sender.show("ann@acme.io", true);
        return held && stateHolds(sender, GTK_ACCESSIBLE_STATE_CHECKED, GTK_ACCESSIBLE_TRISTATE_TRUE);
    });
}

// --- The tray on the inbox model ---

// Threads with senders in one section, all selected, thread actions that record, and a store for
// new spaces.
class TriageTrayTest : public ListRebuildFixture {
protected:
    void SetUp() override {
        ListRebuildFixture::SetUp();
        model->triageModel.actions = actions;
        model->triageModel.spaceEditing = store;
        model->triageModel.makeSpaceID = [] { return std::string("made"); };
        recordSounds();
    }
    void TearDown() override {
        tray.reset();
        ListRebuildFixture::TearDown();
    }
    // The tray the window's hosts show, if one does.
    static Gtk::Widget* shownTray(MainWindow& view) {
        for (Gtk::Widget* child = view.hosts()->get_first_child(); child != nullptr; child = child->get_next_sibling()) {
            if (auto* host = dynamic_cast<TrayHost*>(child); host != nullptr && host->isShowingTray()) return host->trayView();
        }
        return nullptr;
    }
    // The main window over the model, in a real window that takes typed keys.
    void presentMainWindow(MainWindow& view, Gtk::Window& window) {
        view.show({0, model, nullptr, nullptr});
        window.set_decorated(false);
        window.set_default_size(1000, 700);
        window.set_child(view);
        ASSERT_TRUE(presentForInput(window, view));
    }
    // One thread per sender, "t0", "t1", ..., each in the given spaces, all selected.
    void selectMail(const std::vector<std::string>& senders, const std::vector<std::string>& spaces = {}) {
        std::vector<ThreadSummary> threads;
        for (std::size_t i = 0; i < senders.size(); ++i) {
            auto made = thread("t" + std::to_string(i), now - 1h - std::chrono::minutes(i));
            made.participants = {{"", senders[i]}};
            made.spaceIDs = spaces;
            threads.push_back(std::move(made));
        }
        show({section(StackKind::mustSee, std::move(threads))});
        RowSet rows;
        for (std::size_t i = 0; i < senders.size(); ++i) rows.insert(rowOf("t" + std::to_string(i)));
        model->selectedRow.set(*rows.begin());
        model->triageModel.extendedRows.set(rows.size() > 1 ? rows : RowSet{});
    }
    void showSpaces(const std::vector<std::string>& names) {
        SidebarSnapshot sidebar;
        for (std::size_t i = 0; i < names.size(); ++i) {
            sidebar.spaces.push_back({"s" + std::to_string(i), names[i], Icon::label});
        }
        model->applySidebarSnapshot(std::move(sidebar));
    }
    // Opens the tray in the model and makes its view, as the tray host does.
    void open(InboxTray opened) {
        tray.reset();
        model->trays.openTray(opened);
        tray = std::make_unique<TriageTray>(model, opened);
    }
    bool key(const std::string& character) { return model->trays.handleTrayKey(InboxKey::character(character)); }
    [[nodiscard]] std::vector<std::string> rowTitles() const {
        std::vector<std::string> titles;
        for (const auto& row : tray->rows()) titles.push_back(row->option().title);
        return titles;
    }
    [[nodiscard]] int highlightedRow() const {
        for (std::size_t i = 0; i < tray->rows().size(); ++i) {
            if (tray->rows()[i]->isHighlighted()) return static_cast<int>(i);
        }
        return -1;
    }

    GtkStarted started;
    std::shared_ptr<TrayRecordingActions> actions = std::make_shared<TrayRecordingActions>();
    std::shared_ptr<TraySpaceStore> store = std::make_shared<TraySpaceStore>();
    std::unique_ptr<TriageTray> tray;
};

TEST_F(TriageTrayTest, TheSnoozeFieldWritesTheTextAndTheRowsFollowIt) {
    selectMail({"ann@acme.io"});
    open(InboxTray{InboxTray::Snooze{}});
    EXPECT_EQ(tray->snoozeField().get_text(), "");
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Later today", "Tomorrow", "This weekend", "Next week"}));
    EXPECT_EQ(highlightedRow(), 0);
    EXPECT_FALSE(tray->hintLine().get_visible());
    EXPECT_TRUE(tray->snoozeFooter().get_visible());

    // Down on the last row and Up on the first stay put without a sound.
    model->perform(InboxCommand::selectNext);
    EXPECT_EQ(highlightedRow(), 1);
    model->trays.trayHighlight.set(3);
    sounds->played.clear();
    model->perform(InboxCommand::selectNext);
    EXPECT_EQ(highlightedRow(), 3);
    model->trays.trayHighlight.set(0);
    model->perform(InboxCommand::selectPrevious);
    EXPECT_EQ(highlightedRow(), 0);
    EXPECT_TRUE(sounds->played.empty());

    tray->snoozeField().set_text("xyz");
    EXPECT_EQ(model->trays.snoozeText.get(), "xyz");
    EXPECT_TRUE(tray->rows().empty());
    EXPECT_TRUE(tray->hintLine().get_visible());
    EXPECT_EQ(tray->hintLine().get_text(), "No time in that. Try “fri 9am” or “in 2 weeks”.");
    model->perform(InboxCommand::open);
    EXPECT_TRUE(model->trays.tray.get());

    tray->snoozeField().set_text("");
    EXPECT_EQ(rowTitles().size(), 4u);
    EXPECT_EQ(highlightedRow(), 0);
    EXPECT_FALSE(tray->hintLine().get_visible());

    tray->snoozeField().set_text("fri 9am");
    ASSERT_EQ(tray->rows().size(), 1u);
    EXPECT_EQ(tray->rows()[0]->option().id, "typed");
    EXPECT_EQ(highlightedRow(), 0);
    model->perform(InboxCommand::open);
    main.runUntilIdle();
    EXPECT_FALSE(model->trays.tray.get());
    ASSERT_EQ(actions->performed.size(), 1u);
    EXPECT_EQ(actions->performed[0].first, ThreadAction::snooze(day(11, 6, 9)));

    // The next opening starts afresh, whatever was typed before.
    open(InboxTray{InboxTray::Snooze{}});
    EXPECT_EQ(tray->snoozeField().get_text(), "");
    EXPECT_EQ(highlightedRow(), 0);
    EXPECT_EQ(rowTitles().size(), 4u);
}

TEST_F(TriageTrayTest, HeadingsCountTheThreads) {
    selectMail({"ann@acme.io", "bob@acme.io", "cy@other.org"});
    showSpaces({"Work"});
    open(InboxTray{InboxTray::Snooze{}});
    EXPECT_EQ(tray->panel().label(), "Snooze 3 threads");
    open(InboxTray{InboxTray::Space{}});
    EXPECT_EQ(tray->headingLine().get_text(), "Add 3 threads to a space");
    key("n");
    EXPECT_EQ(tray->headingLine().get_text(), "Add 3 threads to a new space");
    showSpaces({});
    open(InboxTray{InboxTray::Space{}});
    EXPECT_EQ(tray->headingLine().get_text(), "No spaces yet");
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"New space…"}));
}

TEST_F(TriageTrayTest, DigitsChooseTheFirstNineSpacesAndTheRestHaveNoCap) {
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) names.push_back("Space " + std::to_string(i));
    showSpaces(names);
    selectMail({"ann@acme.io"});
    open(InboxTray{InboxTray::Space{}});
    ASSERT_EQ(tray->rows().size(), 13u);
    for (std::size_t i = 0; i < 12; ++i) {
        KeyHint* cap = tray->rows()[i]->keyCap();
        if (i < 9) {
            ASSERT_NE(cap, nullptr);
            EXPECT_EQ(cap->key(), std::to_string(i + 1));
        } else {
            EXPECT_EQ(cap, nullptr) << "space " << i + 1;
        }
    }
    EXPECT_EQ(tray->rows()[12]->keyCap()->key(), "N");
    for (int digit = 1; digit <= 9; ++digit) {
        open(InboxTray{InboxTray::Space{}});
        EXPECT_TRUE(key(std::to_string(digit)));
        EXPECT_FALSE(model->trays.tray.get());
    }
    main.runUntilIdle();
    ASSERT_EQ(actions->performed.size(), 9u);
    EXPECT_EQ(actions->performed[0].first, ThreadAction::addToSpace("s0"));
    EXPECT_EQ(actions->performed[8].first, ThreadAction::addToSpace("s8"));
}

TEST_F(TriageTrayTest, AnAddedSpaceTakesTheThreadsOutAndTheSwitchesExcludeEachOther) {
    showSpaces({"Work", "Home"});
    selectMail({"Ann@Acme.io", "ann@acme.io"}, {"s1"});
    open(InboxTray{InboxTray::Space{}});
    ASSERT_EQ(tray->rows().size(), 3u);
    EXPECT_EQ(tray->rows()[1]->detailLabel()->get_text(), "Added");
    EXPECT_TRUE(tray->senderSwitch().get_visible());
    EXPECT_EQ(tray->senderSwitch().value(), "ann@acme.io");
    EXPECT_TRUE(tray->domainSwitch().get_visible());
    EXPECT_EQ(tray->domainSwitch().value(), "acme.io");

    key("f");
    EXPECT_TRUE(tray->senderSwitch().isOn());
    key("D");
    EXPECT_FALSE(tray->senderSwitch().isOn());
    EXPECT_TRUE(tray->domainSwitch().isOn());

    model->triageModel.chooseTriageTrayOption(1);
    main.runUntilIdle();
    EXPECT_FALSE(model->trays.tray.get());
    ASSERT_EQ(actions->performed.size(), 1u);
    EXPECT_EQ(actions->performed[0], std::make_pair(ThreadAction::removeFromSpace("s1"), std::size_t{2}));
}

TEST_F(TriageTrayTest, AFreeMailSenderInCapitalsOffersNoDomainSwitch) {
    showSpaces({"Work"});
    selectMail({"ann@GMAIL.COM"});
    open(InboxTray{InboxTray::Space{}});
    EXPECT_TRUE(tray->senderSwitch().get_visible());
    EXPECT_EQ(tray->senderSwitch().value(), "ann@gmail.com");
    EXPECT_FALSE(tray->domainSwitch().get_visible());
    EXPECT_FALSE(key("d"));
    EXPECT_FALSE(model->triageModel.alwaysForDomain.get());
}

TEST_F(TriageTrayTest, NamingANewSpaceSwapsTheRowsForTheNameAndChecksIt) {
    showSpaces({"Work"});
    selectMail({"ann@acme.io"});
    open(InboxTray{InboxTray::Space{}});
    EXPECT_FALSE(tray->nameRow().get_visible());
    EXPECT_TRUE(key("n"));
    EXPECT_TRUE(tray->nameRow().get_visible());
    EXPECT_TRUE(tray->namingFooter().get_visible());
    EXPECT_TRUE(tray->rows().empty());
    EXPECT_FALSE(tray->senderSwitch().get_visible());
    // While naming, with the field not focused, N is typed into the name.
    EXPECT_TRUE(key("N"));
    EXPECT_EQ(tray->nameField().get_text(), "N");

    const struct {
        const char* typed;
        const char* hint;
    } refused[] = {{"   ", "Give the space a name."}, {"work", "There is a space with that name."}};
    for (const auto& test : refused) {
        tray->nameField().set_text(test.typed);
        EXPECT_FALSE(tray->hintLine().get_visible());
        model->perform(InboxCommand::open);
        EXPECT_TRUE(model->triageModel.isNamingSpace.get());
        EXPECT_TRUE(tray->hintLine().get_visible());
        EXPECT_EQ(tray->hintLine().get_text(), test.hint);
    }

    // Escape leaves the step with "New space…" highlighted; a second Escape closes the tray.
    model->perform(InboxCommand::close);
    ASSERT_TRUE(model->trays.tray.get());
    EXPECT_FALSE(tray->nameRow().get_visible());
    EXPECT_FALSE(tray->hintLine().get_visible());
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Work", "New space…"}));
    EXPECT_EQ(highlightedRow(), 1);
    model->perform(InboxCommand::close);
    EXPECT_FALSE(model->trays.tray.get());

    open(InboxTray{InboxTray::Space{}});
    model->triageModel.chooseTriageTrayOption(1);
    tray->nameField().set_text(" Receipts ");
    model->perform(InboxCommand::open);
    main.runUntilIdle();
    EXPECT_FALSE(model->trays.tray.get());
    ASSERT_EQ(store->saved.size(), 1u);
    EXPECT_EQ(store->saved[0].name, "Receipts");
}

TEST_F(TriageTrayTest, TheFailureTrayExplainsAndDismissOnReturnDropsTheFailures) {
    selectMail({"ann@acme.io"});
    model->triageModel.applyFailures({{.id = "f1", .thread = {"a", "t0"}, .action = ThreadAction::archive()},
                          {.id = "f2", .thread = {"a", "t1"}, .action = ThreadAction::archive()}});
    open(InboxTray{InboxTray::Failure{}});
    EXPECT_EQ(tray->failureTitleLabel().get_text().raw(), model->triageModel.failureTitle().value_or("none"));
    EXPECT_EQ(tray->failureDetailLabel().get_text().raw(), model->triageModel.failureDetail().value_or("none"));
    EXPECT_TRUE(tray->failureDetailLabel().get_wrap());
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Try again", "Dismiss"}));
    EXPECT_EQ(tray->rows()[0]->keyCap()->get_opacity(), 1);
    EXPECT_EQ(tray->rows()[1]->keyCap()->get_opacity(), 0);
    model->perform(InboxCommand::selectNext);
    EXPECT_EQ(tray->rows()[1]->keyCap()->get_opacity(), 1);
    model->perform(InboxCommand::open);
    main.runUntilIdle();
    EXPECT_FALSE(model->trays.tray.get());
    EXPECT_EQ(actions->dismissed, (std::vector<std::vector<std::string>>{{"f1", "f2"}}));
    EXPECT_TRUE(actions->retried.empty());
}

// --- In the main window, with real keys ---

TEST_F(TriageTrayTest, InTheWindowTheFieldsTakeTheKeyboardAndTheArrowsReturnAndEscapeStillReachTheModel) {
    showSpaces({"Work"});
    selectMail({"ann@acme.io", "bob@acme.io"});
    MainWindow view;
    Gtk::Window window;
    presentMainWindow(view, window);
    if (HasFatalFailure()) return;
    // The sidebar stands in for the buttons that open these trays.
    addTrayTrigger(view.columns()->sidebarColumn(), InboxTray{InboxTray::Snooze{}});
    addTrayTrigger(view.columns()->sidebarColumn(), InboxTray{InboxTray::Space{}});
    const auto triageView = [&] { return dynamic_cast<TriageTray*>(shownTray(view)); };

    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return triageView() && holdsKeyboard(triageView()->snoozeField()); }));
    EXPECT_TRUE(xdotool("type --delay 20 'fri 9am'"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->trays.snoozeText.get() == "fri 9am"; }));
    EXPECT_TRUE(xdotool("key Return"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));
    main.runUntilIdle();
    ASSERT_EQ(actions->performed.size(), 1u);
    EXPECT_EQ(actions->performed[0], std::make_pair(ThreadAction::snooze(day(11, 6, 9)), std::size_t{2}));

    // Down moves the highlight while the field has the keyboard; Escape closes.
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return triageView() && holdsKeyboard(triageView()->snoozeField()); }));
    EXPECT_TRUE(xdotool("key Down"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->trays.trayHighlight.get() == 1; }));
    EXPECT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));

    // The name field takes the keyboard as the naming step opens and gives it back as it closes;
    // a click on a row chooses it.
    model->trays.openTray(InboxTray{InboxTray::Space{}});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return triageView() != nullptr && triageView()->get_mapped(); }));
    EXPECT_TRUE(xdotool("key n"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return holdsKeyboard(triageView()->nameField()); }));
    EXPECT_TRUE(xdotool("type --delay 20 Nf"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->triageModel.newSpaceName.get() == "Nf"; }));
    EXPECT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->triageModel.isNamingSpace.get(); }));
    EXPECT_TRUE(model->trays.tray.get());
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !holdsKeyboard(triageView()->nameField()); }));
    const auto rowsShown = [&] {
        return triageView()->rows().size() == 2 && triageView()->rows()[0]->get_width() > 0;
    };
    ASSERT_TRUE(iterateMainLoopUntil(rowsShown));
    // A click on "New space…" takes away the row it was made on, which outlives its click.
    EXPECT_TRUE(clickCentre(*triageView()->rows()[1]));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return holdsKeyboard(triageView()->nameField()); }));
    EXPECT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(iterateMainLoopUntil(rowsShown));
    // The pointer entering a row highlights it.
    EXPECT_TRUE(pointAtCentre(*triageView()->rows()[0]));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->trays.trayHighlight.get() == 0; }));
    EXPECT_TRUE(triageView()->rows()[0]->isHighlighted());
    EXPECT_TRUE(xdotool("click 1"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));
    main.runUntilIdle();
    ASSERT_EQ(actions->performed.size(), 2u);
    EXPECT_EQ(actions->performed[1].first, ThreadAction::addToSpace("s0"));

    window.unset_child();
    window.destroy();
}

TEST_F(TriageTrayTest, TheRowAKeyboardStepReachesTakesTheKeyboardAndTypingGoesOnInTheSnoozeField) {
    // A screen reader reads what takes the keyboard: a highlight stepped under a field holding it
    // said nothing.
    showSpaces({"Work", "Home"});
    selectMail({"ann@acme.io"});
    MainWindow view;
    Gtk::Window window;
    presentMainWindow(view, window);
    if (HasFatalFailure()) return;
    const auto triageView = [&] { return dynamic_cast<TriageTray*>(shownTray(view)); };
    const auto highlightedHoldsKeyboard = [&] {
        const int at = model->trays.trayHighlight.get();
        const auto& rows = triageView()->rows();
        return at < static_cast<int>(rows.size()) && rows[static_cast<std::size_t>(at)]->has_focus();
    };

    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return triageView() && holdsKeyboard(triageView()->snoozeField()); }));
    for (const auto& [key, reached] : {std::pair{"key Down", 1}, {"key Down", 2}, {"key Up", 1}}) {
        EXPECT_TRUE(xdotool(key));
        ASSERT_TRUE(iterateMainLoopUntil([&, at = reached] { return model->trays.trayHighlight.get() == at; }));
        EXPECT_TRUE(iterateMainLoopUntil(highlightedHoldsKeyboard)) << reached;
        // The monitor took the key before the toolkit saw it: the row's ring is drawn all the same.
        EXPECT_TRUE(ringsKeyboardFocus(*triageView()->rows()[static_cast<std::size_t>(reached)])) << reached;
        EXPECT_FALSE(model->trays.hasSnoozeFieldLostKeyboard()) << reached;
    }
    EXPECT_TRUE(xdotool("type --delay 20 fri"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->trays.snoozeText.get() == "fri"; }));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return holdsKeyboard(triageView()->snoozeField()); }));
    EXPECT_EQ(triageView()->snoozeField().get_text(), "fri");
    EXPECT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));

    model->trays.openTray(InboxTray{InboxTray::Space{}});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return triageView() != nullptr && triageView()->get_mapped(); }));
    EXPECT_TRUE(xdotool("key Down"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->trays.trayHighlight.get() == 1; }));
    EXPECT_TRUE(iterateMainLoopUntil(highlightedHoldsKeyboard));
    // The pointer's highlight leaves the keyboard where it is.
    EXPECT_TRUE(pointAtCentre(*triageView()->rows()[0]));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->trays.trayHighlight.get() == 0; }));
    EXPECT_TRUE(triageView()->rows()[1]->has_focus());
    EXPECT_TRUE(xdotool("key Escape"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));
    window.unset_child();
    window.destroy();
}

// Space and Return press the tray's control that holds the keyboard: the space editor's Cancel
// closes it unsaved and its Save saves, and a row a keyboard step reached is chosen though the
// pointer highlighted another. Return in the name field keeps its meaning (Save).
TEST_F(TriageTrayTest, SpaceAndReturnPressTheTraysFocusedControlAndReturnInItsFieldSaves) {
    showSpaces({"Work", "Home"});
    selectMail({"ann@acme.io"});
    MainWindow view;
    Gtk::Window window;
    presentMainWindow(view, window);
    if (HasFatalFailure()) return;
    const auto editor = [&] { return dynamic_cast<SpaceEditorTray*>(shownTray(view)); };
    // Opens a new space's editor, names it by typing and puts the keyboard on `button` (none: the name).
    using Form = SpaceEditorTray::FormParts;
    const auto nameSpace = [&](const std::string& name, std::unique_ptr<ControlButton> Form::*button) {
        model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
        if (!iterateMainLoopUntil([&] { return editor() && holdsKeyboard(*editor()->form()->name); })) return false;
        if (!xdotool("type --delay 20 " + name)) return false;
        if (!iterateMainLoopUntil([&] { return model->triageModel.spaceEditor.get()->name == name; })) return false;
        if (button == nullptr) return true;
        Gtk::Widget& target = *(editor()->form()->*button);
        target.grab_focus();
        return iterateMainLoopUntil([&] { return target.has_focus(); });
    };
    for (const std::string key : {"Return", "space"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(nameSpace("Fun", &Form::cancel));
        EXPECT_TRUE(xdotool("key " + key));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));
        main.runUntilIdle();
        EXPECT_TRUE(store->saved.empty());
    }
    ASSERT_TRUE(nameSpace("Fun", &Form::save));
    EXPECT_TRUE(xdotool("key space"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { main.runUntilIdle(); return store->saved.size() == 1; }));
    EXPECT_EQ(store->saved[0].name, "Fun");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));
    ASSERT_TRUE(nameSpace("Two", nullptr));
    EXPECT_TRUE(xdotool("key Return"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { main.runUntilIdle(); return store->saved.size() == 2; }));
    EXPECT_EQ(store->saved[1].name, "Two");
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));

    const auto rows = [&]() -> const auto& { return dynamic_cast<TriageTray*>(shownTray(view))->rows(); };
    for (const std::string key : {"Return", "space"}) {
        SCOPED_TRACE(key);
        const std::size_t before = actions->performed.size();
        model->trays.openTray(InboxTray{InboxTray::Space{}});
        ASSERT_TRUE(iterateMainLoopUntil([&] { return dynamic_cast<TriageTray*>(shownTray(view)) != nullptr; }));
        EXPECT_TRUE(xdotool("key Down"));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return rows().size() > 1 && rows()[1]->has_focus(); }));
        EXPECT_TRUE(pointAtCentre(*rows()[0]));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return model->trays.trayHighlight.get() == 0; }));
        EXPECT_TRUE(xdotool("key " + key));
        ASSERT_TRUE(iterateMainLoopUntil([&] { main.runUntilIdle(); return actions->performed.size() == before + 1; }));
        EXPECT_EQ(actions->performed.back().first, ThreadAction::addToSpace("s1"));
        ASSERT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));
    }
    window.unset_child();
    window.destroy();
}

TEST_F(TriageTrayTest, OnceTheSnoozeFieldLostTheKeyboardTypedKeysGoWhereTheFocusIs) {
    selectMail({"ann@acme.io"});
    MainWindow view;
    Gtk::Window window;
    presentMainWindow(view, window);
    if (HasFatalFailure()) return;
    // A focusable widget of the window that keeps the keys it is given.
    Gtk::Button elsewhere("Elsewhere");
    elsewhere.set_halign(Gtk::Align::START);
    elsewhere.set_valign(Gtk::Align::START);
    std::string keysElsewhere;
    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect(
        [&](guint keyval, guint, Gdk::ModifierType) {
            keysElsewhere += static_cast<char>(gdk_keyval_to_unicode(keyval));
            return true;
        },
        false);
    elsewhere.add_controller(keys);
    view.hosts()->add_overlay(elsewhere);
    const auto snoozeField = [&]() -> Gtk::Entry* {
        for (Gtk::Widget* child = view.hosts()->get_first_child(); child != nullptr; child = child->get_next_sibling()) {
            if (auto* host = dynamic_cast<TrayHost*>(child); host != nullptr && host->isShowingTray()) {
                if (auto* shown = dynamic_cast<TriageTray*>(host->trayView())) return &shown->snoozeField();
            }
        }
        return nullptr;
    };

    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return snoozeField() && holdsKeyboard(*snoozeField()); }));
    EXPECT_TRUE(xdotool("type --delay 20 fri"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->trays.snoozeText.get() == "fri"; }));
    elsewhere.grab_focus();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return elsewhere.has_focus(); }));
    EXPECT_TRUE(xdotool("type --delay 20 xy"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return keysElsewhere == "xy"; }));
    EXPECT_TRUE(xdotool("key BackSpace"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return keysElsewhere.size() == 3; }));
    EXPECT_EQ(model->trays.snoozeText.get(), "fri");
    EXPECT_EQ(snoozeField()->get_text(), "fri");
    // The tray's own keys still reach it.
    EXPECT_TRUE(xdotool("key Escape"));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));

    view.hosts()->remove_overlay(elsewhere);
    window.unset_child();
    window.destroy();
}

TEST(TriageTrayAccessibility, TheTrayIsAModalDialogNamedByItsHeadingWithTheSnoozeFieldNamed) {
    expectInAccessibleProcess([] {
        ManualMainExecutor main;
        auto model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        bool held = false;
        {
            model->trays.openTray(InboxTray{InboxTray::Snooze{}});
            TriageTray tray(model, InboxTray{InboxTray::Snooze{}});
            auto* panel = GTK_ACCESSIBLE(tray.panel().gobj());
            char* notModal = gtk_test_accessible_check_property(panel, GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE);
            held = notModal == nullptr && gtk_test_accessible_has_role(panel, GTK_ACCESSIBLE_ROLE_DIALOG) &&
                   propertyHolds(tray.panel(), GTK_ACCESSIBLE_PROPERTY_LABEL, "Snooze") &&
                   propertyHolds(tray.snoozeField(), GTK_ACCESSIBLE_PROPERTY_LABEL, "Snooze until");
            g_free(notModal);
        }
        model.reset();
        main.runUntilNoWork();
        return held;
    });
}

}  // namespace
}  // namespace velmo
