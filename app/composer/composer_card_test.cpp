/*
 * Drives composer cards in real GTK windows over a scripted back end and compares what is drawn
 * with what the model and the back end hold. The main fixture opens a session, builds the card
 * from it and presents the window; tests then act through real clicks and keys, or by setting the
 * model's state, and wait while the model's tasks and the main loop run in turn. State goes both
 * ways, so a test may change the model and look at the widgets, or use a widget and look at the
 * draft. The speech and file chooser tests build their own fixture and card instead, and the drop
 * tests extend the main fixture with a file and a drag source. A card has to leave its window
 * before either of them goes.
 */
#include "app/composer/composer_card.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/composer/composer_anchor_marks.hpp"
#include "app/composer/composer_row.hpp"
#include "app/composer/recipient_row.hpp"
#include "app/composer/send_button.hpp"
#include "app/design/accessibility_fixture.hpp"
#include "app/design/inline_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/composer/composer_window_actions_fixture.hpp"
#include "app/gtk/file_drag_fixture.hpp"
#include "app/gtk/edit_measuring_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/trays/drop_well.hpp"
#include "platform/files/temporary_directory.hpp"
#include "tools/source-tree/source_tree.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/writinghelp/scripted_writing_help_model_fixture.hpp"

namespace velmo {
namespace {

// The rectangle is in the target's coordinates, so two widgets measured against the card can be
// compared directly. It fails the test, and returns a zero rectangle, when the two share no common
// ancestor.
graphene_rect_t composerCardBounds(Gtk::Widget& widget, Gtk::Widget& target) {
    graphene_rect_t bounds{};
    EXPECT_TRUE(gtk_widget_compute_bounds(widget.gobj(), target.gobj(), &bounds));
    return bounds;
}

// Shown and drawn: visible itself and in every ancestor, inside the window.
bool composerCardShows(Gtk::Widget& widget) { return widget.is_drawable() && widget.get_width() > 0; }

// The keyboard is in the widget or inside it (an entry's own text).
bool composerCardHasKeys(Gtk::Widget& widget) {
    // The state holds other flags too, so the one bit is masked out before comparing. GTK sets it
    // on the focused widget and on its ancestors, which is why the same check serves an entry, a
    // row or the whole card.
    return (widget.get_state_flags() & Gtk::StateFlags::FOCUS_WITHIN) == Gtk::StateFlags::FOCUS_WITHIN;
}

// A composer card in a window that takes real keys and clicks, over a scripted back end.
class ComposerCardTest : public testing::Test {
protected:
    // The order matters: the card is a member, not owned by the window, so it is taken out before
    // the window is destroyed and only then freed. The actions go while the window object and the
    // model still exist, and the last call runs whatever work they left queued.
    void TearDown() override {
        window.unset_child();
        window.destroy();
        card.reset();
        actions.reset();
        composer.main.runUntilNoWork();
    }

    // The session is opened first because the card's constructor dereferences it. A test that
    // calls this twice has to take the old card out itself. A failed assertion in here returns
    // from this helper only, not from the test that called it.
    void show(ComposeDraft draft, int width = 560, ComposerCard::Options options = {}) {
        composer.openSession(std::move(draft));
        card = std::make_unique<ComposerCard>(composer.model, *composer.model->session.get(), std::move(options));
        window.set_decorated(false);
        window.set_default_size(width, 720);
        window.set_child(*card);
        ASSERT_TRUE(presentForInput(window, *card));
    }
    // Runs the model's tasks and the main loop until the condition holds.
    bool until(const std::function<bool()>& reached) {
        // The model's tasks run before each look at the condition, so it sees their results. The
        // condition may run many times and should change nothing.
        return iterateMainLoopUntil([&] {
            composer.main.runUntilIdle();
            return reached();
        });
    }
    // Sets both the helper and the answer to whether help is offered. Tests call it before the
    // card is built as well as while one is shown.
    void offerWritingHelp() {
        composer.model->writingHelp.set(std::make_shared<ScriptedWritingHelpModel>());
        composer.model->offersWritingHelp = [] { return true; };
    }

    // Members are built from top to bottom and destroyed in reverse: GTK has to be started before
    // the window exists, and the model has to outlive the window, the actions and the card that
    // use it.
    GtkStarted started;
    ComposerFixture composer;
    Gtk::Window window;
    std::optional<ComposerWindowActions> actions{std::in_place, window, composer.model, composer.main.executor()};
    std::unique_ptr<ComposerCard> card;
};

// One window serves all three kinds in turn. Each row of the table says which parts the kind
// shows, and hidden parts are checked as strictly as shown ones.
TEST_F(ComposerCardTest, ShowsTheRowsOfEachKind) {
    const struct {
        const char* name;
        DraftKind kind;
        bool title;
        bool subject;
        std::string placeholder;
        bool quote;
    } cases[] = {
        {"new mail", DraftKind::new_, true, true, "Write your mail", false},
        {"reply", DraftKind::reply, false, false, "Write a reply", true},
        {"forward", DraftKind::forward, false, true, "Add a note", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposeDraft draft = composerDraftOfKind("d1", c.kind);
        // Set for all three kinds, so a missing quote line on new mail or a forward comes from the
        // kind and not from a missing sender.
        draft.quotedSender = "Ann";
        show(draft);
        EXPECT_EQ(composerCardShows(card->title()), c.title);
        if (c.title) EXPECT_EQ(std::string(card->title().get_text()), "New mail");
        EXPECT_EQ(composerCardShows(card->subjectRow()), c.subject);
        EXPECT_TRUE(composerCardShows(card->placeholder()));
        EXPECT_EQ(std::string(card->placeholder().get_text()), c.placeholder);
        EXPECT_EQ(composerCardShows(card->quoteLine()), c.quote);
        if (c.quote) EXPECT_EQ(std::string(card->quoteLine().get_text()), "Quotes the mail from Ann.");
        // The fields start 8 below the card's top without a title, right under it with one.
        const auto fields = composerCardBounds(*card->recipientRow(ComposerField::to).get_parent(), *card);
        const auto title = composerCardBounds(card->title(), *card);
        // With a title the gap is 4: a title at 12 that is 20 high puts the fields at 36. Without
        // one the title's bounds are not used.
        EXPECT_FLOAT_EQ(fields.origin.y, c.title ? title.origin.y + title.size.height + 4 : 8);
        // Empties the window for the next kind's card; the model stays and gets a new session.
        window.unset_child();
        card.reset();
    }
}

// The body answers with one bool, so it collects its findings itself instead of using the test
// framework's expectations.
TEST(ComposerCardSpeech, NamesTheCardByItsKind) {
    expectInAccessibleProcess([] {
        bool held = true;
        // Prints each failed check and carries on, so one run lists everything that does not hold;
        // a single failure keeps the result false.
        const auto check = [&](bool ok, const char* what) {
            if (!ok) std::fprintf(stderr, "does not hold: %s\n", what);
            held = held && ok;
        };
        for (const auto& [kind, name] : {std::pair{DraftKind::new_, "New mail"}, std::pair{DraftKind::reply, "Reply"},
                                         std::pair{DraftKind::forward, "Forward"}}) {
            // Each kind gets a new model and card. No window is needed, because roles and
            // properties can be read from a card that was never shown. The card is declared last
            // and so is destroyed before the model it uses.
            ComposerFixture composer;
            composer.openSession(composerDraftOfKind("d1", kind));
            ComposerCard card(composer.model, *composer.model->session.get());
            auto* accessible = GTK_ACCESSIBLE(card.gobj());
            check(gtk_test_accessible_has_role(accessible, GTK_ACCESSIBLE_ROLE_GROUP), "the card is a group");
            // The check returns null on a match and a text describing the actual value otherwise,
            // so null is the good result here and below.
            check(gtk_test_accessible_check_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, name) == nullptr, name);
            auto* cc = GTK_ACCESSIBLE(card.ccButton().button().gobj());
            check(gtk_test_accessible_check_property(cc, GTK_ACCESSIBLE_PROPERTY_LABEL, "Add Cc") == nullptr, "Add Cc");
            auto* remove = GTK_ACCESSIBLE(card.removeReceiptButton().button().gobj());
            check(gtk_test_accessible_check_property(remove, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                     "Don\u2019t ask for a read receipt") == nullptr,
                  "the receipt's remove button");
            // The shortcut is expected in the accessible description, apart from the label, and in
            // spoken words: \"Control Z\", not \"Ctrl+Z\".
            auto* undo = GTK_ACCESSIBLE(card.undoRewriteButton().button().gobj());
            check(gtk_test_accessible_check_property(undo, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Control Z") == nullptr,
                  "the rewrite undo's key");
            auto* remind = GTK_ACCESSIBLE(card.bar().remindMeButton().button().gobj());
            check(gtk_test_accessible_check_property(remind, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, "Control Shift M") ==
                      nullptr,
                  "Remind me's key");
        }
        return held;
    });
}

TEST_F(ComposerCardTest, OffersTheFromRowWithTwoAddressesAndOpensItsTrayBesideIt) {
    composer.model->accounts.set({AccountSummary{.id = "a1", .email = "ann@x.de"}});
    show(composerDraftOfKind("d1", DraftKind::new_));
    EXPECT_FALSE(composerCardShows(card->fromRow())) << "one address needs no choice";

    // The second address arrives while the card is on screen, so this also checks that the row
    // follows the model and is not settled once at construction.
    composer.model->accounts.set({AccountSummary{.id = "a1", .email = "ann@x.de"}, AccountSummary{.id = "a2", .email = "ann@y.de"}});
    ASSERT_TRUE(until([&] { return composerCardShows(card->fromRow()); }));
    EXPECT_EQ(card->look().fromLabel, "From ann@x.de, change address");
    ASSERT_TRUE(clickCentre(card->fromButton()));
    ASSERT_TRUE(until([&] { return composer.model->tray.get() == ComposerTray::from(); }));
    // A tray is placed beside the widget registered as its anchor. Comparing pointers proves that
    // this is the From button itself and not the row around it; the cast makes both sides the same
    // pointer type.
    const auto anchors = collectComposerAnchors(window);
    const auto* from = anchors.anchorFor(ComposerTray::from());
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(*from, static_cast<Gtk::Widget*>(&card->fromButton()));

    // The tray is closed first, so the change from button to plain text is seen with the send
    // state as its cause.
    composer.model->tray.set(std::nullopt);
    composer.model->sendState.set(ComposerSendState::sending());
    ASSERT_TRUE(until([&] { return composerCardShows(card->fromPlain()); }));
    EXPECT_FALSE(composerCardShows(card->fromButton())) << "while sending the address is plain text";
    EXPECT_EQ(std::string(card->fromPlain().get_text()), "ann@x.de");
}

// The draft already has a Bcc recipient, which shows that row from the start. That gives Cc a row
// to be placed above, and shows that each button hides on its own.
TEST_F(ComposerCardTest, CcAddsItsRowAboveBccAndTakesTheKeyboard) {
    ComposeDraft draft = composerDraftOfKind("d1", DraftKind::new_);
    draft.bcc = {Participant{.name = "", .email = "bo@y.de"}};
    show(draft);
    EXPECT_TRUE(composerCardShows(card->ccButton()));
    EXPECT_FALSE(composerCardShows(card->bccButton())) << "Bcc is shown already";
    EXPECT_FALSE(composerCardShows(card->recipientRow(ComposerField::cc)));
    ASSERT_TRUE(clickCentre(card->ccButton()));
    RecipientRow& cc = card->recipientRow(ComposerField::cc);
    // Waits for both the row and the keyboard: the entry can take the focus only once its row is
    // on screen.
    ASSERT_TRUE(until([&] { return composerCardShows(cc) && composerCardHasKeys(cc.entry()); }));
    EXPECT_FALSE(composerCardShows(card->ccButton()));
    EXPECT_LT(composerCardBounds(cc, *card).origin.y, composerCardBounds(card->recipientRow(ComposerField::bcc), *card).origin.y);
    // The card's own focus and the model's focused field are two separate values, and they have to
    // name the same field after the click.
    EXPECT_EQ(card->focus().get(), ComposerField::cc);
    EXPECT_EQ(composer.model->focusedField.get(), ComposerField::cc);
}

// Tab goes round the card's controls both ways and never onto a control beside the card.
TEST_F(ComposerCardTest, TabGoesRoundTheCardsControlsAndNeverLeavesIt) {
    // Does not use the fixture's helper, because the card needs a neighbour in the same window: a
    // focusable button that Tab would reach if it left the card.
    composer.openSession(composerDraftOfKind("d1", DraftKind::new_));
    card = std::make_unique<ComposerCard>(composer.model, *composer.model->session.get(), ComposerCard::Options{});
    Gtk::Box layout{Gtk::Orientation::VERTICAL, 0};
    Gtk::Button beside{"Beside"};
    layout.append(*card);
    layout.append(beside);
    window.set_decorated(false);
    window.set_default_size(560, 800);
    window.set_child(layout);
    ASSERT_TRUE(presentForInput(window, *card));
    // The walk starts from a known field, because coming back to it is what ends each round.
    composer.model->requestFocus(ComposerField::to, std::nullopt);
    Gtk::Widget& to = card->recipientRow(ComposerField::to).entry();
    ASSERT_TRUE(until([&] { return composerCardHasKeys(to); }));
    // What the window's Tab and Shift+Tab do.
    for (const GtkDirectionType direction : {GTK_DIR_TAB_FORWARD, GTK_DIR_TAB_BACKWARD}) {
        SCOPED_TRACE(direction == GTK_DIR_TAB_FORWARD ? "Tab" : "Shift+Tab");
        bool cameBack = false;
        // The limit only ends the loop if the focus never returns to the To entry; it has to stay
        // above the number of stops in the card. The second direction starts where the first
        // ended, on To.
        for (int step = 0; step < 40 && !cameBack; ++step) {
            // Called on the window, as a real Tab is, so the focus could move to the button beside
            // the card. The check after each step catches it leaving at once, not only at the end
            // of the round.
            ASSERT_TRUE(gtk_widget_child_focus(GTK_WIDGET(window.gobj()), direction));
            ASSERT_TRUE(composerCardHasKeys(*card)) << "after " << step + 1 << " moves";
            cameBack = composerCardHasKeys(to);
        }
        EXPECT_TRUE(cameBack);
    }
    EXPECT_FALSE(composerCardHasKeys(beside));
    // The box and the button are locals and die before the fixture's card, so the card is taken
    // out of the box here while both still exist.
    window.unset_child();
    layout.remove(*card);
}

TEST_F(ComposerCardTest, LeavingToForTheSubjectMakesAChipOfTypedTextButNotOfSpaces) {
    show(composerDraftOfKind("d1", DraftKind::new_));
    composer.model->requestFocus(ComposerField::to, std::nullopt);
    RecipientRow& to = card->recipientRow(ComposerField::to);
    ASSERT_TRUE(until([&] { return composerCardHasKeys(to.entry()); }));
    ASSERT_TRUE(xdotool("type --delay 20 ann@x.de"));
    // Waits until the model holds the whole address before clicking, so the click cannot overtake
    // keys still on their way.
    ASSERT_TRUE(until([&] { return composer.model->input(ComposerField::to) == "ann@x.de"; }));
    ASSERT_TRUE(clickCentre(card->subject()));
    // Nothing confirmed the address, neither Enter nor a comma: losing the keyboard alone turns
    // the typed text into a recipient.
    ASSERT_TRUE(until([&] { return composer.model->recipients(ComposerField::to).size() == 1; }));
    EXPECT_EQ(composer.model->recipients(ComposerField::to)[0].email, "ann@x.de");
    EXPECT_EQ(composer.model->focusedField.get(), ComposerField::subject);

    ASSERT_TRUE(clickCentre(to.entry()));
    ASSERT_TRUE(until([&] { return composerCardHasKeys(to.entry()); }));
    ASSERT_TRUE(xdotool("type '   '"));
    ASSERT_TRUE(until([&] { return composer.model->input(ComposerField::to) == "   "; }));
    ASSERT_TRUE(clickCentre(card->subject()));
    // Waiting for the focus to arrive gives the next check its meaning. The count was already 1
    // from the first address, so looking before the field was left would prove nothing.
    ASSERT_TRUE(until([&] { return composer.model->focusedField.get() == ComposerField::subject; }));
    EXPECT_EQ(composer.model->recipients(ComposerField::to).size(), 1u) << "spaces make no recipient";
}

TEST_F(ComposerCardTest, ShowsTheSendingLinesInOrderAndTheirButtonsOnlyWhileEditing) {
    ComposeDraft draft = composerDraftOfKind("d1", DraftKind::new_);
    // The fixture's clock returns a function, hence the two calls. The times are counted from that
    // clock and not from the system's, so they lie in the future for the model.
    const auto now = composer.time.clock()();
    draft.scheduledFor = now + std::chrono::hours(2);
    draft.remindAt = now + std::chrono::hours(49);
    draft.asksForReadReceipt = true;
    show(draft);
    // The origins are measured from the card's top, so a smaller number is higher up: schedule,
    // reminder, receipt, then the hairline.
    const double schedule = composerCardBounds(card->scheduleLine(), *card).origin.y;
    const double reminder = composerCardBounds(card->reminderLine(), *card).origin.y;
    const double receipt = composerCardBounds(card->receiptLine(), *card).origin.y;
    EXPECT_LT(schedule, reminder);
    EXPECT_LT(reminder, receipt);
    EXPECT_LT(receipt, composerCardBounds(card->hairline(), *card).origin.y);
    EXPECT_TRUE(composerCardShows(card->cancelScheduleButton()));
    EXPECT_TRUE(composerCardShows(card->removeReceiptButton()));

    ASSERT_TRUE(clickCentre(card->removeReceiptButton()));
    ASSERT_TRUE(until([&] { return !composerCardShows(card->receiptLine()); }));
    // The line going away is not enough; the draft itself has to have stopped asking.
    EXPECT_FALSE(composer.draft().asksForReadReceipt);

    // While sending, the lines still tell how the mail goes, but the button that would change it
    // is gone and the fields take no input.
    composer.model->sendState.set(ComposerSendState::sending());
    ASSERT_TRUE(until([&] { return !composerCardShows(card->cancelScheduleButton()); }));
    EXPECT_TRUE(composerCardShows(card->scheduleLine()));
    EXPECT_FALSE(card->subject().get_sensitive());
    EXPECT_FALSE(card->body().get_sensitive());
}

TEST_F(ComposerCardTest, ASendingCardsFieldsLetGoOfTheKeyboardBeforeTheyStopTakingInput) {
    // Made insensitive while it held the keyboard, a field never heard that it lost it when GTK
    // moved the focus on a frame later, and its caret's blink warned.
    show(composerDraftOfKind("d1", DraftKind::new_));
    for (Gtk::Widget* field : {static_cast<Gtk::Widget*>(&card->subject()), static_cast<Gtk::Widget*>(&card->body())}) {
        SCOPED_TRACE(G_OBJECT_TYPE_NAME(field->gobj()));
        // The first field's round ends with the model sending, so the state is put back before the
        // next field can take the keyboard.
        composer.model->sendState.set(ComposerSendState{});
        ASSERT_TRUE(until([&] { return field->get_sensitive(); }));
        field->grab_focus();
        ASSERT_TRUE(until([&] { return composerCardHasKeys(*field); }));
        // Counting starts after the field has the keyboard, so only warnings from the change to
        // sending and the frames after it are counted.
        ToolkitComplaints complaints;
        composer.model->sendState.set(ComposerSendState::sending());
        ASSERT_TRUE(until([&] { return !field->get_sensitive(); }));
        EXPECT_FALSE(composerCardHasKeys(*field));
        // The warning came with a later frame, so several are painted before the count is read.
        ASSERT_TRUE(waitForPaintedFrames(GTK_WIDGET(window.gobj()), 6));
        EXPECT_EQ(complaints.count(), 0);
    }
}

TEST_F(ComposerCardTest, DrawsAOneDevicePixelHairlineAndABodyFrom72To260High) {
    show(composerDraftOfKind("d1", DraftKind::new_));
    // The line is thinner than its layout on dense screens: at a scale factor of 2 it fills 0.5
    // points while the widget still takes 1.
    EXPECT_DOUBLE_EQ(card->hairline().lineHeight(), 1.0 / card->get_scale_factor());
    EXPECT_EQ(card->hairline().get_height(), 1);
    EXPECT_EQ(card->bodyScroller().get_height(), ComposerCard::bodyMinHeight);
    std::string tall;
    // Sixty lines are far more than 260 can hold: even at 10 points a line they would need 600.
    for (int line = 0; line < 60; ++line) tall += "A line of the draft\n";
    composer.model->setBody(tall);
    ASSERT_TRUE(until([&] { return card->bodyScroller().get_height() == ComposerCard::bodyMaxHeight; }));
    EXPECT_GT(card->bodyScroller().get_vadjustment()->get_upper(), ComposerCard::bodyMaxHeight) << "beyond it scrolls";
    EXPECT_FALSE(composerCardShows(card->placeholder()));
}

// Edits made inside a frame, as a key typed while a frame is due is, are measured before the frame
// draws the body: its scroll limits never change while it is drawn, and GTK never draws its scroll
// bar without a current allocation.
TEST_F(ComposerCardTest, BodyEditsAreMeasuredBeforeTheFrameDrawsTheScrollBar) {
    ComposeDraft draft = composerDraftOfKind("d1", DraftKind::forward);
    draft.body = wrappingParagraphs(12);
    show(draft);
    // The body has to be at its full height first, since only then is there more text than fits
    // and a scroll bar to draw.
    ASSERT_TRUE(until([&] { return card->bodyScroller().get_height() == ComposerCard::bodyMaxHeight; }));
    const EditsInsideFrames edited = editInsideFrames(card->body());
    EXPECT_EQ(edited.changesWhileDrawing, 0) << "the scroll limits changed while the body was drawn";
    EXPECT_EQ(edited.complaints, 0) << "GTK warned";
}

TEST_F(ComposerCardTest, TypingKeepsTheEditorsOwnUndoAndCaret) {
    show(composerDraftOfKind("d1", DraftKind::forward));
    composer.model->requestFocus(ComposerField::body, std::nullopt);
    ASSERT_TRUE(until([&] { return card->body().has_focus(); }));
    ASSERT_TRUE(xdotool("type --delay 20 Hello"));
    ASSERT_TRUE(until([&] { return composer.draft().body == "Hello"; }));
    EXPECT_FALSE(composerCardShows(card->placeholder())) << "one character hides the placeholder";
    auto buffer = card->body().get_buffer();
    // Setting a buffer's whole text clears its undo history in GTK, so an undo still on offer
    // shows that the typed text was not written back.
    EXPECT_TRUE(buffer->get_can_undo()) << "the model's echo never re-set the text";
    // Five characters typed, so the caret stands at offset 5, behind the last one.
    EXPECT_EQ(buffer->get_insert()->get_iter().get_offset(), 5);
    // Undo runs in the editor, and its result has to reach the draft like any other edit.
    ASSERT_TRUE(xdotool("key ctrl+z"));
    ASSERT_TRUE(until([&] { return composer.draft().body.empty(); }));
    // A change the model makes of its own reaches the editor.
    composer.model->setBody("From the model");
    ASSERT_TRUE(until([&] { return std::string(buffer->get_text()) == "From the model"; }));
}

// The focus controllers GTK's own entry or text view carries, or those left on one.
int composerCardFocusControllers(GtkWidget* widget) {
    // The list and every item taken from it come with a reference of their own, which is why each
    // is released. GTK's widgets carry focus controllers themselves, so the count means something
    // only beside that of a plain widget.
    GListModel* controllers = gtk_widget_observe_controllers(widget);
    int count = 0;
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        auto* controller = g_list_model_get_item(controllers, i);
        if (GTK_IS_EVENT_CONTROLLER_FOCUS(controller)) ++count;
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    return count;
}

TEST_F(ComposerCardTest, FieldsThatOutliveTheirCardReachNothingOfIt) {
    show(composerDraftOfKind("d1", DraftKind::new_));
    // The body holds the keyboard when the card goes, which is the case where a handler left
    // behind would be called.
    composer.model->requestFocus(ComposerField::body, std::nullopt);
    ASSERT_TRUE(until([&] { return card->body().has_focus(); }));
    // Anything else holding the fields (the accessibility bus, the toolkit's focus) keeps them past
    // the card: a focus move there once ran the card's handlers on its freed memory.
    GtkWidget* subject = GTK_WIDGET(g_object_ref(card->subject().gobj()));
    GtkWidget* body = GTK_WIDGET(g_object_ref(card->body().gobj()));
    // A new widget has only a floating reference; sinking it gives the test one of its own, like
    // those taken on the card's fields. All four are released at the end.
    GtkWidget* plainEntry = GTK_WIDGET(g_object_ref_sink(gtk_entry_new()));
    GtkWidget* plainText = GTK_WIDGET(g_object_ref_sink(gtk_text_view_new()));
    window.unset_child();
    card.reset();
    // The expected number comes from a plain widget and not from a constant, as it is GTK's own
    // affair. Equal counts mean that no focus controller of the card is left.
    EXPECT_EQ(composerCardFocusControllers(subject), composerCardFocusControllers(plainEntry));
    EXPECT_EQ(composerCardFocusControllers(body), composerCardFocusControllers(plainText));

    // The kept body takes the keyboard in another window and gives it up: no card hears of it.
    ASSERT_EQ(gtk_widget_get_parent(body), nullptr);
    Gtk::Window other;
    gtk_window_set_child(other.gobj(), body);
    ASSERT_TRUE(presentForInput(other, other));
    gtk_widget_grab_focus(body);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return gtk_widget_has_focus(body); }));
    gtk_window_set_focus(other.gobj(), nullptr);
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !gtk_widget_has_focus(body); }));
    // The body leaves the window before that is destroyed; the test's own reference keeps it until
    // the loop below.
    other.unset_child();
    other.destroy();
    for (GtkWidget* widget : {subject, body, plainEntry, plainText}) g_object_unref(widget);
}

TEST_F(ComposerCardTest, ReportsTheBodySelectionInUTF16UnitsAndPlacesARequestedCursorByCharacters) {
    ComposeDraft draft = composerDraftOfKind("d1", DraftKind::new_);
    draft.body = "\xF0\x9F\x91\x8B hello world";
    show(draft);
    auto buffer = card->body().get_buffer();
    // The first character is one code point but two UTF-16 units, so each later position is one
    // higher in UTF-16: 8 to 13 in the buffer is 9 to 14 in the model. The first argument is the
    // caret's end, so the caret is reported as 9.
    buffer->select_range(buffer->get_iter_at_offset(8), buffer->get_iter_at_offset(13));
    EXPECT_EQ(composer.model->bodySelection, (BodyRange{9, 14}));
    EXPECT_EQ(composer.model->bodyCaret, 9);
    buffer->place_cursor(buffer->get_iter_at_offset(2));
    EXPECT_EQ(composer.model->bodySelection, std::nullopt) << "a bare caret selects nothing";
    EXPECT_EQ(composer.model->bodyCaret, 3);

    // The first character is now made of two code points. A requested position counts characters
    // as the user sees them, so 1 means buffer offset 2.
    composer.model->setBody("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD thanks");
    // The new text has to be in the buffer before a position in it is asked for.
    ASSERT_TRUE(until([&] { return std::string(buffer->get_text()).starts_with("\xF0\x9F\x91\x8D"); }));
    composer.model->requestFocus(ComposerField::body, 1);
    ASSERT_TRUE(until([&] { return card->body().has_focus(); }));
    EXPECT_EQ(buffer->get_insert()->get_iter().get_offset(), 2) << "after both code points of the thumb";
    // A position far past the end, here 999 in a text of 9 code points, puts the caret at the end.
    composer.model->requestFocus(ComposerField::body, 999);
    ASSERT_TRUE(until([&] { return buffer->get_insert()->get_iter().is_end(); }));
}

TEST_F(ComposerCardTest, NarrowingStepsThroughTheLayoutsInOrderWhileTheFixedControlsStay) {
    offerWritingHelp();
    show(composerDraftOfKind("d1", DraftKind::new_), 900);
    ComposerBar& bar = card->bar();
    std::vector<std::size_t> seen;
    int narrowest = 0;
    int natural = 0;
    int ignored = 0;
    // The card's minimum width ends the loop below, as the window cannot make it narrower. The
    // baselines are not needed.
    card->measure(Gtk::Orientation::HORIZONTAL, -1, narrowest, natural, ignored, ignored);
    for (int width = 900; width >= narrowest; width -= 10) {
        window.set_default_size(width, 720);
        ASSERT_TRUE(until([&] { return card->get_width() <= width; })) << width;
        // Notes a layout only when it differs from the last one, so many widths give one entry
        // each. Going back to an earlier layout would add another entry and fail the comparison
        // after the loop.
        if (seen.empty() || seen.back() != bar.tools().shownLayout()) seen.push_back(bar.tools().shownLayout());
        for (Gtk::Widget* fixed : {static_cast<Gtk::Widget*>(&bar.attachButton()), static_cast<Gtk::Widget*>(&bar.remindMeButton()),
                                   static_cast<Gtk::Widget*>(&bar.sendLaterButton()), static_cast<Gtk::Widget*>(&bar.sendButton())}) {
            ASSERT_TRUE(composerCardShows(*fixed)) << width;
            const auto bounds = composerCardBounds(*fixed, *card);
            // Half a point of room allows for rounding; beyond it the control would stick out of
            // the card.
            EXPECT_LE(bounds.origin.x + bounds.size.width, card->get_width() + 0.5) << width;
        }
    }
    // Starts at the widest layout and ends at the narrowest, with none left out and none seen
    // twice.
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    // Every layout but the last saves; only the shown one is in the tree's anchors.
    EXPECT_EQ(bar.tools().rows()[5].save, nullptr);
    const auto anchors = collectComposerAnchors(window);
    // The layouts have rewrite buttons of their own, so the tray's anchor has to be the one in the
    // layout now shown, the last.
    const auto* rewrite = anchors.anchorFor(ComposerTray::rewrite());
    ASSERT_NE(rewrite, nullptr);
    EXPECT_EQ(*rewrite, static_cast<Gtk::Widget*>(bar.tools().rows()[5].rewrite.get()));
}

TEST_F(ComposerCardTest, AScheduledDraftKeepsItsScheduleAndSendsNow) {
    offerWritingHelp();
    ComposeDraft draft = composerDraftOfKind("d1", DraftKind::new_);
    draft.scheduledFor = composer.time.clock()() + std::chrono::hours(5);
    show(draft, 900);
    ComposerBar& bar = card->bar();
    for (const auto& row : bar.tools().rows()) {
        // A layout may have no text on its save button, and such a row is passed over.
        if (row.saveText) EXPECT_EQ(std::string(row.saveText->get_text()), "Keep schedule");
    }
    EXPECT_EQ(bar.sendButton().labelText(), "Send now");
    // The style is one of several types; reading it as an icon button's throws, and so fails the
    // test, if it holds another.
    EXPECT_TRUE(std::get<IconButtonStyle>(bar.sendLaterButton().style()).isActive);
    EXPECT_FALSE(std::get<IconButtonStyle>(bar.remindMeButton().style()).isActive);
    composer.model->cancelSchedule();
    ASSERT_TRUE(until([&] { return bar.sendButton().labelText() == "Send"; }));
    EXPECT_FALSE(std::get<IconButtonStyle>(bar.sendLaterButton().style()).isActive);
}

TEST_F(ComposerCardTest, RewriteShowsOnlyWithWritingHelpAndClosesItsOpenTray) {
    show(composerDraftOfKind("d1", DraftKind::new_), 900);
    ComposerBar& bar = card->bar();
    // Checks the hint in every layout, not just the shown one, so narrowing the card cannot bring
    // the command back.
    for (const auto& row : bar.tools().rows()) EXPECT_FALSE(row.rewriteHint->get_visible());

    offerWritingHelp();
    ComposeDraft draft = composer.draft();
    draft.body = "Some text";
    composer.model->setBody(draft.body);
    ASSERT_TRUE(until([&] { return bar.tools().rows()[0].rewriteHint->get_visible(); }));
    composer.model->tray.set(ComposerTray::rewrite());
    ASSERT_TRUE(until([&] { return composerCardShows(*bar.tools().rows()[0].rewrite); }));
    // With its own tray open the button closes it; with another tray open, as further down, it
    // puts its own in that one's place.
    ASSERT_TRUE(clickCentre(*bar.tools().rows()[0].rewrite));
    ASSERT_TRUE(until([&] { return !composer.model->tray.get().has_value(); }));

    composer.model->tray.set(ComposerTray::sendLater());
    ASSERT_TRUE(clickCentre(*bar.tools().rows()[0].rewrite));
    ASSERT_TRUE(until([&] { return composer.model->tray.get() == ComposerTray::rewrite(); }))
        << "over another tray it opens writing help";
}

TEST_F(ComposerCardTest, AnOpenTrayLeavesOnlyAttachFilesWithAHoverHint) {
    show(composerDraftOfKind("d1", DraftKind::new_), 900);
    ComposerBar& bar = card->bar();
    composer.model->tray.set(ComposerTray::sendLater());
    // Waits until the bar has taken in the open tray, so the pointer does not arrive while the
    // hint is still enabled.
    ASSERT_TRUE(until([&] { return !card->bar().look().remindMe.hint.isEnabled; }));
    ASSERT_TRUE(pointAtCentre(bar.remindMeButton()));
    // The button has to know that the pointer is on it; otherwise the hint could be missing only
    // because the pointer had not arrived.
    ASSERT_TRUE(until([&] { return (bar.remindMeButton().get_state_flags() & Gtk::StateFlags::PRELIGHT) == Gtk::StateFlags::PRELIGHT; }));
    EXPECT_FALSE(bar.remindMeHint().isShown());
    ASSERT_TRUE(pointAtCentre(bar.attachButton()));
    ASSERT_TRUE(until([&] { return bar.attachHint().isShown(); }));
    composer.model->tray.set(std::nullopt);
    ASSERT_TRUE(pointAtCentre(bar.sendLaterButton()));
    ASSERT_TRUE(until([&] { return bar.sendLaterHint().isShown(); })) << "without a tray the hints come back";
}

// Opens the card's file chooser, chooses the file when one is given, answers with the response and
// tells whether the card attached exactly `wanted` and no longer picks files.
bool chooserAnswerAttaches(int response, const std::optional<std::filesystem::path>& chosen,
                           const std::vector<std::filesystem::path>& wanted) {
    initGtkForTests();
    bool held = true;
    ComposerFixture composer;
    composer.openSession(composerDraftOfKind("d1", DraftKind::new_));
    Gtk::Window window;
    // Declared after the window and so destroyed before it, which is why the card is taken out of
    // the window before returning.
    ComposerCard card(composer.model, *composer.model->session.get());
    window.set_child(card);
    window.present();
    held = iterateMainLoopUntil([&] { return card.get_mapped(); });
    // Emits the button's signal instead of moving the pointer, and the chooser has to be open as
    // soon as that returns.
    g_signal_emit_by_name(card.bar().attachButton().button().gobj(), "clicked");
    held = held && card.isPickingFiles();
    if (held && chosen) {
        GFile* file = g_file_new_for_path(chosen->c_str());
        held = gtk_file_chooser_set_file(GTK_FILE_CHOOSER(card.fileChooser()->gobj()), file, nullptr);
        g_object_unref(file);
        // The dialog selects the file once it has read the file's folder.
        held = held && iterateMainLoopUntil([&] {
                   GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(card.fileChooser()->gobj()));
                   const bool selected = files != nullptr && g_list_model_get_n_items(files) == 1;
                   if (files != nullptr) g_object_unref(files);
                   return selected;
               });
    }
    // Stands in for the user's answer: the signal is what the dialog sends when one of its buttons
    // is pressed.
    if (held) g_signal_emit_by_name(card.fileChooser()->gobj(), "response", response);
    held = held && iterateMainLoopUntil([&] {
               composer.main.runUntilIdle();
               const auto& attached = composer.back->attachments;
               // With nothing wanted this holds on the first pass, after the model's tasks have
               // run once; the check that nothing was attached follows below.
               return wanted.empty() || (!attached.empty() && attached[0].first == wanted);
           });
    const auto& attached = composer.back->attachments;
    // The back end keeps one entry for each attach request, so a size of 1 also rules out the same
    // file being attached twice.
    held = held && !card.isPickingFiles() && (wanted.empty() ? attached.empty() : attached.size() == 1);
    window.unset_child();
    return held;
}

// In a process of its own: GTK's chooser dialog loads the cloud providers' library, which leaks a
// few bytes of its own as it reads the desktop's folders, and a process that ends with _exit is
// not checked for leaks.
TEST(ComposerCardChooser, CancellingTheFileChooserAttachesNothing) {
    // This style starts the test program anew for the child instead of only forking it, so GTK is
    // started in a process that has not used it yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(chooserAnswerAttaches(GTK_RESPONSE_CANCEL, std::nullopt, {}) ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

// The chooser hands its files over as GIO's own local files, which a wrapper of gtkmm's could
// not wrap: the chosen file was dropped without a word.
TEST(ComposerCardChooser, AcceptingTheFileChooserAttachesTheChosenFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The inner block ends before _exit, which runs no destructors: only so is the temporary
    // folder removed. The file's stream is a temporary, closed at the end of its statement, so the
    // text is written before the chooser looks for it. The name has a space and a letter outside
    // ASCII, so the path has to come through unchanged.
    EXPECT_EXIT(
        {
            bool attached = false;
            {
                TemporaryDirectory folder;
                const std::filesystem::path file = folder.file("Grundriss K\u00fcche.bin");
                std::ofstream(file) << "plan";
                attached = chooserAnswerAttaches(GTK_RESPONSE_ACCEPT, file, {file});
            }
            _exit(attached ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ComposerCardTest, ThreeLinesOfFailureWrapFullyAboveTheBar) {
    ComposeDraft draft = composerDraftOfKind("d1", DraftKind::new_);
    // One file gives the attachments a place, so the failure can be shown to sit below them.
    draft.attachments = {ComposeAttachment{.id = "f1", .filename = "notes.txt", .size = 1200}};
    // The narrow card is what makes the message need at least three lines.
    show(draft, 360);
    composer.model->sendFailure.set(
        "Couldn\u2019t send. Gmail refused the mail for now because the account sent too much today. "
        "Your draft is saved and waits here until you send it again.");
    ASSERT_TRUE(until([&] { return composerCardShows(card->failure()); }));
    const auto failure = composerCardBounds(card->failure(), *card);
    const auto files = composerCardBounds(card->attachments(), *card);
    const auto bar = composerCardBounds(card->bar(), *card);
    // The height of one line is the text's whole height divided by its lines: 54 over 3 gives 18,
    // so the label has to be at least 54 high. The lower bound of 1 keeps the division from ever
    // being by zero.
    const int lineHeight = card->failure().get_layout()->get_baseline() > 0
                               ? card->failure().get_layout()->get_pixel_logical_extents().get_height() /
                                     std::max(1, card->failure().get_layout()->get_line_count())
                               : 1;
    EXPECT_GE(card->failure().get_layout()->get_line_count(), 3);
    EXPECT_GE(failure.size.height, 3.0 * lineHeight);
    EXPECT_FALSE(card->failure().get_layout()->is_ellipsized());
    EXPECT_GE(failure.origin.y, files.origin.y + files.size.height);
    EXPECT_LE(failure.origin.y + failure.size.height, bar.origin.y);
}

// Real drops: a drag source program offers a file and xdotool carries it onto the card.
class ComposerCardDropTest : public ComposerCardTest {
protected:
    // The process number in the name keeps test processes that run at the same time from sharing,
    // or removing, one another's file.
    void SetUp() override {
        file = std::filesystem::temp_directory_path() / ("velmo-card-drop-" + std::to_string(getpid()) + ".txt");
        std::ofstream(file) << "notes";
    }
    // The drag source stops before its file is removed, and both happen before the base class
    // takes the window down.
    void TearDown() override {
        source.stop();
        std::filesystem::remove(file);
        ComposerCardTest::TearDown();
    }
    // Drags the file from a fresh source window onto the card's body.
    bool dropOnBody() {
        // The well is asked for while the drag is under way and the answer is kept, because
        // afterwards it could be hidden again. The result tells that the drag was carried out, not
        // that the card took the file.
        const bool dropped = source.dropOnto(window, card->body(), {file}, [this] {
            wellShown = wellShown || composer.model->dropWell().isShown();
        });
        composer.main.runUntilIdle();
        return dropped;
    }

    std::filesystem::path file;
    FileDragSource source;
    bool wellShown = false;
};

TEST_F(ComposerCardDropTest, AttachesADroppedFileOnlyWhileEditing) {
    show(composerDraftOfKind("d1", DraftKind::new_));
    composer.model->sendState.set(ComposerSendState::sending());
    ASSERT_TRUE(until([&] { return !composer.model->isEditing(); }));
    // The drag itself has to succeed here too; otherwise an empty list would only show that no
    // file ever reached the card.
    ASSERT_TRUE(dropOnBody());
    EXPECT_TRUE(composer.back->attachments.empty()) << "nothing is attached while the mail is sending";
    EXPECT_FALSE(wellShown) << "a card that takes no drop shows no well";
    wellShown = false;

    composer.model->sendState.set(ComposerSendState::idle());
    ASSERT_TRUE(until([&] { return composer.model->isEditing(); }));
    ASSERT_TRUE(dropOnBody());
    EXPECT_TRUE(wellShown) << "the well showed while the file hovered";
    ASSERT_TRUE(until([&] { return !composer.back->attachments.empty(); }));
    EXPECT_EQ(composer.back->attachments[0].first, (std::vector<std::filesystem::path>{file}));
    // A text view takes dropped text by itself, so the file's path could have ended up in the mail
    // as well as among the attachments.
    EXPECT_EQ(std::string(card->body().get_buffer()->get_text()), "") << "the body takes no path as text";
}

}  // namespace
}  // namespace velmo
