/*
 * Drives the space editor tray inside a real window and compares what its widgets show with what
 * the inbox model holds. The fixture joins a scripted inbox source, a fake space store and a
 * hand-run main executor to one model, and the tray host shows whatever tray that model names.
 * Tests act through widgets (entry text, clicks, the pointer) or through model calls that stand
 * for keys, then read the tray's parts and the model. The store's answers arrive only when a test
 * calls settle, so the state before an answer can be checked too. A step's parts exist only while
 * that step is shown, so they are fetched again after each change of step.
 */
#include "app/trays/space_editor_tray.hpp"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/fixed.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/design/control_button.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/trays/checklist_row.hpp"
#include "app/trays/icon_picker_grid.hpp"
#include "app/trays/tray_field.hpp"
#include "app/trays/tray_triggers.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/sources/space_editing.hpp"

namespace velmo {
namespace {

using Rules = std::vector<SpaceRuleSummary>;
using Step = SpaceEditorTray::Step;

// A space store that answers at once with what the test set.
class ReadySpaceEditing final : public SpaceEditing {
public:
    bool offersTemplates() const override { return offers; }
    // An awaitable runs its body only once it is awaited, so storedRules is read when the executor
    // gets to it, not when the editor opens. Set it before settling.
    asio::awaitable<std::optional<Rules>> rules(std::string) override { co_return storedRules; }
    asio::awaitable<bool> saveSpace(SpaceEdit edit) override {
        saved.push_back(std::move(edit));
        co_return true;
    }
    asio::awaitable<void> addRule(SpaceRuleSummary, std::string) override { co_return; }
    asio::awaitable<std::optional<SpaceTemplateProposal>> templateProposal(SpaceTemplate) override {
        co_return proposal;
    }

    // These fields script the store: a test changes them before the step that asks for them.
    bool offers = true;
    // An empty list means a space that has no rules; no value at all means that the rules could
    // not be read. The editor treats the two differently: the first can be saved, the second
    // cannot.
    std::optional<Rules> storedRules = Rules{};
    std::optional<SpaceTemplateProposal> proposal;
    std::vector<SpaceEdit> saved;
};

SpaceTemplateProposal proposalOf(int count) {
    SpaceTemplateProposal proposal{.spaceTemplate = SpaceTemplate::vips};
    for (int n = 0; n < count; ++n) {
        const std::string address = "p" + std::to_string(n) + "@example.com";
        proposal.options.push_back({.id = address,
                                    .title = "Person " + std::to_string(n),
                                    .rules = {{SpaceRuleKind::sender, address}},
                                    .volume = n == 0 ? 1234 : 0});
    }
    return proposal;
}

// Reads the rows as they are now and needs the form step: in the other steps form() is null.
std::vector<std::string> ruleTexts(SpaceEditorTray& tray) {
    std::vector<std::string> texts;
    for (const auto& row : tray.form()->ruleRows) texts.emplace_back(row->text().get_text());
    return texts;
}

// A click as the button reports it (activating waits for the toolkit's press animation).
void press(StyledButton& button) { g_signal_emit_by_name(button.button().gobj(), "clicked"); }

// Asks the widget for its minimum height without a width limit (-1). This needs no layout pass, so
// it holds right after a change, while get_height lags until the next allocation.
int minimumHeight(Gtk::Widget& widget) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    widget.measure(Gtk::Orientation::VERTICAL, -1, minimum, natural, ignored, ignored);
    return minimum;
}

// A 1000 × 800 window under the real tray layer, its sidebar of two spaces; the editor opens by a
// trigger near the top, so the room below it is large.
class SpaceEditorTrayTest : public testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .spaceEditing = store,
            .mainExecutor = main.executor(),
        });
        // Collects what would be read out, so that a test can count the announcements as well as
        // compare their words.
        model->announce = [this](std::string text) { spoken.push_back(std::move(text)); };
        // A fixed ID keeps a newly made space predictable.
        model->triageModel.makeSpaceID = [] { return std::string("new"); };
        SidebarSnapshot sidebar;
        // "s1" has an icon and a tint, which the icon test reads back as "mail read, plum"; "s2"
        // leaves its tint at the default.
        sidebar.spaces = {{"s1", "Work", Icon::mailRead, SpaceTint::plum, 0}, {"s2", "Home", Icon::label}};
        model->applySidebarSnapshot(std::move(sidebar));
        host = std::make_unique<TrayHost>(model);
        // The area is held at the window's size, so a trigger placed at 20, 20 has nearly the full
        // height below it.
        area.set_size_request(1000, 800);
        overlay.set_child(area);
        host->setContent(&area);
        overlay.add_overlay(*host);
        window.set_decorated(false);
        window.set_default_size(1000, 800);
        window.set_child(overlay);
    }
    void TearDown() override {
        // The widgets are fixture members rather than managed ones, so they are taken apart by
        // hand: the overlay leaves the window before the window is destroyed, and the host leaves
        // the overlay before it is deleted.
        window.unset_child();
        window.destroy();
        overlay.remove_overlay(*host);
        host.reset();
        // The model goes after the host that was built on it. Work still queued in the executor
        // then runs out while the store and the spoken list are alive.
        model.reset();
        main.runUntilNoWork();
    }
    // Opens the editor of that space (a new one without) in the window and waits until it is drawn.
    SpaceEditorTray& open(const std::optional<std::string>& spaceID = std::nullopt,
                          SpaceEditorState::Field field = SpaceEditorState::Field::name) {
        // Managed, so the area owns it. A test that opens twice leaves two triggers in the same
        // place.
        auto& trigger = *Gtk::make_managed<Gtk::Box>();
        trigger.set_size_request(100, 20);
        area.put(trigger, 20, 20);
        trayTrigger(trigger, InboxTray{InboxTray::SpaceEditor{spaceID}});
        EXPECT_TRUE(presentForInput(window, area));
        // The trigger is in place and the window presented before the model opens the tray, as the
        // tray is placed by its trigger.
        model->triageModel.openSpaceEditor(spaceID, field);
        // A height above zero means that the tray has been laid out, so its width and focus can be
        // checked. The executor is not run here: a stored space is still reading its rules when
        // open returns.
        EXPECT_TRUE(iterateMainLoopUntil([&] { return host->isShowingTray() && host->trayView()->get_height() > 0; }));
        // The cast to a reference throws if the model opened some other tray, so a test never goes
        // on with the wrong one.
        return dynamic_cast<SpaceEditorTray&>(*host->trayView());
    }
    bool hasKeyboard(Gtk::Widget& widget) {
        return iterateMainLoopUntil([&] {
            // An entry passes the focus to the text widget inside it, so focus on a descendant
            // counts as well. The wait allows for a focus change that comes a few loop turns late.
            GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window.gobj()));
            return focus != nullptr && (focus == widget.gobj() || gtk_widget_is_ancestor(focus, widget.gobj()));
        });
    }
    void settle() {
        // The executor goes first, because its work changes the widgets; the toolkit's loop then
        // handles the events and redraws this caused.
        main.runUntilIdle();
        iterateMainLoopUntil([] { return !g_main_context_pending(nullptr); });
    }
    // Starts VIPs from the form and waits for the checklist of `count` suggestions.
    void startChecklist(int count) {
        // The proposal is in place before the template is chosen, since the store hands over
        // whatever it holds when its coroutine runs.
        store->proposal = proposalOf(count);
        model->triageModel.chooseTemplate(SpaceTemplate::vips);
        settle();
    }
    void setRules(Rules rules) {
        // Writes the rules straight into the editor's state, past the parsing of typed lines. An
        // editor must be open, as the optional is dereferenced unchecked. The edit notifies the
        // tray, so the rows can be read right after it.
        model->triageModel.spaceEditor.edit([&](std::optional<SpaceEditorState>& editor) { editor->rules = std::move(rules); });
    }

    // Members are built in this order and destroyed in reverse, so this one exists before the
    // window, overlay and area and goes after them.
    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<ReadySpaceEditing> store = std::make_shared<ReadySpaceEditing>();
    std::shared_ptr<InboxModel> model;
    std::vector<std::string> spoken;
    Gtk::Window window;
    Gtk::Overlay overlay;
    Gtk::Fixed area;
    std::unique_ptr<TrayHost> host;
};

TEST_F(SpaceEditorTrayTest, ANewSpaceOpensOnTheFormWithTheNameFieldTakingTheKeyboard) {
    SpaceEditorTray& tray = open();
    ASSERT_EQ(tray.step(), Step::form);
    auto& form = *tray.form();
    // The allocated width, which is meaningful only because open waited for the layout.
    EXPECT_EQ(tray.get_width(), 384);
    EXPECT_EQ(tray.spokenTitle(), "New space");
    EXPECT_EQ(std::string(form.heading.get_text()), "New space");
    EXPECT_TRUE(hasKeyboard(form.name->entry()));
    EXPECT_EQ(std::string(form.name->entry().get_placeholder_text()), "Arbeit, Privat, Projekt X");
    EXPECT_EQ(std::string(form.rule->entry().get_placeholder_text()), "from ann@example.com");
    EXPECT_EQ(form.save->title().title(), "Make space");
    EXPECT_EQ(form.cancel->title().title(), "Cancel");
    // A new space has no stored rules to wait for, so it can be made at once, even without a name.
    EXPECT_TRUE(form.save->is_sensitive());
    EXPECT_FALSE(form.hint.get_visible());
    EXPECT_TRUE(form.templateOffer.get_visible());
    ASSERT_EQ(form.chips.size(), 3u);
    EXPECT_EQ(form.chipKeys[0]->key(), "Ctrl+1");
    EXPECT_EQ(form.chipKeys[2]->key(), "Ctrl+3");

    // No rules and nothing typed: no list, and what a space without rules holds.
    EXPECT_FALSE(form.rulesList.get_visible());
    EXPECT_FALSE(form.rulesNote.get_visible());
    EXPECT_EQ(std::string(form.ruleNote.get_text()), "Without rules it holds the threads you add by hand.");
    // Setting the text raises the same change signal as typing. One letter is enough to swap the
    // note about an empty space for the help on rule lines.
    form.rule->entry().set_text("f");
    EXPECT_EQ(model->triageModel.spaceRuleText(), "f");
    EXPECT_EQ(std::string(form.ruleNote.get_text()), "One rule per line: account, from, domain or label.");

    // The fields write the model, and what the model takes from keys shows in them.
    form.name->entry().set_text("Clients");
    EXPECT_EQ(model->triageModel.spaceName(), "Clients");
    // The other direction: the model changes without the entry being touched, and the field must
    // follow.
    model->triageModel.setSpaceName("Clients2");
    EXPECT_EQ(form.name->text(), "Clients2");

    // Cancel closes the tray.
    press(form.cancel->button());
    EXPECT_FALSE(model->trays.tray.get().has_value());
}

TEST_F(SpaceEditorTrayTest, TheRulesListGrowsByRowsUpToEightAndACrossRemovesItsRule) {
    SpaceEditorTray& tray = open();
    auto& form = *tray.form();
    setRules({{SpaceRuleKind::domain, "example.com"}});
    ASSERT_TRUE(form.rulesList.get_visible());
    // One row is 28 high. The list's column has no spacing, so each further row adds 28 until the
    // limit.
    EXPECT_EQ(minimumHeight(form.rulesList), 28);
    Rules many;
    for (int n = 0; n < 8; ++n) many.push_back({SpaceRuleKind::sender, "p" + std::to_string(n) + "@example.com"});
    setRules(many);
    // Eight rows would take 8 × 28 = 224, which is over the limit of 216, so the eighth is cut by
    // 8 and the list has to scroll.
    EXPECT_EQ(minimumHeight(form.rulesList), 216);
    ASSERT_EQ(form.ruleRows.size(), 8u);
    // The minimum is known at once, but the scroll range checked next is only right after the list
    // has been given its height.
    EXPECT_TRUE(iterateMainLoopUntil([&] { return form.rulesList.get_height() == 216; }));
    EXPECT_GT(form.rulesList.get_vadjustment()->get_upper(), 216);  // it scrolls

    press(form.ruleRows[1]->removeButton());
    settle();
    // Row 1 held p1. Its removal leaves seven rules and moves p2 up to index 1, which shows that
    // the cross took its own rule and not a neighbour.
    ASSERT_EQ(model->triageModel.spaceEditor.get()->rules.size(), 7u);
    EXPECT_EQ(ruleTexts(tray)[1], "from p2@example.com");
}

TEST_F(SpaceEditorTrayTest, TypedRuleLinesBecomeRulesThroughTheModel) {
    struct Case {
        const char* typed;
        std::vector<std::string> rules;
        std::string textAfter;
        bool hinted;
    };
    SpaceEditorTray& tray = open();
    auto& form = *tray.form();
    // The cases share one tray, so each list of rules includes those of the cases before it, and
    // their order matters. Keyword and address are lowercased, a bare "example.com" counts as a
    // domain, and a line that is no rule stays in the field with a hint. A duplicate adds nothing
    // but still empties the field.
    for (const Case& test : {
             Case{"From Ann@Example.com", {"from ann@example.com"}, "", false},
             Case{"example.com", {"from ann@example.com", "domain example.com"}, "", false},
             Case{"bogus", {"from ann@example.com", "domain example.com"}, "bogus", true},
             Case{"domain EXAMPLE.com", {"from ann@example.com", "domain example.com"}, "", false},  // not twice
         }) {
        SCOPED_TRACE(test.typed);
        form.rule->entry().set_text(test.typed);
        model->perform(InboxCommand::open);  // Enter
        EXPECT_EQ(ruleTexts(tray), test.rules);
        EXPECT_EQ(form.rule->text(), test.textAfter);
        EXPECT_EQ(form.hint.get_visible(), test.hinted);
    }
    // The hint that appeared was read out once.
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_EQ(spoken[0], "Start a rule with account, from, domain or label.");
}

TEST_F(SpaceEditorTrayTest, TheIconButtonNamesItsIconAndColourAndOpensTheIconStep) {
    SpaceEditorTray& tray = open("s1");
    settle();
    auto& form = *tray.form();
    EXPECT_EQ(form.iconSpokenLabel, "Icon: mail read, plum. Change icon");
    EXPECT_TRUE(form.icon->has_css_class(GtkTokenSheet::foregroundClass(ColorToken::spacePlum)));
    // Without a tint the spoken label drops the colour, so "mail read, plum" becomes "mail read",
    // and the icon turns to the secondary text colour.
    model->trays.chooseTint(SpaceTint::none);
    EXPECT_EQ(form.iconSpokenLabel, "Icon: mail read. Change icon");
    EXPECT_TRUE(form.icon->has_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary)));
    // The old colour class has to be taken off as the new one goes on, or both would style the
    // icon.
    EXPECT_FALSE(form.icon->has_css_class(GtkTokenSheet::foregroundClass(ColorToken::spacePlum)));

    // The button (or Ctrl+I) shows the icon step, whose search field takes the keyboard; Escape
    // goes back to the form with the name field holding it.
    press(*form.iconButton);
    ASSERT_EQ(tray.step(), Step::icon);
    EXPECT_EQ(tray.spokenTitle(), "Choose an icon");
    ASSERT_NE(tray.icons()->grid, nullptr);
    EXPECT_TRUE(hasKeyboard(tray.icons()->search->entry()));
    tray.icons()->search->entry().set_text("mail");
    EXPECT_EQ(model->trays.iconSearch.get(), "mail");
    // In the icon step this command goes back one step; it does not close the tray.
    model->perform(InboxCommand::close);
    ASSERT_EQ(tray.step(), Step::form);
    EXPECT_EQ(tray.spokenTitle(), "Edit Work");
    // The form is asked for again, because the reference taken above belongs to the form that the
    // icon step replaced.
    EXPECT_TRUE(hasKeyboard(tray.form()->name->entry()));
}

TEST_F(SpaceEditorTrayTest, SavingWaitsForTheStoredRulesAndRefusesWhenTheyCannotBeRead) {
    // Nothing is settled after opening, so the checks that follow see the editor while its read is
    // pending.
    SpaceEditorTray& tray = open("s1", SpaceEditorState::Field::rule);
    auto& form = *tray.form();
    // The rules are still being read: the loading line, and no save over them.
    EXPECT_TRUE(form.rulesNote.get_visible());
    EXPECT_EQ(std::string(form.rulesNote.get_text()), "Reading the rules…");
    EXPECT_FALSE(form.rulesList.get_visible());
    EXPECT_EQ(form.save->title().title(), "Save");
    EXPECT_FALSE(form.save->is_sensitive());
    EXPECT_TRUE(hasKeyboard(form.rule->entry()));  // the model asked for the rule field
    // Delivers the stored rules, an empty list. Having none is a valid answer, so the loading line
    // goes and saving is allowed.
    settle();
    EXPECT_FALSE(form.rulesNote.get_visible());
    EXPECT_TRUE(form.save->is_sensitive());
    // The first tray is closed and settled before the same space opens again, so the second one
    // starts its own read. The references to the first form are not used after this.
    model->trays.closeTray();
    settle();

    // No value makes the next read fail, unlike the empty list used so far.
    store->storedRules.reset();
    SpaceEditorTray& unreadable = open("s1");
    settle();
    auto& shown = *unreadable.form();
    EXPECT_TRUE(shown.rulesNote.get_visible());
    EXPECT_EQ(std::string(shown.rulesNote.get_text()), "Couldn’t read the rules, so this space can’t be saved now.");
    EXPECT_FALSE(shown.save->is_sensitive());
    // Typing clears the model's hint, but the form still says why it cannot save.
    shown.name->entry().set_text("Job");
    EXPECT_FALSE(shown.hint.get_visible());
    EXPECT_TRUE(shown.rulesNote.get_visible());
    EXPECT_FALSE(shown.save->is_sensitive());
}

TEST_F(SpaceEditorTrayTest, WithoutTemplatesThereIsNoOfferAndTheirKeysDoNothing) {
    store->offers = false;
    SpaceEditorTray& tray = open();
    EXPECT_FALSE(tray.form()->templateOffer.get_visible());
    // False means that the editor did not take the key.
    for (const char* digit : {"1", "2", "3"}) EXPECT_FALSE(model->triageModel.handleSpaceEditorCommandKey(digit));
    // Gives a template that had started after all the time to reach its checklist, so the step
    // check below could catch it.
    settle();
    EXPECT_EQ(tray.step(), Step::form);
}

TEST_F(SpaceEditorTrayTest, TheChecklistTicksAndUsesItsSuggestions) {
    SpaceEditorTray& tray = open();
    startChecklist(2);
    ASSERT_EQ(tray.step(), Step::checklist);
    auto& checklist = *tray.checklist();
    EXPECT_EQ(tray.spokenTitle(), "Pick your VIPs");
    EXPECT_EQ(std::string(checklist.note.get_text()), "The people you write to most. Tick the ones that belong.");
    // No text field: the panel holds the keyboard, so Space reaches the model.
    EXPECT_TRUE(hasKeyboard(tray));
    ASSERT_EQ(checklist.rows.size(), 2u);
    EXPECT_EQ(checklist.rows[0]->volumeText(), "1,234");
    EXPECT_EQ(checklist.rows[1]->volumeText(), "");
    EXPECT_TRUE(checklist.rows[0]->isHighlighted());
    EXPECT_EQ(checklist.use->title().title(), "Use 0");
    EXPECT_FALSE(checklist.use->is_sensitive());

    // A click ticks the row and also moves the highlight from row 0 to it, which is why the Space
    // below acts on row 1.
    press(checklist.rows[1]->button());
    EXPECT_TRUE(checklist.rows[1]->isTicked());
    EXPECT_TRUE(checklist.rows[1]->isHighlighted());
    EXPECT_EQ(checklist.use->title().title(), "Use 1");
    EXPECT_TRUE(checklist.use->is_sensitive());
    EXPECT_TRUE(model->triageModel.typeInSpaceTray(InboxKey::character(" ")));  // Space unticks the highlighted row
    EXPECT_FALSE(checklist.rows[1]->isTicked());
    EXPECT_EQ(checklist.use->title().title(), "Use 0");

    // Enter with nothing ticked still goes back to the form: no rules, and the template's name.
    model->perform(InboxCommand::open);
    ASSERT_EQ(tray.step(), Step::form);
    EXPECT_TRUE(tray.form()->ruleRows.empty());
    EXPECT_EQ(tray.form()->name->text(), "VIPs");
    EXPECT_TRUE(hasKeyboard(tray.form()->name->entry()));

    // Use takes the ticked suggestions' rules; Back takes nothing.
    startChecklist(2);
    press(tray.checklist()->rows[0]->button());
    press(tray.checklist()->use->button());
    settle();
    ASSERT_EQ(tray.step(), Step::form);
    EXPECT_EQ(ruleTexts(tray), std::vector<std::string>{"from p0@example.com"});
    startChecklist(2);
    press(tray.checklist()->rows[1]->button());
    press(tray.checklist()->back->button());
    settle();
    ASSERT_EQ(tray.step(), Step::form);
    // Row 1 was ticked before going back, yet p1 is not added, and the rule from p0 taken earlier
    // stays.
    EXPECT_EQ(ruleTexts(tray), std::vector<std::string>{"from p0@example.com"});
}

TEST_F(SpaceEditorTrayTest, TheChecklistIsAsTallAsItsRowsWithinTheRoomBelow) {
    struct Case {
        int options;
        double roomBelow;
        int height;
    };
    // Rows are 36 high with gaps of 4: one takes 36, two take 36 + 4 + 36 = 76. Twenty would take
    // 20 × 36 + 19 × 4 = 796 and are held to 216. With only 200 below the trigger the limit drops
    // to 120.
    for (const Case& test : {Case{1, 1000, 36}, Case{2, 1000, 76}, Case{20, 1000, 216}, Case{20, 200, 120}}) {
        SCOPED_TRACE(std::to_string(test.options) + " in " + std::to_string(test.roomBelow));
        model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
        // Built directly and never put in a window, since only its measured height is needed. The
        // room is set before the checklist exists, so the tray has to remember it for the step
        // built later.
        SpaceEditorTray tray(model);
        tray.setRoomBelow(test.roomBelow);
        startChecklist(test.options);
        ASSERT_EQ(tray.step(), Step::checklist);
        EXPECT_EQ(minimumHeight(tray.checklist()->list), test.height);
        model->trays.closeTray();
        settle();
    }
}

TEST_F(SpaceEditorTrayTest, TheChecklistFollowsThePointerAndScrollsToAMovedHighlight) {
    SpaceEditorTray& tray = open();
    startChecklist(20);
    auto& checklist = *tray.checklist();
    // Scrolling to a row depends on the height of the visible part, so the list must have its
    // final 216 before the highlight moves.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return checklist.list.get_height() == 216; }));
    auto scrolled = checklist.list.get_vadjustment();
    EXPECT_EQ(scrolled->get_value(), 0);
    // The highlight starts at row 0, so six steps bring it to row 6.
    for (int step = 0; step < 6; ++step) model->perform(InboxCommand::selectNext);
    ASSERT_EQ(model->triageModel.spaceEditor.get()->highlight, 6);
    // Row 6 spans 240 to 276: the list moves just enough to show its bottom.
    EXPECT_EQ(scrolled->get_value(), 276 - 216);
    model->triageModel.highlightSuggestion(40);  // outside the options: nothing moves
    EXPECT_EQ(scrolled->get_value(), 276 - 216);

    // The pointer entering a row highlights it; leaving the list keeps the highlight.
    ASSERT_TRUE(pointAtCentre(*checklist.rows[3]));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return model->triageModel.spaceEditor.get()->highlight == 3; }));
    // The heading lies outside the list, so this makes the pointer leave the rows without entering
    // another one.
    ASSERT_TRUE(pointAtCentre(checklist.heading));
    settle();
    EXPECT_EQ(model->triageModel.spaceEditor.get()->highlight, 3);
    EXPECT_TRUE(checklist.rows[3]->isHighlighted());
}

}  // namespace
}  // namespace velmo
