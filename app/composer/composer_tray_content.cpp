/*
 * Builds the parts one kind of tray needs once, in the constructor, and then keeps them in step
 * with the composer model. The model's observables lead to the same `refresh`, which computes the
 * look anew, writes it into the parts that exist and ends with the rows. Input runs the other way:
 * typing, the switch, clicks and hovering call the model, and the view changes when the model
 * reports back. Rows are updated in place or replaced as a whole, and their callbacks find their
 * choice by position in `shownRows_`.
 */
#include "app/composer/composer_tray_content.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/composer/composer_option_row.hpp"
#include "app/design/switch_control.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/capped_width.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/trays/tray_field.hpp"
#include "app/trays/tray_panel.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/layout.hpp"
#include "ui/writinghelp/writing_help_model.hpp"

namespace velmo {
namespace {

constexpr int kTrayTextInset = 12;

// `wraps` picks between two layouts: a label that breaks between words, or inside a word too long
// for the line, and one held to a single line.
void styleTrayText(Gtk::Label& label, double size, ColorToken color, bool wraps, bool medium = false) {
    applyTextStyleSized(label, medium ? TextStyle::rowSubjectUnread : TextStyle::body, size);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
    label.set_xalign(0);
    label.set_halign(Gtk::Align::START);
    if (wraps) {
        label.set_wrap(true);
        label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    } else {
        label.set_single_line_mode(true);
    }
}

// Compares what the rows stand for, not their looks. When the highlight moves from row 0 to row 1,
// ids, actions and indexes are unchanged, so this is true and the widgets stay; a different order
// or count makes it false.
bool sameRows(const std::vector<ComposerTrayLook::Row>& a, const std::vector<ComposerTrayLook::Row>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); ++at) {
        if (a[at].id != b[at].id || a[at].action != b[at].action || a[at].index != b[at].index) return false;
    }
    return true;
}

}  // namespace

// A caption of the time trays: 12-point secondary text wrapping within 264 points.
struct ComposerTrayContent::Caption {
    Caption() : cap(Layout::trayTextWidth, CappedWidth::Placement::leading) {
        styleTrayText(label, 12, ColorToken::textSecondary, true);
        cap.setChild(&label);
        cap.set_margin_start(kTrayTextInset);
        cap.set_margin_end(kTrayTextInset);
        cap.set_margin_top(4);
        cap.set_margin_bottom(4);
        cap.set_halign(Gtk::Align::START);
    }
    // `label` is declared after `cap` and so is destroyed first; `cap` has to let go of it before
    // that.
    ~Caption() { cap.setChild(nullptr); }
    Caption(const Caption&) = delete;
    Caption& operator=(const Caption&) = delete;

    // No text hides the whole caption with its margins, so it takes no room in the tray.
    void show(const std::optional<std::string>& text) {
        label.set_text(text.value_or(""));
        cap.set_visible(text.has_value());
    }

    CappedWidth cap;
    Gtk::Label label;
};

ComposerTrayContent::ComposerTrayContent(std::shared_ptr<ComposerModel> model, ComposerTray tray,
                                         RewriteTrayMaker makeRewrite)
    : Glib::ObjectBase("VelmoComposerTrayContent"),
      Gtk::Box(Gtk::Orientation::VERTICAL, 4),
      model_(std::move(model)),
      tray_(std::move(tray)) {
    set_halign(Gtk::Align::START);
    // Read before the parts are built because the time field takes its title, and so that the
    // first `refresh` has a title to compare with.
    look_ = ComposerTrayLook::of(*model_, tray_);

    if (std::holds_alternative<ComposerTray::Friction>(tray_.value)) {
        header_ = std::make_unique<CappedWidth>(Layout::trayTextWidth, CappedWidth::Placement::leading);
        styleTrayText(checkTitle_, 13, ColorToken::textPrimary, true, true);
        styleTrayText(checkDetail_, 12, ColorToken::textSecondary, true);
        headerTexts_.set_spacing(4);
        headerTexts_.append(checkTitle_);
        headerTexts_.append(checkDetail_);
        header_->setChild(&headerTexts_);
        // The cap alone limits the width; the request also keeps a short question from making the
        // tray narrower.
        header_->set_size_request(static_cast<int>(Layout::trayTextWidth), -1);
        header_->set_margin_start(kTrayTextInset);
        header_->set_margin_end(kTrayTextInset);
        header_->set_margin_top(8);
        header_->set_margin_bottom(8);
        append(*header_);
    }
    if (tray_.isTimeTray()) {
        heading_ = std::make_unique<Caption>();
        append(heading_->cap);
        // The typed text goes only to the model. Its `timeText` subscription then runs `refresh`,
        // which brings the new rows and the refusal.
        field_ = std::make_unique<TrayField>(std::string(ComposerWording::timePlaceholder), look_.title,
                                             [this](std::string text) { model_->timeText.set(std::move(text)); });
        append(*field_);
        refusal_ = std::make_unique<Caption>();
        append(refusal_->cap);
    }
    append(rowsBox_);
    if (tray_.isTimeTray()) {
        note_ = std::make_unique<Caption>();
        append(note_->cap);
    }
    // The switch is built for this tray whatever the draft's state; `refresh` hides the block
    // while the look has no read-receipt value.
    if (tray_ == ComposerTray::remindMe()) {
        styleTrayText(receiptText_, 13, ColorToken::textPrimary, false);
        receiptText_.set_text(std::string(ComposerWording::askReadReceipt));
        // The switch has the same words as its name, so the drawn text is hidden from assistive
        // technologies to be heard once.
        gtk_accessible_update_state(GTK_ACCESSIBLE(receiptText_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        receiptSpacer_.set_hexpand(true);
        receiptSpacer_.set_size_request(8, -1);
        receiptSwitch_ = std::make_unique<SwitchControl>(std::string(ComposerWording::askReadReceipt), false,
                                                         [this](bool on) { model_->setAsksForReadReceipt(on); });
        // The switch carries the note to assistive technologies.
        gtk_accessible_update_property(GTK_ACCESSIBLE(receiptSwitch_->gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                       std::string(ComposerWording::readReceiptNote).c_str(), -1);
        receiptLine_.set_spacing(12);
        receiptLine_.append(receiptText_);
        receiptLine_.append(receiptSpacer_);
        receiptLine_.append(*receiptSwitch_);
        styleTrayText(receiptNote_, 12, ColorToken::textSecondary, false);
        receiptNote_.set_text(std::string(ComposerWording::readReceiptNote));
        gtk_accessible_update_state(GTK_ACCESSIBLE(receiptNote_.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        receipt_.append(receiptLine_);
        receipt_.append(receiptNote_);
        receipt_.set_margin_start(kTrayTextInset);
        receipt_.set_margin_end(kTrayTextInset);
        receipt_.set_margin_top(8);
        receipt_.set_margin_bottom(4);
        append(receipt_);
    }
    // Made once, from the writing-help model present at this moment. A maker that returns nothing
    // leaves the tray without an inside.
    if (tray_.isRewrite() && makeRewrite && model_->writingHelp.get()) {
        rewrite_ = makeRewrite(model_->writingHelp.get());
        if (rewrite_) append(*rewrite_);
    }

    // Holds a bare `this`, so the subscriptions must not outlive the view; the destructor clears
    // them first.
    const auto changed = [this] { refresh(); };
    subscriptions_.push_back(model_->trayHighlight.subscribe(changed));
    subscriptions_.push_back(model_->suggestions.subscribe(changed));
    subscriptions_.push_back(model_->session.subscribe(changed));
    subscriptions_.push_back(model_->accounts.subscribe(changed));
    subscriptions_.push_back(model_->senders.subscribe(changed));
    subscriptions_.push_back(model_->timeText.subscribe(changed));
    if (tray_.isRewrite()) {
        subscriptions_.push_back(model_->writingHelp.subscribe(changed));
        if (const auto& help = model_->writingHelp.get()) subscriptions_.push_back(help->step.subscribe(changed));
    }
    // Fills the parts once by hand, so the tray has its rows and texts before any of these values
    // changes.
    refresh();
}

ComposerTrayContent::~ComposerTrayContent() {
    // Ends the subscriptions while the widgets `refresh` writes to still exist.
    subscriptions_.clear();
    // `headerTexts_` is declared after `header_` and is destroyed before it, so it is taken out
    // first.
    if (header_) header_->setChild(nullptr);
}

const Gtk::Label* ComposerTrayContent::refusalCaption() const noexcept {
    // The caption widget exists for the whole life of a time tray; hidden, it counts as no
    // refusal.
    return refusal_ && refusal_->cap.get_visible() ? &refusal_->label : nullptr;
}

bool ComposerTrayContent::takeKeyboard() {
    if (!field_) return false;
    field_->takeKeyboard();
    return true;
}

void ComposerTrayContent::refresh() {
    // Copied because the next line replaces the look, and the listener is told only of a real
    // change of title.
    const std::string oldTitle = look_.title;
    look_ = ComposerTrayLook::of(*model_, tray_);
    if (look_.title != oldTitle && onTitleChanged) onTitleChanged(look_.title);
    if (header_) {
        checkTitle_.set_text(look_.check ? look_.check->title : std::string());
        const auto detail = look_.check ? look_.check->detail : std::nullopt;
        checkDetail_.set_text(detail.value_or(""));
        checkDetail_.set_visible(detail.has_value());
        // Without a check the header goes as a whole, margins included.
        header_->set_visible(look_.check.has_value());
    }
    if (heading_) heading_->show(look_.heading);
    if (field_) field_->show(model_->timeText.get());
    if (refusal_) refusal_->show(look_.refusal);
    if (note_) note_->show(look_.note);
    if (receiptSwitch_) {
        receipt_.set_visible(look_.asksForReadReceipt.has_value());
        receiptSwitch_->setOn(look_.asksForReadReceipt.value_or(false));
    }
    showRows();
}

// Same choices get new looks in place; any other list replaces every row. `rows_` and `shownRows_`
// keep the same length and order, which the callbacks rely on.
void ComposerTrayContent::showRows() {
    if (sameRows(shownRows_, look_.rows)) {
        // The same choices: the rows stay, so the one under the pointer keeps it.
        for (std::size_t at = 0; at < rows_.size(); ++at) rows_[at]->setLook(look_.rows[at].look);
        shownRows_ = look_.rows;
        return;
    }
    // A leaving row may be the one whose click is being handled.
    for (auto& row : rows_) {
        // Leaves the box at once, so old and new rows are not seen together, while `leavingRows_`
        // keeps the widget alive for the call that may be running in it.
        rowsBox_.remove(*row);
        leavingRows_.release(std::move(row));
    }
    rows_.clear();
    shownRows_ = look_.rows;
    for (std::size_t at = 0; at < look_.rows.size(); ++at) {
        auto choose = [this, at] {
            // The row knows only its position, so it reads the current choice, even after an
            // update in place. A replaced row may still call: position 1 of two rows, after the
            // list became empty, is past the end and does nothing.
            if (at >= shownRows_.size()) return;
            const ComposerTrayLook::Row& row = shownRows_[at];
            switch (row.action) {
                case ComposerTrayLook::Action::choose: {
                    // Copied before the call: choosing can close the tray, after which neither
                    // `row` nor `this` can be relied on. The shared pointer keeps the model alive
                    // through the call.
                    const int index = row.index;
                    const auto model = model_;
                    // The tray closing and the composer changing are not animated.
                    withoutAnimation([model, index] { model->choose(index); });
                    return;
                }
                // The confirm line is not an entry of a list, so it passes no index.
                case ComposerTrayLook::Action::confirm: model_->choose(std::nullopt); return;
                case ComposerTrayLook::Action::back: model_->backToDraft(); return;
            }
        };
        auto hover = [this, at] {
            // Rows that do not hover, like those of the send check, leave the highlight where it
            // is.
            if (at < shownRows_.size() && shownRows_[at].hovers) model_->setHighlight(shownRows_[at].index);
        };
        rows_.push_back(std::make_unique<ComposerOptionRow>(look_.rows[at].look, std::move(choose), std::move(hover)));
        rowsBox_.append(*rows_.back());
    }
}

std::unique_ptr<TrayPanel> makeComposerTrayPanel(const std::shared_ptr<ComposerModel>& model, const ComposerTray& tray,
                                                 const RewriteTrayMaker& makeRewrite) {
    auto content = std::make_unique<ComposerTrayContent>(model, tray, makeRewrite);
    // Taken before the content is moved into the panel; the pointer stays good because the move
    // passes on ownership, not the widget.
    ComposerTrayContent* inside = content.get();
    auto panel = trayPanel(std::move(content), inside->look().title);
    TrayPanel* framed = panel.get();
    // A bare panel pointer is enough here: the callback lives in the content, which the panel
    // holds.
    inside->onTitleChanged = [framed](const std::string& title) { framed->setLabel(title); };
    return panel;
}

}  // namespace velmo
