/*
 * Builds the cards of an open thread and checks their margins, surfaces, wording and accessible
 * labels, and how clicks on them change the pane. Most tests share a fixture whose pane model has
 * an empty inbox source, so messages come from the helpers below and not from a load. Views and
 * headers are made against that one pane: a click writes to it, and the test then reads the pane
 * or a second view. Width checks first put a card in a window through show and must let it go with
 * hide before the card is destroyed. The accessibility test stands apart, with a pane of its own.
 */
#include "app/reading/message_cards.hpp"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/reading/copyable_address.hpp"
#include "app/design/inline_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/unread_mark.hpp"
#include "app/gtk/capped_width.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/sources/empty_inbox_source_fixture.hpp"

namespace velmo {
namespace {

// A fixed zone and a fixed locale keep expected texts such as "March 5" the same on every machine.
// Both factories are dereferenced unchecked, so the test program needs en_US data.
const Calendar kCardsCalendar = *Calendar::gregorian("UTC", "en_US");
const Locale kCardsLocale = *Locale::named("en_US");

// Every date falls in 2025 and on a full hour. The unchecked dereference means that month and day
// must form a real date.
ThreadWording::Date cardsDate(int month, int day, int hour = 12) {
    return *kCardsCalendar.dateFrom({2025, month, day, hour, 0, 0});
}

// The wording's date is March 6 at 9:00, the day after the messages made below. The address in the
// list is the reader's own, which is why a recipient with it reads as "me" in the recipients line.
ThreadWording cardsWording() { return ThreadWording(cardsDate(3, 6, 9), kCardsCalendar, kCardsLocale, {"me@example.com"}); }

// The id is moved into the message first and copied to the summary from there, since the parameter
// may be empty after the move. Position 2 is what the accessible label later speaks as "Message
// 2". The long preview gives the folded card something to cut when it gets narrow.
ThreadMessage cardsMessage(std::string id, ThreadMessage::Content content = ThreadMessage::Conversation{}) {
    ThreadMessage made;
    made.id = std::move(id);
    made.position = 2;
    made.content = std::move(content);
    made.preview = "Lunch? The usual place at noon, unless it rains again like last week";
    made.summary.id = made.id;
    made.summary.from = Participant{"Ann Berg", "ann.berg@example.com"};
    made.summary.date = cardsDate(3, 5);
    return made;
}

// Emits the signal on the inner GTK button, so the handlers have run by the time this returns and
// no layout or pointer is needed. Emission does not look at sensitivity, so tests check that
// separately.
void clickCard(StyledButton& button) { g_signal_emit_by_name(button.button().gobj(), "clicked"); }

// Gives the weight at the start of the label's text, as the iterator is never moved past its first
// range. A label without attributes, or without a font description there, counts as normal weight.
PangoWeight labelWeight(const Gtk::Label& label) {
    PangoAttrList* attributes = gtk_label_get_attributes(const_cast<GtkLabel*>(label.gobj()));
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    if (attributes == nullptr) return weight;
    PangoAttrIterator* iterator = pango_attr_list_get_iterator(attributes);
    // The attribute still belongs to the list and is not freed here; the iterator is ours and has
    // to be destroyed.
    if (auto* font = reinterpret_cast<PangoAttrFontDesc*>(pango_attr_iterator_get(iterator, PANGO_ATTR_FONT_DESC))) {
        weight = pango_font_description_get_weight(font->desc);
    }
    pango_attr_iterator_destroy(iterator);
    return weight;
}

// Holds the window, the pane and the wording that the tests share. A test shows at most one widget
// at a time through the frame.
class MessageCardsTest : public testing::Test {
protected:
    // The executor is manual, so work posted by opening the thread runs here, before a test sets
    // messages or host actions of its own.
    void SetUp() override {
        ThreadSummary summary;
        summary.id = {"a", "t-1"};
        pane->open(summary);
        main.runUntilIdle();
        window.set_default_size(900, 600);
    }
    // Takes the widgets apart from the outside in, then closes the thread and drains what that
    // posts. The frame is null in tests that never call show.
    void TearDown() override {
        window.unset_child();
        if (frame) frame->setChild(nullptr);
        window.destroy();
        pane->open(std::nullopt);
        main.runUntilNoWork();
    }

    // The view works on the fixture's own pane, so a click inside it can be checked through
    // pane->folding.
    std::unique_ptr<ThreadItemView> item(ThreadItem value) {
        return std::make_unique<ThreadItemView>(value, *pane, wording, hovered, nullptr);
    }
    // Shows `widget` at most `width` points wide and waits for it to be laid out.
    void show(Gtk::Widget& widget, int width) {
        // A widget can have only one parent, and the same card is often shown twice, so the old
        // frame must give it up before a new one takes it.
        window.unset_child();
        if (frame) frame->setChild(nullptr);
        frame = std::make_unique<CappedWidth>(width, CappedWidth::Placement::leading);
        frame->set_valign(Gtk::Align::START);
        frame->setChild(&widget);
        window.set_child(*frame);
        window.present();
        // After a show at 880, one at 360 passes only when the widget's width is 360 or less. A
        // failed assertion returns from show alone; the test itself carries on.
        ASSERT_TRUE(iterateMainLoopUntil([&] { return widget.get_width() > 0 && widget.get_width() <= width; }));
    }

    // Lets go of what `show` showed, before it goes.
    void hide() {
        window.unset_child();
        if (frame) frame->setChild(nullptr);
    }

    // Members are built in this order and destroyed in reverse: GTK starts before the window
    // exists, and the executor exists before the pane that is given it.
    GtkStarted gtk;
    ManualMainExecutor main;
    std::shared_ptr<ThreadPaneModel> pane =
        ThreadPaneModel::make(std::make_shared<EmptyInboxSource>(), nullptr, kCardsCalendar, kCardsLocale,
                              [] { return WallTime(); }, main.executor());
    ThreadWording wording = cardsWording();
    Observable<std::optional<LinkTarget>> hovered;
    Gtk::Window window;
    std::unique_ptr<CappedWidth> frame;
};

// A message's own indent is 32 and its surface the well; someone else's gets no indent and the
// raised surface. Folding changes the corner radius, 12 folded and 20 open, but neither of those
// two.
TEST_F(MessageCardsTest, ChoosesTheCardByItemAndIndentsOnlyTheUsersOwnMessages) {
    auto own = cardsMessage("m-own");
    own.summary.isFromMe = true;
    const auto other = cardsMessage("m-other");
    const struct {
        const char* name;
        ThreadItem item;
        int indent;
        std::optional<CardGround::Surface> surface;  // none: the earlier line
    } cases[] = {
        {"earlier line", {ThreadItem::Earlier{3}}, 0, std::nullopt},
        {"folded, someone else's", {ThreadItem::Folded{other}}, 0, CardGround::Surface::raised},
        {"folded, own", {ThreadItem::Folded{own}}, 32, CardGround::Surface::well},
        {"open, someone else's", {ThreadItem::Open{other, true}}, 0, CardGround::Surface::raised},
        {"open, own", {ThreadItem::Open{own, true}}, 32, CardGround::Surface::well},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto view = item(c.item);
        EXPECT_EQ(view->get_margin_start(), c.indent);
        // The earlier line has no message and so no side to indent for; its ground draws no
        // surface.
        if (!c.surface) {
            ASSERT_NE(view->earlier(), nullptr);
            EXPECT_EQ(view->earlier()->ground().surface(), CardGround::Surface::none);
        } else if (view->folded()) {
            EXPECT_EQ(view->folded()->ground().surface(), *c.surface);
            EXPECT_EQ(view->folded()->ground().radius(), 12);
        } else {
            ASSERT_NE(view->open(), nullptr);
            EXPECT_EQ(view->open()->ground().surface(), *c.surface);
            EXPECT_EQ(view->open()->ground().radius(), 20);
        }
    }
}

// The cards hold no folding state that is checked here: clicks are expected to land in the pane's
// folding, by flag for the earlier line and by message id for a folded card.
TEST_F(MessageCardsTest, TheEarlierLineAndAFoldedCardChangeThePaneFolding) {
    pane->messages.set({cardsMessage("m-1"), cardsMessage("m-2"), cardsMessage("m-3")});
    {
        // One and twelve cover both the singular and the plural wording.
        const auto one = item({ThreadItem::Earlier{1}});
        EXPECT_EQ(one->earlier()->title().get_text(), "1 earlier message");
        const auto twelve = item({ThreadItem::Earlier{12}});
        EXPECT_EQ(twelve->earlier()->title().get_text(), "12 earlier messages");
        clickCard(twelve->earlier()->button());
        EXPECT_TRUE(pane->folding->showsEarlier);
    }
    const auto folded = item({ThreadItem::Folded{cardsMessage("m-2")}});
    clickCard(folded->folded()->button());
    // Only the clicked id is looked up, the middle one of the three messages set above.
    EXPECT_TRUE(pane->folding->opened.contains("m-2"));
}

// Shows one card at three falling widths. The preview shrinks first and reaches zero before the
// sender loses anything, while the date keeps its width throughout.
TEST_F(MessageCardsTest, AFoldedCardMarksUnreadAndGivesUpThePreviewBeforeTheSenderNeverTheDate) {
    auto unread = cardsMessage("m-1");
    unread.summary.isUnread = true;
    FoldedMessage card(unread, wording, [] {});
    show(card, 880);
    // The reference stays good across the later calls to show, because they move the card to
    // another frame and do not rebuild it.
    auto& line = card.line();
    ASSERT_NE(line.unreadMark(), nullptr);
    graphene_rect_t dot;
    // Bounds are taken relative to the line, so the expected 9 does not depend on where the card
    // sits in the window.
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(line.unreadMark()->gobj()), GTK_WIDGET(line.gobj()), &dot));
    EXPECT_EQ(dot.origin.x, 9);
    EXPECT_EQ(dot.size.width, 6);
    EXPECT_GE(card.get_height(), 44);
    EXPECT_EQ(labelWeight(line.sender()), PANGO_WEIGHT_SEMIBOLD);
    EXPECT_EQ(line.date().get_text().raw(), wording.messageDate(unread.summary.date));
    // These widths at 880 are the yardstick for the two narrower layouts. Measuring them avoids
    // fixing numbers that depend on the installed font.
    const int dateWidth = line.date().get_width();
    const int senderWidth = line.sender().get_width();
    const int previewWidth = line.preview().get_width();
    EXPECT_GT(previewWidth, 0);

    show(card, 360);
    EXPECT_EQ(line.date().get_width(), dateWidth);
    EXPECT_EQ(line.sender().get_width(), senderWidth);
    EXPECT_LT(line.preview().get_width(), previewWidth);

    // Leaves room for the date and half the sender beside 56 fixed points. With a date of 40 and a
    // sender of 60 that is 48 + 8 + 40 + 30 = 126, so the sender has to be cut.
    show(card, 48 + 8 + dateWidth + senderWidth / 2);
    EXPECT_EQ(line.date().get_width(), dateWidth);
    EXPECT_EQ(line.preview().get_width(), 0);
    EXPECT_LT(line.sender().get_width(), senderWidth);

    // The card is a local and dies before TearDown runs, so it has to leave the frame here.
    hide();
    // The mark and the font weight are set when the card is built, so this one need not be shown.
    FoldedMessage read(cardsMessage("m-2"), wording, [] {});
    EXPECT_EQ(read.line().unreadMark(), nullptr);
    EXPECT_EQ(labelWeight(read.line().sender()), PANGO_WEIGHT_MEDIUM);
}

// Checks the top margins with and without a header, then who is offered the receipt and when its
// button works.
TEST_F(MessageCardsTest, AnOpenCardPlacesItsPartsAndOffersTheReceiptOnlyForOthersMail) {
    auto asking = cardsMessage("m-1");
    asking.summary.asksForReadReceipt = true;
    {
        // Built before the pane has any host action: the receipt line is there because the sender
        // asked, but its button stays insensitive.
        OpenMessage headed(asking, true, *pane, wording, hovered, nullptr);
        ASSERT_NE(headed.header(), nullptr);
        ASSERT_NE(headed.divider(), nullptr);
        EXPECT_EQ(headed.header()->get_margin_top(), 20);
        EXPECT_EQ(headed.body()->get_margin_top(), 16);
        ASSERT_NE(headed.receiptLine(), nullptr);
        EXPECT_EQ(headed.receiptLine()->get_margin_top(), 0);
        // Nobody sends receipts for this pane yet.
        EXPECT_FALSE(headed.receiptLine()->button().get_sensitive());
    }

    std::vector<ThreadPaneAction> performed;
    pane->performHostAction = [&](ThreadPaneAction action) { performed.push_back(action); };
    pane->hostActions.set({ThreadPaneAction::sendReadReceipt});
    // Without a header the body takes over the header's top margin of 20 in place of its own 16.
    OpenMessage bare(asking, false, *pane, wording, hovered, nullptr);
    EXPECT_EQ(bare.header(), nullptr);
    EXPECT_EQ(bare.divider(), nullptr);
    EXPECT_EQ(bare.body()->get_margin_top(), 20);
    ASSERT_NE(bare.receiptLine(), nullptr);
    EXPECT_TRUE(bare.receiptLine()->button().get_sensitive());
    clickCard(bare.receiptLine()->button());
    EXPECT_EQ(performed, std::vector<ThreadPaneAction>{ThreadPaneAction::sendReadReceipt});

    // The message still asks for a receipt, so the missing line comes from the sender being the
    // user.
    asking.summary.isFromMe = true;
    const OpenMessage own(asking, true, *pane, wording, hovered, nullptr);
    EXPECT_EQ(own.receiptLine(), nullptr);
}

TEST_F(MessageCardsTest, TheHeaderShowsTheNameAloneWhenNameAndAddressDoNotFit) {
    MessageHeader header(cardsMessage("m-1"), pane, wording);
    // This width fits the name and the address side by side, which the narrower one below must
    // not.
    show(header, 880);
    EXPECT_TRUE(header.sender().showsAddress());
    EXPECT_EQ(header.sender().address()->text(), "ann.berg@example.com");
    // Narrower than name and address together, wide enough for the copyable name with its icon.
    show(header, 230);
    EXPECT_FALSE(header.sender().showsAddress());
    EXPECT_EQ(header.sender().compactText(), "Ann Berg");

    // The user's own mail still names them as they wrote themselves.
    auto own = cardsMessage("m-2");
    own.summary.isFromMe = true;
    // With an empty name the address stands in as the compact text. It can be read without showing
    // the header.
    own.summary.from = Participant{"", "me@example.com"};
    MessageHeader mine(own, pane, wording);
    EXPECT_EQ(mine.sender().compactText(), "me@example.com");
    EXPECT_EQ(mine.unreadMark(), nullptr);
    hide();
}

// Covers the short line, the unfolded list and the way back, with two headers on one message.
TEST_F(MessageCardsTest, TheRecipientsLineUnfoldsIntoEveryAddressAndFoldsAgain) {
    auto message = cardsMessage("m-1");
    message.summary.to = {Participant{"Ann", "ann@example.com"}, Participant{"Me Myself", "me@example.com"}};
    message.summary.cc = {Participant{"Cy", "cy@example.com"}};
    message.summary.bcc = {Participant{"", "dee@example.com"}};
    MessageHeader header(message, pane, wording);
    MessageHeader twin(message, pane, wording);
    // There are four recipients over To, Cc and Bcc: three are named in that order and the fourth
    // is counted. The user appears as "me" despite having a name.
    EXPECT_EQ(header.recipientsLine().get_text(), "To: Ann, me, Cy and 1 more");
    EXPECT_EQ(header.recipientList(), nullptr);
    EXPECT_EQ(std::get<Glyph>(header.recipientsGlyph().symbol()), Glyph::forward);

    clickCard(header.recipientsButton());
    ASSERT_NE(header.recipientList(), nullptr);
    EXPECT_EQ(std::get<Glyph>(header.recipientsGlyph().symbol()), Glyph::down);
    // Unfolded, nobody is shortened: the user's full name returns, each entry starts with its
    // field, and a recipient without a name is listed by the bare address.
    const std::vector<std::string> listed = {"To Ann <ann@example.com>", "To Me Myself <me@example.com>",
                                             "Cc Cy <cy@example.com>", "Bcc dee@example.com"};
    EXPECT_EQ(header.listedAddresses(), listed);
    // The state is the pane's: another view of the same message unfolds with it.
    EXPECT_NE(twin.recipientList(), nullptr);

    clickCard(header.recipientsButton());
    EXPECT_EQ(header.recipientList(), nullptr);
    EXPECT_EQ(twin.recipientList(), nullptr);

    // With exactly three recipients nobody is left to count, so the line names them all and joins
    // the last with "and". A new header is built to read the changed message.
    message.summary.bcc.clear();
    EXPECT_EQ(MessageHeader(message, pane, wording).recipientsLine().get_text(), "To: Ann, me, and Cy");
}

TEST_F(MessageCardsTest, TheReplyButtonIsUnavailableWithItsNoteWhileNobodyCanReply) {
    std::vector<ThreadPaneAction> performed;
    pane->performHostAction = [&](ThreadPaneAction action) { performed.push_back(action); };
    // The header is built before the action is offered, so the later checks prove that it follows
    // hostActions while alive.
    MessageHeader header(cardsMessage("m-1"), pane, wording);
    EXPECT_FALSE(header.replyButton().get_sensitive());
    EXPECT_FALSE(std::get<IconButtonStyle>(header.replyButton().style()).isAvailable);

    pane->hostActions.set({ThreadPaneAction::reply});
    EXPECT_TRUE(header.replyButton().get_sensitive());
    EXPECT_EQ(header.replyHint().edge(), InlineHintEdge::belowTrailing);
    clickCard(header.replyButton());
    EXPECT_EQ(performed, std::vector<ThreadPaneAction>{ThreadPaneAction::reply});
}

TEST_F(MessageCardsTest, TheTrackingNoteShowsWhatWasBlockedOnceThereIsAny) {
    MessageContent content;
    // The id matters here, as reportTracking below finds the message by it.
    const auto document = cardsMessage("m-doc", ThreadMessage::Document{content});
    MessageHeader header(document, pane, wording);
    EXPECT_FALSE(header.tracking().get_visible());

    // The cases run in order on one header. The final pair of zeros therefore also proves that a
    // visible note goes away again.
    const struct {
        int pixels;
        int links;
        const char* summary;
    } cases[] = {
        {1, 0, "1 tracking pixel"},
        {3, 2, "3 tracking pixels, 2 tracked links"},
        {0, 1, "1 tracked link"},
        {0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixels) + " and " + std::to_string(c.links));
        pane->reportTracking(c.pixels, c.links, "m-doc");
        EXPECT_EQ(header.tracking().get_visible(), c.summary != nullptr);
        if (c.summary == nullptr) continue;
        EXPECT_EQ(header.tracking().title().get_text(), "Tracking blocked");
        EXPECT_EQ(header.tracking().report().summary(), std::string(c.summary));
        ASSERT_NE(header.tracking().hint(), nullptr);
    }

    auto conversation = cardsMessage("m-conv");
    // A conversation brings its link count along in the message, so its note is filled without any
    // report to the pane.
    conversation.trackedLinkCount = 2;
    MessageHeader links(conversation, pane, wording);
    EXPECT_EQ(links.tracking().report().summary(), "2 tracked links");
}

// Does not use the fixture, so the function given to the helper makes its own pane, wording and
// hover state.
TEST(MessageCards, AreReadAloudByTheirLabels) {
    expectInAccessibleProcess([] {
        ManualMainExecutor main;
        auto pane = ThreadPaneModel::make(std::make_shared<EmptyInboxSource>(), nullptr, kCardsCalendar, kCardsLocale,
                                          [] { return WallTime(); }, main.executor());
        const ThreadWording wording = cardsWording();
        Observable<std::optional<LinkTarget>> hovered;
        auto message = cardsMessage("m-1");
        message.summary.isUnread = true;
        message.preview = "Lunch?";
        // The outcome leaves the function as one bool. Each check is joined to the ones before, so
        // after the first failure the later GTK checks are skipped.
        bool held = true;
        {
            OpenMessage open(message, true, *pane, wording, hovered, nullptr);
            auto* card = GTK_ACCESSIBLE(open.gobj());
            held = held && gtk_test_accessible_has_role(card, GTK_ACCESSIBLE_ROLE_GROUP);
            // The GTK check returns null when the property matches and a text describing the
            // difference when it does not, hence the comparisons with nullptr.
            held = held && gtk_test_accessible_check_property(card, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                              "Message 2, Ann Berg, March 5, unread") == nullptr;
            auto* reply = GTK_ACCESSIBLE(open.header()->replyButton().button().gobj());
            held = held && gtk_test_accessible_check_property(reply, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                              "Reply, not available yet") == nullptr;
            // The fold state is spoken as the button's value, apart from its label.
            auto* recipients = GTK_ACCESSIBLE(open.header()->recipientsButton().button().gobj());
            held = held && gtk_test_accessible_check_property(recipients, GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT,
                                                              "Folded") == nullptr;
        }
        message.summary.asksForReadReceipt = true;
        {
            const OpenMessage asking(message, true, *pane, wording, hovered, nullptr);
            held = held && asking.receiptLine() != nullptr &&
                   gtk_test_accessible_has_role(GTK_ACCESSIBLE(asking.receiptLine()->gobj()), GTK_ACCESSIBLE_ROLE_GROUP);
        }
        FoldedMessage folded(message, wording, [] {});
        auto* button = GTK_ACCESSIBLE(folded.button().button().gobj());
        // The spoken order is sender, unread state, preview, date. The date comes from the same
        // wording as the card, so its format is not fixed here.
        const std::string label = "Ann Berg, Unread, Lunch?, " + wording.messageDate(message.summary.date);
        held = held && gtk_test_accessible_check_property(button, GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str()) == nullptr;
        held = held && gtk_test_accessible_check_property(button, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                                          "Opens the message") == nullptr;
        return held;
    });
}

}  // namespace
}  // namespace velmo
