#include "app/onboarding/onboarding_cards.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <functional>
#include <iostream>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/control_button.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "ui/onboarding/onboarding_model_fixture.hpp"
#include "ui/onboarding/structure_card_look.hpp"

namespace velmo {
namespace {

const OnboardingStep kCategories = OnboardingStep::question(OnboardingQuestion::categories);

// Every key cap in the widget tree under `root` showing `key`, counting only those drawn.
int capsShowing(Gtk::Widget& root, const std::string& key) {
    int found = 0;
    if (auto* hint = dynamic_cast<KeyHint*>(&root); hint && hint->key() == key && hint->get_opacity() > 0) ++found;
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        if (child->get_visible()) found += capsShowing(*child, key);
    }
    return found;
}

// A button's click as the pointer gives it (activation would press it for a while first).
void clickOnCard(Gtk::Widget& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

struct OnboardingCardsTest : OnboardingModelTest {
    OnboardingCardsTest() { initGtkForTests(); }
    ~OnboardingCardsTest() override {
        if (window) {
            window->unset_child();
            window->destroy();
        }
    }

    // The card for the model's step in a window of `width` × `height`, laid out.
    OnboardingCardView& show(const std::shared_ptr<OnboardingModel>& model, int width = 1000, int height = 800,
                             OnboardingCardView::Options options = {}) {
        window = std::make_unique<Gtk::Window>();
        window->set_default_size(width, height);
        card = std::make_unique<OnboardingCardView>(model, model->state->step, std::move(options));
        window->set_child(*card);
        window->present();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return card->get_mapped() && card->get_width() > 0; }));
        return *card;
    }

    void allocate(int width, int height) {
        card->size_allocate(Gtk::Allocation(0, 0, width, height), -1);
    }

    std::unique_ptr<Gtk::Window> window;
    std::unique_ptr<OnboardingCardView> card;
};

TEST_F(OnboardingCardsTest, TheCardTakesItsWidthFromTheAreaAndScrollsItsContentWhenTooTall) {
    auto model = make(cardState(kCategories));
    OnboardingCardView& view = show(model);
    allocate(1000, 800);
    EXPECT_EQ(view.card().get_width(), 520);
    allocate(500, 800);
    EXPECT_EQ(view.card().get_width(), 452);
    allocate(40, 800);
    EXPECT_FALSE(view.card().get_child_visible()) << "no room for a card";
    allocate(1000, 800);
    EXPECT_TRUE(view.card().get_child_visible());

    allocate(1000, 600);
    EXPECT_LE(view.card().get_height(), 532);
    ASSERT_TRUE(iterateMainLoopUntil([&] {
        const auto scroll = view.scroller().get_vadjustment();
        return scroll->get_upper() > scroll->get_page_size();
    })) << "the seven answers are taller than the card may be";

    auto welcome = make(cardState(OnboardingStep::welcome));
    OnboardingCardView& shown = show(welcome);
    allocate(1000, 800);
    EXPECT_EQ(shown.card().get_width(), 440);
}

TEST_F(OnboardingCardsTest, TheStructureCardIsWideFrom768AndLeavesOnePlaceForItsContent) {
    auto model = make(cardState(OnboardingStep::structure));
    std::vector<bool> madeWide;
    OnboardingCardView::Options options;
    options.makeStructure = [&](const std::shared_ptr<OnboardingModel>&, bool isWide, bool) -> Gtk::Widget* {
        madeWide.push_back(isWide);
        return new Gtk::Label("rows");
    };
    OnboardingCardView& view = show(model, 1000, 800, options);
    allocate(1000, 800);
    EXPECT_EQ(view.card().get_width(), 720);
    EXPECT_TRUE(view.isWide());
    allocate(767, 800);
    EXPECT_EQ(view.card().get_width(), 440);
    EXPECT_FALSE(view.isWide());
    allocate(768, 800);
    EXPECT_EQ(view.card().get_width(), 720);
    ASSERT_FALSE(madeWide.empty());
    EXPECT_TRUE(madeWide.back());
    EXPECT_EQ(view.primaryButton().title().title(), model->primaryTitle());
}

TEST_F(OnboardingCardsTest, OnAQuestionEnterSkipsUntilAnAnswerIsChosenThenGoesOn) {
    auto model = make(cardState(kCategories, {}));
    OnboardingCardView& view = show(model);
    ASSERT_NE(view.skipButton(), nullptr);
    ASSERT_NE(view.skipButton()->title().keyHint(), nullptr);
    EXPECT_EQ(view.skipButton()->title().keyHint()->key(), "Enter");
    EXPECT_EQ(view.primaryButton().title().keyHint(), nullptr);
    EXPECT_FALSE(view.primaryButton().get_sensitive());
    EXPECT_EQ(view.footer().primary.spokenHint, "Choose an answer first");
    EXPECT_EQ(capsShowing(view.card(), "Enter"), 1);
    ASSERT_NE(view.backButton(), nullptr);
    EXPECT_EQ(view.backButton()->title().keyHint()->key(), "Esc");

    // A click on the second answer chooses it.
    auto& content = dynamic_cast<QuestionContent&>(*view.content());
    ASSERT_EQ(content.rowCount(), 7u);
    clickOnCard(content.rowButton(1).button());
    EXPECT_TRUE(model->state->answers.selectedOptions(OnboardingQuestion::categories).contains(1));
    EXPECT_TRUE(content.row(1).isSelected());
    EXPECT_EQ(content.row(1).fill(), ControlState::Fill::strong);
    EXPECT_EQ(content.row(1).tick().get_opacity(), 1);
    EXPECT_EQ(content.row(0).tick().get_opacity(), 0);
    EXPECT_EQ(view.skipButton(), nullptr);
    ASSERT_NE(view.primaryButton().title().keyHint(), nullptr);
    EXPECT_EQ(view.primaryButton().title().keyHint()->key(), "Enter");
    EXPECT_TRUE(view.primaryButton().get_sensitive());
    EXPECT_EQ(view.footer().primary.spokenHint, "Return");
    EXPECT_EQ(capsShowing(view.card(), "Enter"), 1);

    // Digits reach the model, not the card; the card follows what it chose.
    EXPECT_TRUE(model->handleKey(InboxKey::character("8"), false, false));
    EXPECT_EQ(model->state->answers.selectedOptions(OnboardingQuestion::categories), (std::set<int>{1}));
}

TEST_F(OnboardingCardsTest, NoBackOnTheWelcomeCardNorWhileTheAccountConnects) {
    auto welcome = make(cardState(OnboardingStep::welcome));
    OnboardingCardView& first = show(welcome);
    EXPECT_EQ(first.backButton(), nullptr);
    EXPECT_EQ(first.skipButton(), nullptr);
    ASSERT_NE(first.progressLine(), nullptr);
    EXPECT_EQ(first.progressLine()->progress().text(), "Step 1 of 13");

    auto account = make(cardState(OnboardingStep::account));
    connector->results = {AccountConnectionResult::connected("ann@example.com")};
    OnboardingCardView& view = show(account);
    ASSERT_NE(view.backButton(), nullptr);
    ASSERT_NE(view.skipButton(), nullptr);
    EXPECT_EQ(view.skipButton()->title().keyHint()->key(), "S");
    auto& content = dynamic_cast<AccountContent&>(*view.content());
    EXPECT_EQ(content.line().kind, AccountLineLook::Kind::none);

    clickOnCard(view.primaryButton().button().button());
    main.runUntilIdle();
    ASSERT_TRUE(account->accountPhase->isConnecting());
    EXPECT_EQ(view.backButton(), nullptr);
    EXPECT_EQ(view.skipButton(), nullptr);
    EXPECT_FALSE(view.primaryButton().get_sensitive());
    EXPECT_EQ(view.primaryButton().title().title(), "Waiting for Google");
    EXPECT_EQ(content.lineTitle().get_text(), "Finish signing in in your browser.");

    clock.advance(TimedConnector::kSignInTime);
    main.runUntilIdle();
    EXPECT_EQ(content.line().kind, AccountLineLook::Kind::connected);
    EXPECT_EQ(content.lineTitle().get_text(), "Connected");
    EXPECT_EQ(content.lineDetail().get_text(), "ann@example.com");
    EXPECT_EQ(view.primaryButton().title().title(), "Next");
}

TEST_F(OnboardingCardsTest, AFailedSignInShowsItsReasonAndTryAgain) {
    auto account = make(cardState(OnboardingStep::account));
    connector->results = {AccountConnectionResult::failed("Google said no.")};
    OnboardingCardView& view = show(account);
    auto& content = dynamic_cast<AccountContent&>(*view.content());
    clickOnCard(view.primaryButton().button().button());
    clock.advance(TimedConnector::kSignInTime);
    main.runUntilIdle();
    EXPECT_EQ(content.lineTitle().get_text(), "Couldn’t sign in.");
    EXPECT_EQ(content.lineDetail().get_text(), "Google said no.");
    EXPECT_EQ(view.primaryButton().title().title(), "Try again");
}

TEST_F(OnboardingCardsTest, TheChoiceSwitchFollowsTheModelAndMoreAboutThisOpensTheText) {
    auto model = make(cardState(OnboardingStep::choice(OnboardingChoice::images)));
    OnboardingCardView& view = show(model);
    auto& content = dynamic_cast<ChoiceContent&>(*view.content());
    EXPECT_FALSE(content.moreText().get_visible());
    clickOnCard(content.moreButton().button());
    EXPECT_TRUE(content.moreText().get_visible());
    EXPECT_TRUE(*model->showsMore);

    const bool before = model->choiceValue();
    EXPECT_EQ(content.toggle().get_active(), before);
    // The space bar reaches the model through the first run's keys; the switch shows the result.
    EXPECT_TRUE(model->handleKey(InboxKey::character(" "), false, false));
    EXPECT_EQ(model->choiceValue(), !before);
    EXPECT_EQ(content.toggle().get_active(), !before);
    // A click asks the model too.
    content.toggle().set_active(before);
    EXPECT_EQ(model->choiceValue(), before);
}

TEST_F(OnboardingCardsTest, AShortCardShowsAllOfItsContentWithoutScrolling) {
    auto model = make(cardState(OnboardingStep::choice(OnboardingChoice::images)));
    OnboardingCardView& view = show(model, 1280, 800);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return view.scroller().get_vadjustment()->get_page_size() > 0; }));
    const auto scroll = view.scroller().get_vadjustment();
    EXPECT_LE(scroll->get_upper(), scroll->get_page_size())
        << "the card is " << view.card().get_height() << " high and its content " << scroll->get_upper();
}

TEST_F(OnboardingCardsTest, TheProgressLineMovesAtOnceUnderReducedMotion) {
    auto model = make(cardState(OnboardingStep::welcome));
    OnboardingCardView::Options options;
    options.reduceMotion = true;
    options.progressBefore = 0.5;
    OnboardingCardView& view = show(model, 1000, 800, options);
    ASSERT_NE(view.progressLine(), nullptr);
    EXPECT_DOUBLE_EQ(view.progressLine()->shown(), 1.0 / 13);
    view.progressLine()->setProgress({.number = 3, .count = 13});
    EXPECT_DOUBLE_EQ(view.progressLine()->shown(), 3.0 / 13);
    EXPECT_FALSE(view.progressLine()->isMoving());
}

TEST_F(OnboardingCardsTest, PlanRowsKeepTheirTextsAsWideWithOrWithoutAKey) {
    Gtk::Box rows(Gtk::Orientation::VERTICAL, 2);
    PlanRow keyed({.icon = Icon::label, .name = "Work", .summary = "Mail from people", .key = "Ctrl+1",
                   .isTicked = true});
    PlanRow bare({.icon = Icon::label, .name = "Work", .summary = "Mail from people", .isTicked = false});
    PlanRow compact({.icon = Icon::label, .name = "Travel", .summary = "Tickets", .isCompact = true});
    PlanRow all({.icon = Icon::label, .name = "All", .summary = "Everything", .key = "Ctrl+0", .isTicked = true,
                 .showsTick = false});
    for (PlanRow* row : {&keyed, &bare, &compact, &all}) rows.append(*row);
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(600, 400);
    window->set_child(rows);
    window->present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return bare.name().get_width() > 0; }));
    EXPECT_EQ(keyed.summary().get_width() + keyed.name().get_width(),
              bare.summary().get_width() + bare.name().get_width());
    EXPECT_EQ(bare.key().get_opacity(), 0);
    EXPECT_EQ(bare.key().key(), "Ctrl+0");
    EXPECT_EQ(keyed.get_height(), 44);
    EXPECT_EQ(compact.get_height(), 36);
    EXPECT_TRUE(keyed.tickSlot().isTicked());
    EXPECT_FALSE(all.tickSlot().isTicked());
    EXPECT_EQ(all.look().nameStyle, &TextStyle::rowSubject);
    EXPECT_EQ(all.look().nameColor, ColorToken::textPrimary);
    window->unset_child();
    for (PlanRow* row : {&keyed, &bare, &compact, &all}) rows.remove(*row);
}

TEST_F(OnboardingCardsTest, TheRenameRowEditsTheNameAndTakesTheFocus) {
    auto model = make(cardState(OnboardingStep::structure));
    const std::string id = model->structureRows().front().id;
    model->startRename(id);
    window = std::make_unique<Gtk::Window>();
    auto row = std::make_unique<RenameRow>(model, Icon::label, true, false);
    window->set_child(*row);
    window->present();
    GtkWidget* field = GTK_WIDGET(row->field().gobj());
    ASSERT_TRUE(iterateMainLoopUntil([&] {
        GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window->gobj()));
        return focus && (focus == field || gtk_widget_is_ancestor(focus, field));
    }));
    EXPECT_EQ(row->field().get_placeholder_text(), "Name");
    row->field().set_text("Clients");
    EXPECT_EQ(*model->renameText, "Clients");
    g_signal_emit_by_name(row->field().gobj(), "activate");
    EXPECT_FALSE(model->renamingSpace->has_value());
    EXPECT_EQ(model->plan().allSpaces().front().name, "Clients");
    window->unset_child();
}

TEST_F(OnboardingCardsTest, EachCardPutsTheKeyboardOnItsFirstControlAsItShows) {
    // No card took the keyboard: a screen reader heard nothing of it, and Tab had nowhere to go on
    // from. The first control of its content takes it, else its main button.
    const auto focusOn = [this](Gtk::Widget& widget) {
        GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window->gobj()));
        return focus != nullptr && (focus == widget.gobj() || gtk_widget_is_ancestor(focus, widget.gobj()));
    };
    ASSERT_EQ(OnboardingStep::cardSteps().size(), 12u);
    for (const OnboardingStep& step : OnboardingStep::cardSteps()) {
        SCOPED_TRACE(step.stepKey());
        OnboardingCardView& view = show(make(cardState(step)));
        Gtk::Widget* expected = &view.primaryButton();
        if (auto* question = dynamic_cast<QuestionContent*>(view.content())) expected = &question->rowButton(0).control();
        if (auto* choice = dynamic_cast<ChoiceContent*>(view.content())) expected = &choice->toggle();
        EXPECT_TRUE(iterateMainLoopUntil([&] { return focusOn(*expected); }));
        window->unset_child();
    }
}

// The text of the first heading under `root`, depth first; none without one.
std::optional<std::string> firstHeading(Gtk::Widget& root) {
    auto* label = dynamic_cast<Gtk::Label*>(&root);
    if (label && gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(root.gobj())) == GTK_ACCESSIBLE_ROLE_HEADING) {
        return std::string(label->get_text());
    }
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        if (auto heading = firstHeading(*child)) return heading;
    }
    return std::nullopt;
}

TEST_F(OnboardingCardsTest, EachCardIsAModalDialogNamedByItsTitleAroundItsMainButton) {
    // A screen reader that met no focus before the card's (a card started on its step, a film that
    // gave way before it held the keyboard) names a new control's containers only up to a dialog:
    // a card drawn as a plain group left its title unsaid there.
    expectInAccessibleProcess([this] {
        bool held = true;
        for (const OnboardingStep& step : OnboardingStep::cardSteps()) {
            OnboardingCardView view(make(cardState(step)), step, {});
            GtkWidget* dialog = view.primaryButton().gobj();
            while (dialog && gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(dialog)) != GTK_ACCESSIBLE_ROLE_DIALOG) {
                dialog = gtk_widget_get_parent(dialog);
            }
            // The spaces' card heads its own content, which the wiring makes; its title is fixed.
            const std::optional<std::string> title =
                step == OnboardingStep::structure ? std::string(StructureCardLook::kTitle) : firstHeading(view);
            const bool named = dialog && gtk_widget_is_ancestor(dialog, GTK_WIDGET(view.gobj())) && title &&
                               gtk_test_accessible_check_property(GTK_ACCESSIBLE(dialog), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                                  title->c_str()) == nullptr &&
                               gtk_test_accessible_check_property(GTK_ACCESSIBLE(dialog), GTK_ACCESSIBLE_PROPERTY_MODAL,
                                                                  TRUE) == nullptr;
            if (!named) std::cerr << step.stepKey() << ": no modal dialog named " << title.value_or("(no heading)") << "\n";
            held = held && named;
        }
        return held;
    });
}

TEST_F(OnboardingCardsTest, AssistiveTechnologiesHearTheAnswersTheSwitchAndTheProgress) {
    expectInAccessibleProcess([this] {
        bool held = true;
        OnboardingState state = cardState(kCategories);
        auto model = make(state);
        OnboardingCardView view(model, kCategories, {});
        auto& content = dynamic_cast<QuestionContent&>(*view.content());
        const std::vector<std::string_view> titles = options(OnboardingQuestion::categories);
        held = held && content.rowCount() == 7;
        const std::set<int> chosen = model->state->answers.selectedOptions(OnboardingQuestion::categories);
        for (std::size_t index = 0; held && index < content.rowCount(); ++index) {
            auto* row = GTK_ACCESSIBLE(content.rowButton(index).control().gobj());
            held = held && gtk_test_accessible_check_property(row, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                              std::string(titles[index]).c_str()) == nullptr;
            held = held && gtk_test_accessible_check_property(row, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                                              ("Key " + std::to_string(index + 1)).c_str()) == nullptr;
            // Several may be ticked: check boxes, checked while chosen, holding no "Done" of their own.
            held = held && gtk_test_accessible_has_role(row, GTK_ACCESSIBLE_ROLE_CHECKBOX);
            held = held && gtk_test_accessible_check_state(row, GTK_ACCESSIBLE_STATE_CHECKED,
                                                           chosen.contains(int(index)) ? GTK_ACCESSIBLE_TRISTATE_TRUE
                                                                                       : GTK_ACCESSIBLE_TRISTATE_FALSE) == nullptr;
            held = held && gtk_test_accessible_check_state(GTK_ACCESSIBLE(content.row(index).tick().gobj()),
                                                           GTK_ACCESSIBLE_STATE_HIDDEN, TRUE) == nullptr;
        }
        // One answer of several: radio buttons, the chosen one checked.
        const OnboardingStep habitStep = OnboardingStep::question(OnboardingQuestion::habit);
        auto habit = make(cardState(habitStep));
        habit->chooseOption(1);
        OnboardingCardView habitView(habit, habitStep, {});
        auto& answers = dynamic_cast<QuestionContent&>(*habitView.content());
        for (std::size_t index = 0; held && index < answers.rowCount(); ++index) {
            auto* row = GTK_ACCESSIBLE(answers.rowButton(index).control().gobj());
            held = held && gtk_test_accessible_has_role(row, GTK_ACCESSIBLE_ROLE_RADIO);
            held = held && gtk_test_accessible_check_state(row, GTK_ACCESSIBLE_STATE_CHECKED,
                                                           index == 1 ? GTK_ACCESSIBLE_TRISTATE_TRUE
                                                                      : GTK_ACCESSIBLE_TRISTATE_FALSE) == nullptr;
        }
        auto* line = GTK_ACCESSIBLE(view.progressLine()->gobj());
        held = held && gtk_test_accessible_has_role(line, GTK_ACCESSIBLE_ROLE_PROGRESS_BAR);
        held = held && gtk_test_accessible_check_property(line, GTK_ACCESSIBLE_PROPERTY_LABEL, "Progress") == nullptr;
        held = held && gtk_test_accessible_check_property(line, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                                          kCategories.cardProgress()->text().c_str()) == nullptr;

        auto choice = make(cardState(OnboardingStep::choice(OnboardingChoice::images)));
        ChoiceContent toggle(choice, OnboardingChoice::images);
        const OnboardingChoiceWording& wording = onboardingWording(OnboardingChoice::images);
        auto* flip = GTK_ACCESSIBLE(toggle.toggle().gobj());
        held = held && gtk_test_accessible_check_property(flip, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          std::string(wording.toggleTitle).c_str()) == nullptr;
        held = held && gtk_test_accessible_check_property(flip, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                                          std::string(wording.toggleDetail).c_str()) == nullptr;
        auto* more = GTK_ACCESSIBLE(toggle.moreButton().button().gobj());
        held = held && gtk_test_accessible_check_property(more, GTK_ACCESSIBLE_PROPERTY_LABEL, "More about this") == nullptr;
        choice->toggleShowsMore();
        held = held && gtk_test_accessible_check_property(more, GTK_ACCESSIBLE_PROPERTY_LABEL, "Less") == nullptr;
        return held;
    });
}

}  // namespace
}  // namespace velmo
