#include "app/writinghelp/rewrite_tray_content.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

#include "app/design/desktop_motion.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/wrapper_role.hpp"
#include "app/trays/tray_field.hpp"
#include "app/writinghelp/detail/help_text.hpp"
#include "app/writinghelp/rewrite_rows.hpp"
#include "app/writinghelp/writing_notes_form.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/motion.hpp"
#include "ui/writinghelp/writing_help_model.hpp"
#include "ui/writinghelp/writing_notes_editor.hpp"

namespace velmo {
namespace {

using Step = WritingHelpModel::Step;

constexpr int kRewriteTrayColumnGap = 4;
constexpr int kRewriteTrayTextInsetX = 12;
constexpr int kRewriteTrayTextInsetY = 8;
constexpr int kRewriteTrayFormInsetX = 8;
constexpr int kRewriteTrayFormInsetY = 4;

void trayText(Gtk::Label& label, const TextStyle& style, double size, ColorToken color) {
    helpText(label, style, size, color, true);
    label.set_halign(Gtk::Align::FILL);
}

void insetText(Gtk::Widget& widget) {
    widget.set_margin_start(kRewriteTrayTextInsetX);
    widget.set_margin_end(kRewriteTrayTextInsetX);
    widget.set_margin_top(kRewriteTrayTextInsetY);
    widget.set_margin_bottom(kRewriteTrayTextInsetY);
}

void setColor(Gtk::Widget& widget, ColorToken color) {
    for (const ColorToken token : {ColorToken::textSecondary, ColorToken::danger}) {
        widget.remove_css_class(GtkTokenSheet::foregroundClass(token));
    }
    widget.add_css_class(GtkTokenSheet::foregroundClass(color));
}

// Two command lists stand for the same rows when their commands are the same, whatever the highlight.
bool sameCommands(const std::vector<std::unique_ptr<RewriteRow>>& shown, const std::vector<RewriteTrayPlan::Row>& rows) {
    if (shown.size() != rows.size()) return false;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const auto& was = shown[at]->row();
        if (was.title != rows[at].title || was.action != rows[at].action || was.key.has_value() != rows[at].key.has_value()) {
            return false;
        }
    }
    return true;
}

}  // namespace

RewriteTrayContent::RewriteTrayContent(std::shared_ptr<WritingHelpModel> help, bool reduceMotion)
    : Glib::ObjectBase("VelmoRewriteTrayContent"),
      Gtk::Box(Gtk::Orientation::VERTICAL),
      help_(std::move(help)),
      reduceMotion_(reduceMotion) {
    const int width = static_cast<int>(RewriteTrayPlan::width);
    set_size_request(width, -1);
    set_halign(Gtk::Align::START);
    column_.set_spacing(kRewriteTrayColumnGap);
    column_.set_size_request(width, -1);
    presence_ = std::make_unique<FrameAnimator>(column_, 1.0, [this](double value) {
        column_.set_opacity(std::clamp(value, 0.0, 1.0));
    });

    // The header is read as one element: its title and detail together.
    header_.set_spacing(4);
    trayText(headerTitle_, TextStyle::rowSender, 13, ColorToken::textPrimary);
    trayText(headerDetail_, TextStyle::metadata, 12, ColorToken::textSecondary);
    for (Gtk::Label* text : {&headerTitle_, &headerDetail_}) {
        gtk_accessible_update_state(GTK_ACCESSIBLE(text->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        header_.append(*text);
    }
    g_object_set(header_.gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr);
    insetText(header_);
    column_.append(header_);

    field_ = std::make_unique<TrayField>(std::string(WritingHelpWording::instructionPrompt), "Instruction",
                                         [this](std::string text) { help_->instruction.set(std::move(text)); });
    // The field takes the keyboard each time it comes into view.
    field_->signal_map().connect([this] { field_->takeKeyboard(); });
    column_.append(*field_);

    trayText(notice_, TextStyle::metadata, 12, ColorToken::textSecondary);
    insetText(notice_);
    column_.append(notice_);

    listRows_.set_spacing(kRewriteTrayColumnGap);
    list_.set_child(listRows_);
    list_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    list_.set_overlay_scrolling(false);
    list_.set_propagate_natural_height(true);
    list_.set_max_content_height(static_cast<int>(RewriteTrayPlan::listHeight));
    list_.set_has_frame(false);
    nameScroller(list_, "Alternatives");
    column_.append(list_);

    rowsBox_.set_spacing(kRewriteTrayColumnGap);
    column_.append(rowsBox_);
    append(column_);

    const auto changed = [this] { refresh(); };
    subscriptions_.push_back(help_->step.subscribe(changed));
    subscriptions_.push_back(help_->phase.subscribe(changed));
    subscriptions_.push_back(help_->context.subscribe(changed));
    subscriptions_.push_back(help_->instruction.subscribe(changed));
    subscriptions_.push_back(help_->highlight.subscribe(changed));
    subscriptions_.push_back(help_->sentInstruction.subscribe(changed));
    if (const auto& notes = help_->notes()) {
        // The Notes row's summary.
        subscriptions_.push_back(notes->notes.subscribe(changed));
        subscriptions_.push_back(notes->targets.subscribe(changed));
        subscriptions_.push_back(notes->inherits.subscribe(changed));
    }
    refresh();
}

RewriteTrayContent::~RewriteTrayContent() {
    subscriptions_.clear();
    presence_.reset();
    leavingForm_.clear();
}

bool RewriteTrayContent::reduced() const { return Motion::isReduced(reduceMotion_ || desktopReducesMotion()); }

void RewriteTrayContent::refresh() {
    plan_ = RewriteTrayPlan::of(*help_);
    if (builtStep_ != plan_.step) buildStep();

    headerTitle_.set_text(plan_.header ? plan_.header->title : std::string());
    headerDetail_.set_text(plan_.header ? plan_.header->detail : std::string());
    if (plan_.header) {
        const std::string spoken = plan_.header->title + ". " + plan_.header->detail;
        gtk_accessible_update_property(GTK_ACCESSIBLE(header_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str(), -1);
    }
    header_.set_visible(plan_.header.has_value());

    field_->set_visible(plan_.field.has_value());
    if (plan_.field) {
        field_->entry().set_placeholder_text(plan_.field->prompt);
        gtk_accessible_update_property(GTK_ACCESSIBLE(field_->entry().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       plan_.field->accessibilityLabel.c_str(), -1);
        field_->show(help_->instruction.get());
    }

    notice_.set_text(plan_.notice ? plan_.notice->text : std::string());
    if (plan_.notice) setColor(notice_, plan_.notice->color);
    notice_.set_visible(plan_.notice.has_value());

    showAlternatives();
    showRows();
    showNotesRow();
}

void RewriteTrayContent::buildStep() {
    const bool changes = builtStep_.has_value();
    builtStep_ = plan_.step;
    if (plan_.showsNotesForm && !form_ && help_->notes()) {
        form_ = std::make_unique<WritingNotesForm>(help_->notes(), true);
        form_->set_margin_start(kRewriteTrayFormInsetX);
        form_->set_margin_end(kRewriteTrayFormInsetX);
        form_->set_margin_top(kRewriteTrayFormInsetY);
        form_->set_margin_bottom(kRewriteTrayFormInsetY);
        column_.append(*form_);
    } else if (!plan_.showsNotesForm && form_) {
        column_.remove(*form_);
        leavingForm_.release(std::move(form_));
    }
    if (!changes) return;
    // The new step's content comes in; the opening itself is the tray host's to animate.
    stepAnimation_ = Motion::tray.animation(reduced());
    presence_->animate(0, std::nullopt);
    presence_->animate(1, stepAnimation_);
}

void RewriteTrayContent::showAlternatives() {
    const std::vector<RewriteTrayPlan::Alternative> wanted = plan_.alternatives.value_or(std::vector<RewriteTrayPlan::Alternative>{});
    bool same = alternatives_.size() == wanted.size();
    for (std::size_t at = 0; same && at < wanted.size(); ++at) {
        same = alternatives_[at]->alternative().text == wanted[at].text &&
               alternatives_[at]->alternative().title == wanted[at].title;
    }
    if (!same) {
        for (auto& row : alternatives_) {
            listRows_.remove(*row);
            leavingAlternatives_.release(std::move(row));
        }
        alternatives_.clear();
        for (std::size_t at = 0; at < wanted.size(); ++at) {
            const int index = static_cast<int>(at);
            auto row = std::make_unique<AlternativeRow>(
                wanted[at], [this, index] { help_->take(index); }, [this, index] { help_->setHighlight(index); });
            listRows_.append(*row);
            alternatives_.push_back(std::move(row));
        }
    } else {
        for (std::size_t at = 0; at < wanted.size(); ++at) alternatives_[at]->show(wanted[at]);
    }
    list_.set_visible(plan_.alternatives.has_value());
}

void RewriteTrayContent::showRows() {
    if (sameCommands(rows_, plan_.rows)) {
        for (std::size_t at = 0; at < rows_.size(); ++at) rows_[at]->show(plan_.rows[at]);
    } else {
        // A leaving row may be the one whose click is being handled.
        for (auto& row : rows_) {
            rowsBox_.remove(*row);
            leavingRows_.release(std::move(row));
        }
        rows_.clear();
        for (const auto& wanted : plan_.rows) {
            const RewriteTrayPlan::Action action = wanted.action;
            auto row = std::make_unique<RewriteRow>(wanted, [this, action] { perform(action); }, nullptr);
            rowsBox_.append(*row);
            rows_.push_back(std::move(row));
        }
    }
    rowsBox_.set_visible(!rows_.empty());
}

void RewriteTrayContent::showNotesRow() {
    if (!plan_.notesRow) {
        if (notesRow_) {
            column_.remove(*notesRow_);
            leavingRows_.release(std::move(notesRow_));
        }
        return;
    }
    if (notesRow_) {
        notesRow_->show(*plan_.notesRow);
        return;
    }
    notesRow_ = std::make_unique<RewriteRow>(
        *plan_.notesRow, [this] { perform(RewriteTrayPlan::Action::showNotes); },
        [this] {
            if (notesRow_ && notesRow_->row().hoverHighlight) help_->setHighlight(*notesRow_->row().hoverHighlight);
        });
    // After the phase's rows, before the form.
    column_.insert_child_after(*notesRow_, rowsBox_);
}

void RewriteTrayContent::perform(RewriteTrayPlan::Action action) {
    using Action = RewriteTrayPlan::Action;
    // An owner's callback that is not set leaves its row without effect.
    switch (action) {
        case Action::openSettings:
            if (help_->openSettings) help_->openSettings();
            return;
        case Action::confirmDisclosure: help_->confirmDisclosure(); return;
        case Action::notNow:
            if (help_->onClose) help_->onClose();
            return;
        case Action::showNotes: help_->showNotes(); return;
        case Action::askAgain: help_->askAgain(); return;
        case Action::openAccounts:
            if (help_->openAccounts) help_->openAccounts();
            return;
        case Action::sendLatestFive: help_->sendLatestFive(); return;
    }
}

}  // namespace velmo
