/*
 * Lays out the composer card as a vertical box and keeps it in step with a shared model. The
 * constructor builds the children from top to bottom and then subscribes to the model; a change
 * there runs refresh(), which works the look out again and writes it to the widgets. Edits travel
 * the other way, from widget signals into the model, and showing_ marks the text writes the card
 * makes itself, so that they do not come back as edits. The focused field lives in focus_:
 * keyboard moves and the model's focus requests both pass through it, and leaving a recipient
 * field commits what was typed there. Many children are members of the card, so the destructor
 * takes them out of their containers by hand, in an order that matters.
 */
#include "app/composer/composer_card.hpp"

#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/snapshot.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <utility>

#include "app/composer/attachment_chip.hpp"
#include "app/composer/composer_anchor_marks.hpp"
#include "app/composer/composer_row.hpp"
#include "app/composer/dictate_button.hpp"
#include "app/composer/dictation_line.hpp"
#include "app/composer/recipient_row.hpp"
#include "app/design/desktop_motion.hpp"
#include "app/design/flow_layout.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/command_action_name.hpp"
#include "app/gtk/keyboard_form.hpp"
#include "app/gtk/edit_measuring.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/trays/drop_well.hpp"
#include "app/trays/file_drop.hpp"
#include "app/trays/tray_field.hpp"
#include "ui/composer/body_selection.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/sources/mail_composing.hpp"

namespace velmo {
namespace {

constexpr int kCardInset = 16;
constexpr int kCardTitleTop = 12;
constexpr int kCardTitleBottom = 4;
constexpr int kCardLineBottom = 4;
constexpr int kCardNoteBottom = 8;
constexpr int kCardFromHeight = 24;
constexpr double kCardChevronSide = 10;
// These 11 outside the scroller and the 5 of kCardBodyTextInset inside the editor start the body's
// text 16 in, level with the lines set in by kCardInset. Change one and the others must follow.
constexpr int kCardBodySide = 11;
constexpr int kCardBodyEnds = 12;
// The editor's text starts this far in, and the placeholder with it.
constexpr int kCardBodyTextInset = 5;
// The well lies inside the body's overlay, so these add to the overlay's own margins: 11 + 8 = 19
// from the card's side, and 12 + 4 = 16 at the top and bottom.
constexpr int kCardWellSide = 8;
constexpr int kCardWellEnds = 4;
constexpr double kCardWellRadius = 12;
constexpr int kCardBarSide = 12;
constexpr int kCardBarTop = 4;
constexpr int kCardBarBottom = 12;
constexpr double kCardAttachmentSpacing = 4;
constexpr double kCardTitleSize = 13;

constexpr const char* kCardBodyClass = "velmo-composer-body";

// The body editor's face: the body text style, on no ground of its own.
void cardBodyFace(Gtk::TextView& view) { applyTextViewStyle(view, TextStyle::body, kCardBodyClass); }

// The class is added and no earlier one is taken off, so give a widget one colour only; a second
// call with another token leaves both classes on it.
void cardColored(Gtk::Widget& widget, ColorToken token) { widget.add_css_class(GtkTokenSheet::foregroundClass(token)); }

// Hides a widget from assistive technologies while it stays drawn. The C call takes pairs of state
// and value, and -1 ends the list.
void cardUnheard(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

void cardPadded(Gtk::Widget& widget, int sides, int top, int bottom) {
    widget.set_margin_start(sides);
    widget.set_margin_end(sides);
    widget.set_margin_top(top);
    widget.set_margin_bottom(bottom);
}

// A 12-point line of one colour: one line, or wrapping to as many as it needs.
void cardSmallText(Gtk::Label& label, ColorToken token, bool wraps) {
    // The style and colour go on whichever way the text is to run; only the handling of a line
    // that is too long differs below.
    applyTextStyle(label, TextStyle::metadata);
    cardColored(label, token);
    label.set_xalign(0);
    if (wraps) {
        label.set_wrap(true);
        // WORD_CHAR breaks inside a word when the word alone is wider than the line, so a long
        // file name or address in a message cannot force the card wider.
        label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    } else {
        label.set_single_line_mode(true);
        label.set_ellipsize(Pango::EllipsizeMode::END);
    }
}

// The note line: the quoted mail, the reminder.
void cardNoteLine(Gtk::Label& label) {
    cardSmallText(label, ColorToken::textTertiary, false);
    cardPadded(label, kCardInset, 0, kCardNoteBottom);
}

// The title is what is seen and the second text what is spoken, so a button that shows just a
// field's name can say what pressing it does. The caller owns the button and must take it out of
// its container before letting it go.
std::unique_ptr<StyledButton> cardQuietButton(std::string_view title, std::string_view spoken) {
    auto button = std::make_unique<StyledButton>(QuietTextButtonStyle{}, std::string(title));
    composerControlSpeech(*button, std::string(spoken), std::nullopt);
    button->set_valign(Gtk::Align::CENTER);
    return button;
}

// The empty box takes the spare width, so the line's text and button stay together at the start.
// It is managed and no member names it, which is why the destructor empties such lines child by
// child.
Gtk::Box& cardSpacerAtEnd(Gtk::Box& line) {
    auto* spacer = Gtk::make_managed<Gtk::Box>();
    spacer->set_hexpand(true);
    line.append(*spacer);
    return line;
}

// The box's own focus move, which the card's goes round with.
gboolean (*boxFocus)(GtkWidget*, GtkDirectionType) = nullptr;

// Makes Tab go round within the card. With the focus on the last control, the box's own move finds
// nothing further and returns FALSE; the remembered positions are then cleared and a second move
// lands on the first control. Arrow keys are not taken round: their FALSE goes to the caller.
gboolean cardFocus(GtkWidget* card, GtkDirectionType direction) {
    if (boxFocus(card, direction)) return TRUE;
    if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
    // A focus coming in from outside that found no stop here goes on past the card.
    if ((gtk_widget_get_state_flags(card) & GTK_STATE_FLAG_FOCUS_WITHIN) == 0) return FALSE;
    // The move resumes from each container's remembered focus child; forgotten down the chain, it
    // starts again at the card's first control (its last, going back).
    for (GtkWidget* at = card; at != nullptr;) {
        // The next link is read before it is cleared, since clearing it loses the only way down to
        // the container below.
        GtkWidget* next = gtk_widget_get_focus_child(at);
        gtk_widget_set_focus_child(at, nullptr);
        at = next;
    }
    // This second answer is returned as it is, so a card without a single focusable control gives
    // FALSE instead of trying for ever.
    return boxFocus(card, direction);
}

// Runs when GObject sets up the card's class, not for each card, so boxFocus is shared by them
// all. The inherited handler must be saved before it is replaced; the other way round, cardFocus
// would call itself without end.
void composerCardClassInit(void* klass, void*) {
    auto* widgetClass = GTK_WIDGET_CLASS(klass);
    boxFocus = widgetClass->focus;
    widgetClass->focus = cardFocus;
}

}  // namespace

// The line is only a drawing and tells a listener nothing, so it is kept from assistive
// technologies.
ComposerHairline::ComposerHairline() : Glib::ObjectBase("VelmoComposerHairline") { cardUnheard(*this); }

ComposerHairline::~ComposerHairline() = default;

// One device pixel in GTK's logical units: 1 at scale 1, 0.5 at scale 2. The floor of 1 keeps the
// division sound whatever the scale reads.
double ComposerHairline::lineHeight() const noexcept { return 1.0 / std::max(1, get_scale_factor()); }

// Asks for a whole logical pixel of height, the least a layout can give, though the line drawn in
// it may be thinner. The width asked for is 0, so the line takes what the card has; -1 reports no
// baseline.
void ComposerHairline::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                     int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    minimum = natural = orientation == Gtk::Orientation::VERTICAL ? 1 : 0;
}

void ComposerHairline::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // The colour is looked up at each drawing instead of being kept in the widget, so there is no
    // stored copy to bring up to date.
    const Gdk::RGBA color = tokenColor(ColorToken::separator);
    graphene_rect_t line;
    graphene_rect_init(&line, 0, 0, static_cast<float>(get_width()), static_cast<float>(lineHeight()));
    gtk_snapshot_append_color(snapshot->gobj(), color.gobj(), &line);
}

ComposerCard::ComposerCard(std::shared_ptr<ComposerModel> model, ComposerSession session)
    : ComposerCard(std::move(model), std::move(session), Options{}) {}

// The type name and the class hook are bases listed before Gtk::Box because they must be in place
// when the GObject type is made. By the time look_ is worked out the parameters have been moved
// from, so it reads the members, and model_ and session_ must stay declared before it.
ComposerCard::ComposerCard(std::shared_ptr<ComposerModel> model, ComposerSession session, Options options)
    : Glib::ObjectBase("VelmoComposerCard"),
      Glib::ExtraClassInit(composerCardClassInit),
      Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      model_(std::move(model)),
      session_(std::move(session)),
      options_(std::move(options)),
      look_(ComposerCardLook::of(*model_, session_)),
      flow_(std::make_unique<FlowContainer>(kCardAttachmentSpacing, kCardAttachmentSpacing)) {
    set_valign(Gtk::Align::START);
    markKeyboardForm(*this);
    composerGroup(*this, look_.accessibleName);

    applyTextStyleSized(title_, TextStyle::rowSender, kCardTitleSize);
    cardColored(title_, ColorToken::textPrimary);
    title_.set_xalign(0);
    cardPadded(title_, kCardInset, kCardTitleTop, kCardTitleBottom);
    // GTK takes a new role only until the widget's accessible context is realized, so it is set
    // here, during construction.
    g_object_set(title_.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_HEADING, nullptr);
    // The title is written once, from the look the card was made with; refresh() does not touch
    // it.
    title_.set_text(look_.title.value_or(""));
    title_.set_visible(look_.title.has_value());
    append(title_);

    // The order of these calls and appends is the order on screen: fields, sending lines,
    // hairline, body, footer.
    buildFields();
    buildLines();
    append(hairline_);
    cardPadded(hairline_, kCardInset, 0, 0);
    buildBody();
    buildFooter();

    // The callbacks below are kept by the card's drop and by the model's own drop well. A shared
    // pointer stored in that well would make the model keep itself alive, so they hold a weak one
    // and lock it at each use.
    std::weak_ptr<ComposerModel> weak = model_;
    fileDrop_ = std::make_unique<FileDrop>(*this, model_->dropWell(), model_->isEditing(),
                                           [weak](const FileDropDelegate::Paths& paths) {
                                               // Editing is asked again at the drop, because
                                               // sending may have begun after the drag came in.
                                               if (const auto held = weak.lock(); held && held->isEditing()) held->attach(paths);
                                           });
    fileDrop_->takeBeforeChildren();
    // A focus request that comes before the card is on screen is put off by applyFocusRequest();
    // this handler takes it up once the card is mapped. The well's two callbacks are set again at
    // each mapping.
    signal_map().connect([this, weak] {
        // The well judges a drag against the draft's files and the mail's limit, read at the drag.
        model_->dropWell().attachedBytes = [weak] {
            const auto held = weak.lock();
            // With the model gone, both callbacks answer 0 instead of reaching into it.
            return held ? held->attachedBytes() : std::int64_t{0};
        };
        model_->dropWell().limitBytes = [weak] {
            const auto held = weak.lock();
            return held ? held->composing->limits().maxAttachmentBytes : std::int64_t{0};
        };
        applyFocusRequest();
    });

    // Done before focusChanged() is subscribed below, so this starting value does not pass through
    // it to the model.
    focus_.set(std::nullopt);
    // Eight observables share one handler, since refresh() reads the whole state anew and does not
    // need to know which of them changed.
    const auto follow = [this] { refresh(); };
    subscriptions_.push_back(model_->sendState.subscribe(follow));
    subscriptions_.push_back(model_->session.subscribe(follow));
    subscriptions_.push_back(model_->submittingDraftID.subscribe(follow));
    subscriptions_.push_back(model_->sendFailure.subscribe(follow));
    subscriptions_.push_back(model_->draftUnsaved.subscribe(follow));
    subscriptions_.push_back(model_->rewriteUndo.subscribe(follow));
    subscriptions_.push_back(model_->accounts.subscribe(follow));
    subscriptions_.push_back(model_->senders.subscribe(follow));
    subscriptions_.push_back(focus_.subscribe([this] { focusChanged(); }));
    subscriptions_.push_back(model_->focusRequest.subscribe([this] { applyFocusRequest(); }));
    // The first refresh dereferences rows, buttons and the file drop, so it must come after the
    // builders and after fileDrop_ is made.
    refresh();
}

// Callbacks go first, then the widgets. Taking children away can move the focus, and the handlers
// capture this, so they must not run on a card that is half taken apart.
ComposerCard::~ComposerCard() {
    for (auto& [widget, controller] : fieldControllers_) widget->remove_controller(controller);
    for (sigc::connection& connection : fieldSignals_) connection.disconnect();
    isLeaving_ = true;
    // refresh() reaches through pointers that are reset further down, so the card stops following
    // the model before any of them goes.
    subscriptions_.clear();
    fileDrop_.reset();
    // The response handler captures this, so a chooser still open is put away before the card is.
    if (chooser_) chooser_->hide();
    chooser_.reset();
    // Children leave their containers before either goes.
    remove(*bar_);
    remove(failure_);
    attachments_.remove(attachmentNote_);
    for (const auto& chip : chips_) flow_->remove(*chip);
    attachments_.remove(*flow_);
    remove(attachments_);
    remove(quote_);
    dictationSlot_.remove(*dictationLine_);
    remove(dictationSlot_);
    undoLabel_.remove(*undoKey_);
    undoLabel_.remove(undoText_);
    rewriteUndo_.remove(*undoRewrite_);
    undoRewrite_.reset();
    while (Gtk::Widget* child = rewriteUndo_.get_first_child()) rewriteUndo_.remove(*child);
    remove(rewriteUndo_);
    bodyOverlay_.remove_overlay(*dropWell_);
    bodyOverlay_.remove_overlay(placeholder_);
    // Taken apart from the inside out: the editor leaves its scroller, then the scroller leaves
    // the overlay, and only then does the overlay leave the card.
    bodyScroller_.unset_child();
    bodyOverlay_.unset_child();
    remove(bodyOverlay_);
    remove(hairline_);
    // Each of these lines holds a text, a button and the nameless spacer from cardSpacerAtEnd(),
    // so it is emptied by asking for its first child until none is left.
    for (Gtk::Box* line : {&scheduleLine_, &receiptLine_}) {
        while (Gtk::Widget* child = line->get_first_child()) line->remove(*child);
        lines_.remove(*line);
    }
    lines_.remove(reminderLine_);
    remove(lines_);
    subjectRow_.reset();
    // The To row was given the address of ccBcc_, so the rows are destroyed before ccBcc_ and its
    // buttons are taken apart.
    for (auto* row : {&to_, &cc_, &bcc_}) {
        fields_.remove(**row);
        row->reset();
    }
    fields_.remove(*fromRow_);
    fromRow_.reset();
    ccBcc_.remove(*ccButton_);
    ccBcc_.remove(*bccButton_);
    fromContent_.remove(*fromButton_);
    fromContent_.remove(fromPlain_);
    fromButton_.reset();
    fromLabel_.remove(fromAddress_);
    fromLabel_.remove(*chevron_);
    remove(fields_);
    remove(title_);
    leavingChips_.clear();
}

// Builds every row the fields can show, whatever the draft needs now. Nothing is made or destroyed
// later: refresh() only changes texts, visibility and sensitivity.
void ComposerCard::buildFields() {
    fields_.set_margin_start(kCardInset);
    fields_.set_margin_end(kCardInset);
    fields_.set_margin_bottom(kCardLineBottom);

    applyTextStyle(fromAddress_, TextStyle::rowSubject);
    cardColored(fromAddress_, ColorToken::textPrimary);
    fromAddress_.set_single_line_mode(true);
    // Cutting in the middle keeps both the start of an address and its domain readable.
    fromAddress_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    chevron_ = std::make_unique<SymbolView>(Glyph::down, kCardChevronSide);
    cardColored(*chevron_, ColorToken::textTertiary);
    chevron_->set_valign(Gtk::Align::CENTER);
    fromLabel_.append(fromAddress_);
    fromLabel_.append(*chevron_);
    fromLabel_.set_size_request(-1, kCardFromHeight);
    fromButton_ = std::make_unique<StyledButton>(BareButtonStyle{8, std::nullopt, 0}, fromLabel_);
    fromButton_->set_halign(Gtk::Align::START);
    fromButton_->set_valign(Gtk::Align::CENTER);
    composerAnchor(*fromButton_, ComposerAnchor::from());
    fromButton_->signalClicked().connect([this] { model_->openFromTray(); });
    applyTextStyle(fromPlain_, TextStyle::rowSubject);
    cardColored(fromPlain_, ColorToken::textSecondary);
    fromPlain_.set_single_line_mode(true);
    fromPlain_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    fromPlain_.set_xalign(0);
    fromPlain_.set_valign(Gtk::Align::CENTER);
    // Both forms of the sender sit side by side in one row, a button while editing and plain text
    // otherwise. refresh() gives them the same address and shows one of the two.
    fromContent_.append(*fromButton_);
    fromContent_.append(fromPlain_);
    fromRow_ = std::make_unique<ComposerRow>(std::string(ComposerWording::from), fromContent_);
    fields_.append(*fromRow_);

    ccButton_ = cardQuietButton(ComposerWording::fieldName(ComposerField::cc), ComposerWording::addField(ComposerField::cc));
    // The press changes only the model. The row appears, and this button goes, when refresh() next
    // reads the look.
    ccButton_->signalClicked().connect([this] { model_->showCc(); });
    bccButton_ =
        cardQuietButton(ComposerWording::fieldName(ComposerField::bcc), ComposerWording::addField(ComposerField::bcc));
    bccButton_->signalClicked().connect([this] { model_->showBcc(); });
    ccBcc_.append(*ccButton_);
    ccBcc_.append(*bccButton_);
    // The three rows share focus_, so a move in any of them reaches focusChanged(). Only To is
    // handed the Cc and Bcc buttons.
    to_ = std::make_unique<RecipientRow>(model_, ComposerField::to, focus_, &ccBcc_);
    cc_ = std::make_unique<RecipientRow>(model_, ComposerField::cc, focus_);
    bcc_ = std::make_unique<RecipientRow>(model_, ComposerField::bcc, focus_);
    for (RecipientRow* row : {to_.get(), cc_.get(), bcc_.get()}) fields_.append(*row);

    subject_.set_has_frame(false);
    plainTrayField(subject_);
    Pango::AttrList attributes;
    auto font = Pango::Attribute::create_attr_font_desc(fontDescription(TextStyle::rowSubject));
    attributes.insert(font);
    subject_.set_attributes(attributes);
    cardColored(subject_, ColorToken::textPrimary);
    subject_.set_placeholder_text(std::string(ComposerWording::subjectPlaceholder));
    subject_.set_hexpand(true);
    subject_.set_valign(Gtk::Align::CENTER);
    const std::string subjectName(ComposerWording::fieldName(ComposerField::subject));
    // The entry is given the field's name for assistive technologies, since its placeholder is a
    // different text.
    gtk_accessible_update_property(GTK_ACCESSIBLE(subject_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, subjectName.c_str(), -1);
    // showSubject() also raises this signal, and showing_ keeps that write from returning to the
    // model as an edit. The connection is kept so that the destructor can cut it.
    fieldSignals_.push_back(subject_.signal_changed().connect([this] {
        if (!showing_) model_->setSubject(subject_.get_text());
    }));
    fieldSignals_.push_back(subject_.signal_activate().connect([this] { model_->advanceFocus(ComposerField::subject); }));
    subjectRow_ = std::make_unique<ComposerRow>(subjectName, subject_);
    fields_.append(*subjectRow_);
    append(fields_);
}

// Builds the three lines once, each with its fixed parts. refresh() then finds the line for each
// kind the look lists and hides the rest.
void ComposerCard::buildLines() {
    cardSmallText(scheduleText_, ColorToken::textSecondary, false);
    // The time's digits keep their width as it changes.
    applyTextStyle(scheduleText_, TextStyle::metadata, true);
    cancelSchedule_ = cardQuietButton(ComposerWording::cancelSchedule, ComposerWording::cancelSchedule);
    cancelSchedule_->signalClicked().connect([this] { model_->cancelSchedule(); });
    scheduleLine_.append(scheduleText_);
    scheduleLine_.append(*cancelSchedule_);
    cardSpacerAtEnd(scheduleLine_);
    cardNoteLine(reminderLine_);
    // cardNoteLine() has applied this style without the last argument; it is applied again with
    // it, as for the schedule, because the reminder's text can change too.
    applyTextStyle(reminderLine_, TextStyle::metadata, true);
    cardSmallText(receiptText_, ColorToken::textSecondary, false);
    // This text does not depend on the draft, so refresh() shows or hides the line without writing
    // it.
    receiptText_.set_text(std::string(ComposerWording::asksReadReceipt));
    removeReceipt_ = cardQuietButton(ComposerWording::remove, ComposerWording::dontAskReadReceipt);
    removeReceipt_->signalClicked().connect([this] { model_->setAsksForReadReceipt(false); });
    receiptLine_.append(receiptText_);
    receiptLine_.append(*removeReceipt_);
    cardSpacerAtEnd(receiptLine_);
    // reminderLine_ is left out because cardNoteLine() has given it margins of its own, with 8
    // below instead of 4.
    for (Gtk::Box* line : {&scheduleLine_, &receiptLine_}) cardPadded(*line, kCardInset, 0, kCardLineBottom);
    lines_.append(scheduleLine_);
    lines_.append(reminderLine_);
    lines_.append(receiptLine_);
    append(lines_);
}

// Stacks three layers in one overlay: the scrolled editor, the placeholder over it and the drop
// well on top. Three streams leave the editor: text goes to the model, caret and selection to
// reportSelection(), and keyboard focus to focus_.
void ComposerCard::buildBody() {
    cardBodyFace(body_);
    cardColored(body_, ColorToken::textPrimary);
    body_.set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
    // The same spacing goes between wrapped lines and below each paragraph, so both look alike.
    // GTK takes whole pixels here, and the cast drops any fraction.
    body_.set_pixels_inside_wrap(static_cast<int>(TextStyle::body.lineSpacing()));
    body_.set_pixels_below_lines(static_cast<int>(TextStyle::body.lineSpacing()));
    body_.set_left_margin(kCardBodyTextInset);
    body_.set_right_margin(kCardBodyTextInset);
    // Tab moves the focus instead of being typed, without which the keyboard could not leave the
    // body by Tab and the card's round would stop here.
    body_.set_accepts_tab(false);
    // Its scroll bar follows the height an edit gives the text before the next frame draws it.
    measureEditsAtOnce(body_);
    const std::string message(ComposerWording::fieldName(ComposerField::body));
    gtk_accessible_update_property(GTK_ACCESSIBLE(body_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, message.c_str(), -1);
    auto buffer = body_.get_buffer();
    fieldSignals_.push_back(buffer->signal_changed().connect([this] {
        if (showing_) return;
        // The new text is kept before the model hears of it. setBody() may lead straight back to
        // refresh() and showBody(), which then finds the same text and leaves the buffer, and with
        // it the caret, alone.
        shownBody_ = body_.get_buffer()->get_text(true);
        placeholder_.set_visible(shownBody_.empty());
        model_->setBody(shownBody_);
        // A key typed into the body ends its time at the paint after the model and its observers
        // took the edit; a change the card makes itself is no key's.
        if (body_.has_focus() && JumpTimer::shared().openKind() == JumpTimer::Kind::composerKey) {
            JumpTimer::shared().markApplied();
        }
    }));
    // Only the subject and the body are watched here; the recipient rows were handed focus_
    // themselves.
    for (auto [field, widget] : {std::pair{ComposerField::subject, static_cast<Gtk::Widget*>(&subject_)},
                                 std::pair{ComposerField::body, static_cast<Gtk::Widget*>(&body_)}}) {
        auto keyboard = Gtk::EventControllerFocus::create();
        // The capture makes a copy under the same name, because a structured binding cannot be
        // captured directly in C++17 and the handler outlives the loop.
        keyboard->signal_enter().connect([this, field = field] { focus_.set(field); });
        keyboard->signal_leave().connect([this, field = field] {
            // A card on its way out leaves the focus as it was; a window that loses the keyboard
            // keeps its focused field.
            if (isLeaving_) return;
            const auto* window = dynamic_cast<Gtk::Window*>(get_root());
            if (window != nullptr && !window->is_active()) return;
            // Cleared only while it still names this field: if another field has already put
            // itself in focus_, a late leave must not wipe that out.
            if (focus_.get() == field) focus_.set(std::nullopt);
        });
        widget->add_controller(keyboard);
        // Kept with its widget, as the destructor must take the controller off the same widget it
        // was added to.
        fieldControllers_.emplace_back(widget, keyboard);
    }
    // The buffer raises this for every mark it sets, so the others are passed over. Only the caret
    // and the other end of the selection matter to the model.
    fieldSignals_.push_back(buffer->signal_mark_set().connect(
        [this](const Gtk::TextBuffer::iterator&, const Glib::RefPtr<Gtk::TextMark>& mark) {
            const auto buffer = body_.get_buffer();
            if (mark == buffer->get_insert() || mark == buffer->get_selection_bound()) reportSelection();
        }));
    // The editor grows with its text from 72 to 260 points, then scrolls.
    bodyScroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    bodyScroller_.set_min_content_height(bodyMinHeight);
    bodyScroller_.set_max_content_height(bodyMaxHeight);
    // Without this the scroller would stay at its minimum height and scroll at once instead of
    // growing with the text up to the maximum.
    bodyScroller_.set_propagate_natural_height(true);
    bodyScroller_.set_has_frame(false);
    bodyScroller_.set_child(body_);

    applyTextStyle(placeholder_, TextStyle::body);
    cardColored(placeholder_, ColorToken::textTertiary);
    placeholder_.set_halign(Gtk::Align::START);
    placeholder_.set_valign(Gtk::Align::START);
    placeholder_.set_margin_start(kCardBodyTextInset);
    // The placeholder lies over the editor, so clicks must pass through it for the caret to land
    // in the text.
    placeholder_.set_can_target(false);
    cardUnheard(placeholder_);

    dropWell_ = std::make_unique<DropWell>(model_->dropWell(), kCardWellRadius, DropWell::Style::attach, options_.announcer);
    cardPadded(*dropWell_, kCardWellSide, kCardWellEnds, kCardWellEnds);

    hearThroughContent(bodyOverlay_);
    nameScroller(bodyScroller_, "Body");
    bodyOverlay_.set_child(bodyScroller_);
    bodyOverlay_.add_overlay(placeholder_);
    bodyOverlay_.add_overlay(*dropWell_);
    cardPadded(bodyOverlay_, kCardBodySide, kCardBodyEnds, kCardBodyEnds);
    append(bodyOverlay_);
    showBody(model_->session.get() ? model_->session.get()->draft.body : session_.draft.body);
}

// Appends, in screen order, the rewrite's undo line, the dictation line, the quoted mail, the
// attachments, the failure text and the command bar.
void ComposerCard::buildFooter() {
    cardSmallText(rewriteText_, ColorToken::textSecondary, false);
    rewriteText_.set_text(std::string(ComposerWording::rewriteApplied));
    applyTextStyle(undoText_, TextStyle::metadata);
    undoText_.set_text(std::string(ComposerWording::undo));
    undoLabel_.append(undoText_);
    const ComposerBarLook bar = ComposerBarLook::of(*model_, options_.strokes);
    undoKey_ = std::make_unique<KeyHint>(bar.undoRewriteKey.value_or(""), KeyHint::Style::chip);
    undoKey_->set_valign(Gtk::Align::CENTER);
    // Without a key for undo the chip is hidden and the button shows its word alone.
    undoKey_->set_visible(bar.undoRewriteKey.has_value());
    undoLabel_.append(*undoKey_);
    undoRewrite_ = std::make_unique<StyledButton>(QuietTextButtonStyle{}, undoLabel_);
    undoRewrite_->set_valign(Gtk::Align::CENTER);
    composerControlSpeech(*undoRewrite_, std::string(ComposerWording::undoRewrite), bar.undoRewriteSpoken);
    // The window's undo undoes the composer's rewrite first, as the key it shows does.
    undoRewrite_->button().set_action_name(commandActionName(ShortcutAction::undo));
    rewriteUndo_.append(rewriteText_);
    rewriteUndo_.append(*undoRewrite_);
    cardSpacerAtEnd(rewriteUndo_);
    cardPadded(rewriteUndo_, kCardInset, 0, kCardLineBottom);
    append(rewriteUndo_);

    dictationLine_ = std::make_unique<DictationLine>(model_, desktopReducesMotion(), options_.strokes);
    dictationSlot_.append(*dictationLine_);
    append(dictationSlot_);
    cardNoteLine(quote_);
    append(quote_);

    flow_->set_hexpand(true);
    cardSmallText(attachmentNote_, ColorToken::danger, true);
    attachments_.append(*flow_);
    attachments_.append(attachmentNote_);
    cardPadded(attachments_, kCardInset, 0, kCardNoteBottom);
    composerGroup(attachments_, std::string(ComposerWording::attachedFiles));
    append(attachments_);

    cardSmallText(failure_, ColorToken::danger, true);
    cardPadded(failure_, kCardInset, 0, kCardNoteBottom);
    append(failure_);

    // The bar reads an empty maker as having no dictate button, so a card made without one puts in
    // DictateButton's maker first.
    if (!options_.makeDictateButton) options_.makeDictateButton = DictateButton::maker(model_, options_.strokes);
    bar_ = std::make_unique<ComposerBar>(model_, [this] { pickFiles(); }, options_.makeDictateButton, options_.strokes);
    cardPadded(*bar_, kCardBarSide, kCardBarTop, kCardBarBottom);
    append(*bar_);
}

// Any field other than Cc and Bcc answers with the To row, the subject and the body included, so
// callers must sort those two out beforehand.
RecipientRow& ComposerCard::recipientRow(ComposerField field) noexcept {
    if (field == ComposerField::cc) return *cc_;
    if (field == ComposerField::bcc) return *bcc_;
    return *to_;
}

// The ids are compared because the model may have another draft open. The card then goes on
// showing its own copy, not the other draft's text.
const ComposerSession& ComposerCard::shownSession() const {
    // The model's session of this draft is newer than the copy the card was made with.
    const auto& open = model_->session.get();
    return open && open->id() == session_.id() ? *open : session_;
}

// Brings every changing part of the card in line with the model. It runs on small changes too, so
// the costly or disturbing writes (body, subject, chips) are each compared first and skipped when
// nothing differs.
void ComposerCard::refresh() {
    const ComposerSession& session = shownSession();
    look_ = ComposerCardLook::of(*model_, session);
    const bool editing = look_.isEditing;
    if (!editing) {
        // The fields stop taking input below, and the keyboard leaves them first: GTK 4.8 tells a
        // field made insensitive or hidden nothing when it moves the focus off it a frame later,
        // and its caret's blink then warns.
        (void)dropFocusWithin(fields_);
        (void)dropFocusWithin(body_);
    }

    fields_.set_margin_top(static_cast<int>(look_.fieldsTop));
    fromRow_->set_visible(look_.showsFrom);
    // Both forms of the sender are filled, so switching between editing and not editing needs only
    // the visibility below.
    fromAddress_.set_text(look_.fromAddress);
    fromPlain_.set_text(look_.fromAddress);
    composerControlSpeech(*fromButton_, look_.fromLabel, std::nullopt);
    fromButton_->set_visible(editing);
    fromPlain_.set_visible(!editing);
    ccButton_->set_visible(look_.offersCc);
    bccButton_->set_visible(look_.offersBcc);
    cc_->set_visible(look_.showsCc);
    bcc_->set_visible(look_.showsBcc);
    subjectRow_->set_visible(look_.showsSubject);
    subject_.set_sensitive(editing);
    showSubject(session.draft.subject);

    // Each line shows once or not at all: hiding and showing it again would lose its place until
    // the next layout.
    bool schedules = false;
    bool reminds = false;
    bool asksReceipt = false;
    // There is one place for each kind, so if the look listed a kind twice, the later text would
    // replace the earlier one.
    for (const auto& line : look_.sendingLines) {
        switch (line.kind) {
            case ComposerCardLook::SendingLine::Kind::schedule:
                schedules = true;
                scheduleText_.set_text(line.text);
                // A line can come without a button; its text then stays and only the button is
                // hidden.
                cancelSchedule_->set_visible(line.button.has_value());
                break;
            case ComposerCardLook::SendingLine::Kind::reminder:
                reminds = true;
                reminderLine_.set_text(line.text);
                break;
            case ComposerCardLook::SendingLine::Kind::readReceipt:
                asksReceipt = true;
                removeReceipt_->set_visible(line.button.has_value());
                break;
        }
    }
    scheduleLine_.set_visible(schedules);
    reminderLine_.set_visible(reminds);
    receiptLine_.set_visible(asksReceipt);

    body_.set_sensitive(editing);
    body_.set_editable(editing);
    placeholder_.set_text(look_.bodyPlaceholder);
    showBody(session.draft.body);
    fileDrop_->setEnabled(editing);

    rewriteUndo_.set_visible(look_.showsRewriteUndo);
    quote_.set_visible(look_.quoteLine.has_value());
    quote_.set_text(look_.quoteLine.value_or(""));
    attachments_.set_visible(!session.draft.attachments.empty());
    // Chips are made again only when the files or the editing state differ, so typing leaves them
    // in place. shownFiles_ starts out unset, which makes the first refresh build them; the
    // editing state counts because each chip is given it when made.
    if (!shownFiles_ || *shownFiles_ != session.draft.attachments || shownEditing_ != editing) {
        rebuildChips(session.draft.attachments, editing);
    }
    attachmentNote_.set_visible(look_.attachmentNote.has_value());
    attachmentNote_.set_text(look_.attachmentNote.value_or(""));
    // One line serves both failures. When sending and saving have both failed, the sending failure
    // is the one shown.
    const std::optional<std::string>& failure = look_.sendFailure ? look_.sendFailure : look_.saveFailure;
    failure_.set_visible(failure.has_value());
    failure_.set_text(failure.value_or(""));
}

void ComposerCard::showBody(const std::string& body) {
    // Set before the early return, and not left to the buffer's handler, which does nothing while
    // showing_ is set.
    placeholder_.set_visible(body.empty());
    // What the editor holds already (the model kept the edit as sent) is never written back.
    if (body == shownBody_) return;
    // set_text() raises the buffer's changed signal at once, inside the call, so a flag around it
    // is enough to tell the card's writes from the user's.
    showing_ = true;
    body_.get_buffer()->set_text(body);
    showing_ = false;
    shownBody_ = body;
}

// Compares with the entry's own text, so a model that merely repeats what was typed does not move
// the caret.
void ComposerCard::showSubject(const std::string& subject) {
    if (std::string(subject_.get_text()) == subject) return;
    showing_ = true;
    subject_.set_text(subject);
    // Replacing the text loses the caret's place; -1 puts it after the last character.
    subject_.set_position(-1);
    showing_ = false;
}

void ComposerCard::rebuildChips(const std::vector<ComposeAttachment>& files, bool editing) {
    for (auto& chip : chips_) {
        flow_->remove(*chip);
        // A chip may go while its own remove button is handling the click.
        leavingChips_.release(std::move(chip));
    }
    chips_.clear();
    for (const auto& file : files) {
        // The id is copied for the callback, because removing an attachment can replace the list
        // that file refers to.
        const std::string id = file.id;
        auto chip = std::make_unique<composer::AttachmentChip>(
            file, editing, [this, id] { model_->removeAttachment(id); }, model_->locale);
        flow_->append(*chip);
        chips_.push_back(std::move(chip));
    }
    shownFiles_ = files;
    shownEditing_ = editing;
}

// Tells the model of the new field and commits what was left. Going from To to the subject commits
// To's text; going from the subject to the body commits nothing.
void ComposerCard::focusChanged() {
    const std::optional<ComposerField> now = focus_.get();
    // The old field is swapped out before any call below, since committing or grabbing the focus
    // can set focus_ again and run this method inside itself.
    const std::optional<ComposerField> old = std::exchange(lastFocus_, now);
    model_->focusedField.set(now);
    // Text typed into a recipient field becomes a recipient when the user leaves the field.
    const bool leftRecipients = old && *old != ComposerField::subject && *old != ComposerField::body;
    if (leftRecipients && now != old) model_->commitInput(*old);
    followFocus();
}

// Moves the keyboard to the subject or the body when focus_ names it. A recipient field is left
// alone here; applyFocusRequest() grabs that one itself.
void ComposerCard::followFocus() {
    const auto has = [](Gtk::Widget& widget) {
        // An entry's keyboard focus sits in a text widget inside it, so the entry is asked whether
        // the focus is within. Grabbing again a field that has it could also select its text anew.
        return (widget.get_state_flags() & Gtk::StateFlags::FOCUS_WITHIN) == Gtk::StateFlags::FOCUS_WITHIN;
    };
    if (focus_.get() == ComposerField::subject && subject_.get_root() != nullptr && !has(subject_)) {
        subject_.grab_focus();
    } else if (focus_.get() == ComposerField::body && body_.get_root() != nullptr && !has(body_)) {
        body_.grab_focus();
    }
}

// Runs from the model's request and from mapping, so the same request can arrive twice; its serial
// number lets it act once. An unmapped card returns without noting the serial, which leaves the
// request for the map handler.
void ComposerCard::applyFocusRequest() {
    const auto& request = model_->focusRequest.get();
    if (!request || !get_mapped() || handledRequest_ == request->serial) return;
    handledRequest_ = request->serial;
    // Runs focusChanged() first, so the field being left is committed before the keyboard moves.
    focus_.set(request->field);
    // A request for the field that has the focus still puts the keyboard there.
    if (request->field != ComposerField::subject && request->field != ComposerField::body) {
        recipientRow(request->field).entry().grab_focus();
    }
    followFocus();
    if (request->field == ComposerField::body && request->cursor) {
        // A cursor below 0 counts as 0, and the model's position is turned into the editor's
        // character offset against the text the editor holds now. Placing the cursor sets the
        // buffer's marks, which in turn reports the new caret to the model.
        const std::size_t offset = BodySelection::editorOffset(shownBody_, static_cast<std::size_t>(std::max(0, *request->cursor)));
        auto buffer = body_.get_buffer();
        buffer->place_cursor(buffer->get_iter_at_offset(static_cast<int>(offset)));
    }
    // The new-mail key's time ends at the paint after the card's field took the keyboard.
    if (JumpTimer::shared().openKind() == JumpTimer::Kind::composerOpen) JumpTimer::shared().markApplied();
}

// The caret may stand before or after the other end of the selection, so both offsets are handed
// over as they are, along with the text they count in. With nothing selected the two are equal.
void ComposerCard::reportSelection() {
    const auto buffer = body_.get_buffer();
    const auto insert = buffer->get_insert()->get_iter();
    const auto bound = buffer->get_selection_bound()->get_iter();
    const BodySelection selection = BodySelection::fromEditor(
        shownBody_, BodySelection::EditorBounds{static_cast<std::size_t>(insert.get_offset()),
                                                static_cast<std::size_t>(bound.get_offset())});
    model_->bodySelection = selection.range;
    model_->bodyCaret = selection.caret;
}

void ComposerCard::pickFiles() {
    // chooser_ also tells that a chooser is open, so a second press does nothing until the first
    // is answered.
    if (chooser_ || !model_->isEditing()) return;
    auto* window = dynamic_cast<Gtk::Window*>(get_root());
    // GTK 4.8 has no file dialog yet; the native chooser goes through the desktop's portal where
    // there is one.
    const std::string title(ComposerWording::attachFiles);
    // GTK does not keep a native chooser alive by itself, so the card holds it in chooser_ while
    // it shows. With a window at hand the chooser is tied to it.
    chooser_ = window != nullptr ? Gtk::FileChooserNative::create(title, *window, Gtk::FileChooser::Action::OPEN)
                                 : Gtk::FileChooserNative::create(title, Gtk::FileChooser::Action::OPEN);
    chooser_->set_select_multiple(true);
    chooser_->signal_response().connect([this](int response) { chooserAnswered(response); });
    chooser_->show();
}

void ComposerCard::chooserAnswered(int response) {
    // Emptying chooser_ first lets the next press open a new chooser whatever the answer was. The
    // local reference keeps this one alive to the end of the method, which runs inside its own
    // signal.
    const auto chooser = std::exchange(chooser_, {});
    if (!chooser || response != GTK_RESPONSE_ACCEPT) return;
    std::vector<std::filesystem::path> paths;
    // Through GIO itself: gtkmm wraps a list item as a Glib::Object, and a local file's class is
    // no object class it knows, so the wrapped item was empty and every chosen file was dropped.
    GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(chooser->gobj()));
    for (guint index = 0; files != nullptr && index < g_list_model_get_n_items(files); ++index) {
        // The list hands out a new reference for each item, released at the end of the turn
        // whether or not the file had a path.
        GFile* file = G_FILE(g_list_model_get_item(files, index));
        // A file with no local path gives null and is passed over. The path is a fresh copy that
        // must be freed once it is in the vector.
        if (char* path = g_file_get_path(file)) {
            paths.emplace_back(path);
            g_free(path);
        }
        g_object_unref(file);
    }
    // The list itself was handed over with a reference too, and is released after its last item
    // has been read.
    if (files != nullptr) g_object_unref(files);
    if (!paths.empty()) model_->attach(std::move(paths));
}

}  // namespace velmo
