#include "app/settings/note_editors.hpp"

#include <gtk/gtk.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>

#include "app/design/control_state_reader.hpp"
#include "app/design/focus_stop.hpp"
#include "app/design/stack_dot.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/text_well.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/layout_intent.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "ui/design/control_state.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr int kPlainTextInset = 8;
constexpr double kRadius = 8;

void hideFromReaders(Gtk::Widget& widget) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace

PlainTextEditor::PlainTextEditor(Options options) : options_(std::move(options)) {
    set_accepts_tab(false);
    set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
    set_left_margin(kPlainTextInset);
    set_right_margin(kPlainTextInset);
    set_top_margin(kPlainTextInset);
    set_bottom_margin(kPlainTextInset);
    applyTextViewStyle(*this, TextStyle::rowSubject, "velmo-plain-text-editor");
    add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, options_.label.c_str(), -1);
    get_buffer()->signal_changed().connect([this] {
        if (!isFilling_ && options_.onChange) options_.onChange(text());
    });
    focus_ = Gtk::EventControllerFocus::create();
    focus_->property_contains_focus().signal_changed().connect([this] {
        const bool focused = focus_->contains_focus();
        if (focused == isFocused_) return;
        isFocused_ = focused;
        if (options_.onFocusChange) options_.onFocusChange(focused);
    });
    add_controller(focus_);
}

PlainTextEditor::~PlainTextEditor() { remove_controller(focus_); }

void PlainTextEditor::setText(const std::string& text) {
    if (text == this->text()) return;
    isFilling_ = true;
    get_buffer()->set_text(text);
    isFilling_ = false;
}

std::string PlainTextEditor::text() const {
    const auto buffer = const_cast<PlainTextEditor*>(this)->get_buffer();
    return buffer->get_text(buffer->begin(), buffer->end(), true);
}

NoteEditor::NoteEditor(std::string label, std::string prompt, std::string text, double height,
                       std::function<void(const std::string&)> onChange)
    : onChange_(std::move(onChange)),
      editor_({.label = std::move(label),
               .onChange =
                   [this](const std::string& changed) {
                       showPlaceholder();
                       if (onChange_) onChange_(changed);
                   },
               .onFocusChange = [this](bool) { well_->queue_draw(); }}),
      placeholder_(std::move(prompt)) {
    hearThroughContent(*this);
    editor_.setText(text);
    well_ = std::make_unique<TextWell>(editor_, Radius::control);
    well_->set_hexpand(true);
    set_child(*well_);
    placeholder_.set_xalign(0);
    placeholder_.set_yalign(0);
    placeholder_.set_halign(Gtk::Align::START);
    placeholder_.set_valign(Gtk::Align::START);
    placeholder_.set_wrap(true);
    applyTextStyle(placeholder_, TextStyle::rowSubject);
    placeholder_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    placeholder_.set_margin_start(kPlainTextInset);
    placeholder_.set_margin_end(kPlainTextInset);
    placeholder_.set_margin_top(kPlainTextInset);
    placeholder_.set_margin_bottom(kPlainTextInset);
    placeholder_.set_can_target(false);
    hideFromReaders(placeholder_);
    add_overlay(placeholder_);
    set_size_request(-1, static_cast<int>(std::lround(height)));
    set_hexpand(true);
    showPlaceholder();
}

NoteEditor::~NoteEditor() {
    remove_overlay(placeholder_);
    unset_child();
    well_.reset();
}

void NoteEditor::setText(const std::string& text) {
    editor_.setText(text);
    showPlaceholder();
}

void NoteEditor::showPlaceholder() { placeholder_.set_visible(editor_.get_buffer()->get_char_count() == 0); }

// The header's ground: the control state's fill behind its row, in the row's rounded shape.
class AccountNoteHeader::Face : public Gtk::Box {
public:
    Face() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 8) {}

    void setFill(std::optional<ColorToken> fill) {
        if (fill == fill_) return;
        fill_ = fill;
        queue_draw();
    }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        if (fill_) {
            const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
            GskRoundedRect shape;
            gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(kRadius));
            gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
            gtk_snapshot_append_color(snapshot->gobj(), tokenColor(*fill_).gobj(), &bounds);
            gtk_snapshot_pop(snapshot->gobj());
        }
        Gtk::Box::snapshot_vfunc(snapshot);
    }

private:
    std::optional<ColorToken> fill_{};
};

AccountNoteHeader::AccountNoteHeader(AccountSummary account, std::string preview, bool isOpen,
                                     std::function<void()> action)
    : account_(std::move(account)),
      previewText_(std::move(preview)),
      isOpen_(isOpen),
      action_(std::move(action)),
      face_(std::make_unique<Face>()),
      chevron_(std::make_unique<ChevronView>(ColorToken::textTertiary, 10)) {
    const auto act = [this] {
        if (action_) withoutAnimation(action_);
    };
    address_.set_xalign(0);
    address_.set_single_line_mode(true);
    ellipsizeByDesign(address_, Pango::EllipsizeMode::MIDDLE);
    address_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    preview_.set_xalign(1);
    preview_.set_single_line_mode(true);
    ellipsizeByDesign(preview_, Pango::EllipsizeMode::END);
    applyTextStyle(preview_, TextStyle::metadata);
    // The address takes the width before the preview does.
    address_.set_hexpand(false);
    preview_.set_hexpand(true);
    preview_.set_halign(Gtk::Align::END);
    spacer_.set_size_request(16, -1);
    chevron_->set_valign(Gtk::Align::CENTER);
    face_->append(*chevron_);
    face_->append(address_);
    face_->append(spacer_);
    face_->append(preview_);
    face_->set_margin_start(0);
    // A button face centres a child that does not ask for the width itself; the header's row
    // starts at the leading edge as every section's does.
    face_->set_hexpand(true);
    face_->set_size_request(-1, 36);
    for (Gtk::Widget* part : {static_cast<Gtk::Widget*>(chevron_.get()), static_cast<Gtk::Widget*>(&address_),
                              static_cast<Gtk::Widget*>(&preview_)}) {
        hideFromReaders(*part);
    }
    chevron_->set_margin_start(8);
    preview_.set_margin_end(8);
    button_ = std::make_unique<StyledButton>(BareButtonStyle{.radius = std::nullopt, .press = std::nullopt, .width = 0},
                                             *face_);
    button_->set_hexpand(true);
    button_->signalClicked().connect(act);
    stop_ = std::make_unique<FocusStop>(kRadius, true, act);
    stop_->setChild(button_.get());
    stop_->set_hexpand(true);
    append(*stop_);
    set_hexpand(true);
    reader_ = std::make_unique<ControlStateReader>(*face_, [this](const ControlState& state, const auto&) {
        const bool strong = state.isEnabled && state.isPressed;
        const bool quiet = state.isEnabled && state.isHovered && !state.isPressed;
        face_->setFill(ControlState::fillColor(strong  ? ControlState::Fill::strong
                                               : quiet ? ControlState::Fill::quiet
                                                       : ControlState::Fill::none));
        const bool lit = state.isEnabled && (state.isHovered || state.isPressed);
        preview_.remove_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
        preview_.remove_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
        preview_.add_css_class(GtkTokenSheet::foregroundClass(lit ? ColorToken::textSecondary : ColorToken::textTertiary));
    });
    refresh();
}

AccountNoteHeader::~AccountNoteHeader() {
    reader_.reset();
    stop_->setChild(nullptr);
}

void AccountNoteHeader::show(AccountSummary account, std::string preview, bool isOpen) {
    if (account == account_ && preview == previewText_ && isOpen == isOpen_) return;
    account_ = std::move(account);
    previewText_ = std::move(preview);
    isOpen_ = isOpen;
    refresh();
}

void AccountNoteHeader::refresh() {
    chevron_->setTurn(isOpen_ ? 0 : -90);
    address_.set_text(account_.email);
    applyTextStyle(address_, isOpen_ ? TextStyle::rowSender : TextStyle::rowSubject);
    preview_.set_text(previewText_);
    preview_.set_visible(!isOpen_);
    set_tooltip_text(account_.email);
    GtkAccessible* named = GTK_ACCESSIBLE(stop_->gobj());
    const std::string label = accountNoteHeaderLabel(account_.email, previewText_, isOpen_);
    gtk_accessible_update_property(named, GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
    gtk_accessible_update_state(named, GTK_ACCESSIBLE_STATE_EXPANDED, isOpen_ ? TRUE : FALSE, -1);
}

AccountNotes::AccountNotes(Options options, std::vector<AccountSummary> accounts)
    : Glib::ObjectBase("VelmoAccountNotes"), options_(std::move(options)), accounts_(std::move(accounts)) {
    overhangByDesign(GTK_WIDGET(gobj()));
    rows_.set_parent(*this);
    rebuild();
}

AccountNotes::~AccountNotes() {
    open_.reset();
    headers_.clear();
    rows_.unparent();
}

void AccountNotes::setAccounts(std::vector<AccountSummary> accounts) {
    if (accounts == accounts_) return;
    accounts_ = std::move(accounts);
    rebuild();
}

void AccountNotes::refresh() {
    // In place: a rebuild takes every row out of the list and back, and the open editor lost the
    // keyboard at the first character typed, whose save comes back here.
    const std::optional<std::string> openID = state_.shownOpenID(accounts_);
    for (const AccountSummary& account : accounts_) {
        const auto found = headers_.find(account.id);
        if (found != headers_.end()) found->second->show(account, previewOf(account), account.id == openID);
        if (open_ && open_->accountID == account.id && options_.text) open_->editor->setText(options_.text(account));
    }
}

std::vector<AccountNoteHeader*> AccountNotes::headers() const {
    std::vector<AccountNoteHeader*> shown;
    for (const AccountSummary& account : accounts_) {
        if (const auto found = headers_.find(account.id); found != headers_.end()) shown.push_back(found->second.get());
    }
    return shown;
}

std::string AccountNotes::previewOf(const AccountSummary& account) const {
    std::optional<std::string> empty;
    if (options_.emptyPreviewFor) empty = options_.emptyPreviewFor(account);
    return accountNotePreview(options_.text ? options_.text(account) : std::string(),
                              empty ? *empty : options_.emptyPreview);
}

void AccountNotes::toggle(const std::string& accountID) {
    state_.toggle(accountID, accounts_);
    rebuild();
}

void AccountNotes::rebuild() {
    const std::optional<std::string> openID = state_.shownOpenID(accounts_);
    // Only what leaves is taken out; the rows that stay are moved into their order. A header taken
    // out and put back lost the keyboard to the pane as a press on it opened or closed its editor.
    if (open_ && open_->accountID != openID) {
        if (open_->block.get_parent() != nullptr) rows_.remove(open_->block);
        open_.reset();
    }
    for (auto& [id, header] : headers_) {
        const bool stays = std::any_of(accounts_.begin(), accounts_.end(),
                                       [&id = id](const AccountSummary& account) { return account.id == id; });
        if (!stays && header->get_parent() != nullptr) rows_.remove(*header);
    }
    Gtk::Widget* previous = nullptr;
    const auto place = [this, &previous](Gtk::Widget& row) {
        const bool isIn = row.get_parent() != nullptr;
        if (previous == nullptr && isIn) {
            rows_.reorder_child_at_start(row);
        } else if (previous == nullptr) {
            rows_.insert_child_at_start(row);
        } else if (isIn) {
            rows_.reorder_child_after(row, *previous);
        } else {
            rows_.insert_child_after(row, *previous);
        }
        previous = &row;
    };
    std::map<std::string, std::unique_ptr<AccountNoteHeader>> kept;
    for (const AccountSummary& account : accounts_) {
        const bool isOpen = account.id == openID;
        auto found = headers_.find(account.id);
        std::unique_ptr<AccountNoteHeader> header;
        if (found != headers_.end()) {
            header = std::move(found->second);
            header->show(account, previewOf(account), isOpen);
        } else {
            header = std::make_unique<AccountNoteHeader>(account, previewOf(account), isOpen,
                                                         [this, id = account.id] { toggle(id); });
        }
        place(*header);
        if (isOpen) {
            if (!open_) {
                open_ = std::make_unique<Open>();
                open_->accountID = account.id;
                std::optional<std::string> prompt;
                if (options_.promptFor) prompt = options_.promptFor(account);
                open_->editor = std::make_unique<NoteEditor>(
                    options_.label + " for " + account.email, prompt ? *prompt : options_.prompt,
                    options_.text ? options_.text(account) : std::string(), options_.height,
                    [this, id = account.id](const std::string& text) {
                        const auto listed = std::find_if(accounts_.begin(), accounts_.end(),
                                                         [&](const AccountSummary& each) { return each.id == id; });
                        if (listed == accounts_.end()) return;
                        const AccountSummary account = *listed;
                        if (options_.setText) options_.setText(text, account);
                        if (auto header = headers_.find(id); header != headers_.end()) {
                            header->second->show(account, previewOf(account), true);
                        }
                    });
                open_->block.append(*open_->editor);
                if (options_.accessory) open_->accessory = options_.accessory(account);
                if (open_->accessory) open_->block.append(*open_->accessory);
                open_->block.set_margin_start(26);
                open_->block.set_margin_end(8);
                open_->block.set_margin_bottom(12);
            } else if (options_.text) {
                open_->editor->setText(options_.text(account));
            }
            place(open_->block);
        }
        kept.emplace(account.id, std::move(header));
    }
    // Headers of accounts no longer listed go with the map they leave.
    headers_ = std::move(kept);
    queue_resize();
}

Gtk::SizeRequestMode AccountNotes::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

// The rows are 16 points wider than the list: 8 beyond each side.
void AccountNotes::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                 int& minimumBaseline, int& naturalBaseline) const {
    constexpr int reach = 2 * 8;
    const bool horizontal = orientation == Gtk::Orientation::HORIZONTAL;
    const int childFor = !horizontal && forSize >= 0 ? forSize + reach : forSize;
    int childMinimum = 0;
    int childNatural = 0;
    int ignored = 0;
    rows_.measure(orientation, childFor, childMinimum, childNatural, ignored, ignored);
    minimum = horizontal ? std::max(0, childMinimum - reach) : childMinimum;
    natural = horizontal ? std::max(0, childNatural - reach) : childNatural;
    minimumBaseline = naturalBaseline = -1;
}

void AccountNotes::size_allocate_vfunc(int width, int height, int baseline) {
    rows_.size_allocate(Gtk::Allocation(-8, 0, width + 16, height), baseline);
}

}  // namespace velmo
