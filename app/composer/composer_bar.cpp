/*
 * Lays out the composer's bottom bar: attach and the writing tools at the start, remind me, send
 * later and send at the end. The model's state is turned into a ComposerBarLook, and refresh()
 * copies that look onto the widgets whenever one of the subscribed values changes. The writing
 * tools exist once per layout, all built up front; ComposerBarTools measures every row and shows
 * one, chosen by the width it is given. Rows and layouts share their index, so both must keep the
 * same order.
 */
#include "app/composer/composer_bar.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

#include "app/composer/composer_anchor_marks.hpp"
#include "app/composer/send_button.hpp"
#include "app/design/inline_hint.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/command_action_name.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr double kIconSize = 20;
constexpr double kIconSide = 28;
constexpr double kTextButtonSize = 13;

using BarLayout = ComposerBarLayout;

// Built anew from the look on each refresh, because isActive is part of the style.
IconButtonStyle iconStyle(const ComposerBarLook::IconControl& control) {
    return IconButtonStyle{.symbol = control.icon, .size = kIconSize, .side = kIconSide, .isActive = control.isActive,
                           .isAvailable = true};
}

std::unique_ptr<StyledButton> iconButton(const ComposerBarLook::IconControl& control) {
    auto button = std::make_unique<StyledButton>(iconStyle(control), control.label);
    composerControlSpeech(*button, control.label, control.accessibilityHint);
    return button;
}

// The hint source takes the control as its child, so it is the source, not the control, that goes
// into a box.
std::unique_ptr<InlineHintSource> hintFor(Gtk::Widget& control, const ComposerBarLook::Hint& hint) {
    return std::make_unique<InlineHintSource>(control, hint.label, hint.edge, false, hint.isEnabled);
}

std::unique_ptr<Gtk::Label> buttonText(const std::string& text) {
    auto label = std::make_unique<Gtk::Label>(text);
    applyTextStyleSized(*label, TextStyle::body, kTextButtonSize);
    label->set_single_line_mode(true);
    label->set_valign(Gtk::Align::CENTER);
    return label;
}

// A child's natural size along `orientation`.
int barChildNatural(const Gtk::Widget& child, Gtk::Orientation orientation, int forSize = -1) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    child.measure(orientation, forSize, minimum, natural, ignored, ignored);
    return natural;
}

}  // namespace

// The label and description are set on the inner GTK button, the element that takes the focus and
// the click. Refreshing calls this again, so a missing hint resets the description; otherwise an
// earlier one would still be spoken.
void composerControlSpeech(StyledButton& control, const std::string& label, const std::optional<std::string>& hint) {
    auto* spoken = GTK_ACCESSIBLE(control.button().gobj());
    gtk_accessible_update_property(spoken, GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
    if (hint) {
        gtk_accessible_update_property(spoken, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, hint->c_str(), -1);
    } else {
        gtk_accessible_reset_property(spoken, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION);
    }
}

// The row boxes are parented straight to this widget, with no container to look after them, so the
// destructor has to unparent each one before the boxes are destroyed.
ComposerBarTools::ComposerBarTools() : Glib::ObjectBase("VelmoComposerBarTools") {
    for (auto& row : rows_) {
        row.box.set_valign(Gtk::Align::CENTER);
        row.box.set_parent(*this);
    }
}

ComposerBarTools::~ComposerBarTools() {
    for (auto& row : rows_) row.box.unparent();
}

// Neither dimension depends on the other, which is why measure_vfunc() ignores the size it is
// offered.
Gtk::SizeRequestMode ComposerBarTools::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void ComposerBarTools::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                     int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    if (orientation == Gtk::Orientation::VERTICAL) {
        minimum = natural = 0;
        // The tallest row decides the height, shown or not, so changing to another layout does not
        // change the height of the bar.
        for (const auto& row : rows_) natural = std::max(natural, barChildNatural(row.box, orientation));
        minimum = natural;
        return;
    }
    // The narrowest layout is the last resort, the widest what the bar would like.
    natural = barChildNatural(rows_.front().box, orientation);
    minimum = barChildNatural(rows_.back().box, orientation);
}

// Picks the row for the given width, and does so at each allocation, so resizing the window can
// change the layout without a refresh.
void ComposerBarTools::size_allocate_vfunc(int width, int height, int) {
    std::array<int, ComposerBarLook::layouts.size()> widths{};
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        // Every row is measured, including those not shown now, since one of them may be the next
        // to fit.
        widths[index] = barChildNatural(rows_[index].box, Gtk::Orientation::HORIZONTAL);
    }
    shown_ = ComposerBarLook::firstFitting(widths, width);
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        Gtk::Box& box = rows_[index].box;
        const bool shown = index == shown_;
        // Child visibility is the parent's own switch for children it does not place.
        // collectComposerAnchors() skips widgets that have it off, so of the rewrite buttons
        // marked in all rows only the one in the shown row can anchor a tray.
        box.set_child_visible(shown);
        gtk_accessible_update_state(GTK_ACCESSIBLE(box.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, !shown, -1);
        if (!shown) continue;
        // Capping the row at the given height keeps the offset below from going negative. In a
        // height of 40, a row 28 high starts at (40 - 28) / 2 = 6.
        const int rowHeight = std::min(height, barChildNatural(box, Gtk::Orientation::VERTICAL, widths[index]));
        // A row narrower than the space keeps its natural width; a wider one is held to the space
        // there is.
        box.size_allocate(Gtk::Allocation(0, (height - rowHeight) / 2, std::min(width, widths[index]), rowHeight), -1);
    }
}

// The parameters are moved from in the initializer list, so the look is computed from the members
// model_ and strokes_, which must be initialized before look_.
ComposerBar::ComposerBar(std::shared_ptr<ComposerModel> model, std::function<void()> attachFiles,
                         MakeDictateButton makeDictateButton, ComposerBarLook::StrokeOf strokes)
    : Glib::ObjectBase("VelmoComposerBar"),
      Gtk::Box(Gtk::Orientation::HORIZONTAL, 8),
      model_(std::move(model)),
      attachFiles_(std::move(attachFiles)),
      strokes_(std::move(strokes)),
      look_(ComposerBarLook::of(*model_, strokes_)) {
    attach_ = iconButton(look_.attach);
    attach_->signalClicked().connect([this] {
        if (attachFiles_) attachFiles_();
    });
    attachHint_ = hintFor(*attach_, look_.attach.hint);
    writing_.append(*attachHint_);
    // The factory is passed to each row because a widget has one parent: every row needs a
    // dictation button of its own.
    for (std::size_t index = 0; index < ComposerBarLook::layouts.size(); ++index) buildRow(index, makeDictateButton);
    writing_.append(tools_);
    writing_.set_valign(Gtk::Align::CENTER);

    // Takes up the spare width and so pushes the later group and the send button to the far end.
    spacer_.set_hexpand(true);

    remindMe_ = iconButton(look_.remindMe);
    composerAnchor(*remindMe_, ComposerAnchor::remindMe());
    // The button names an action instead of connecting a handler, so a click activates the same
    // action as other users of that name.
    remindMe_->button().set_action_name(commandActionName(ShortcutAction::remindMe));
    remindMeHint_ = hintFor(*remindMe_, look_.remindMe.hint);
    sendLater_ = iconButton(look_.sendLater);
    composerAnchor(*sendLater_, ComposerAnchor::sendLater());
    sendLater_->button().set_action_name(commandActionName(ShortcutAction::sendLater));
    sendLaterHint_ = hintFor(*sendLater_, look_.sendLater.hint);
    later_.append(*remindMeHint_);
    later_.append(*sendLaterHint_);
    later_.set_valign(Gtk::Align::CENTER);

    send_ = SendButton::forComposer(model_);
    send_->setTitle(look_.sendTitle);
    send_->set_valign(Gtk::Align::CENTER);
    composerAnchor(*send_, ComposerAnchor::send());

    append(writing_);
    append(spacer_);
    append(later_);
    append(*send_);

    // All five values lead to the same full refresh, so no handler has to know which controls its
    // value affects.
    const auto follow = [this] { refresh(); };
    subscriptions_.push_back(model_->session.subscribe(follow));
    subscriptions_.push_back(model_->sendState.subscribe(follow));
    subscriptions_.push_back(model_->tray.subscribe(follow));
    subscriptions_.push_back(model_->writingHelp.subscribe(follow));
    subscriptions_.push_back(model_->dictation.subscribe(follow));
    // Building the widgets does not apply everything: group visibility, whether rewrite and
    // dictation are offered, and the spoken save label are first set here.
    refresh();
}

ComposerBar::~ComposerBar() {
    // Subscriptions end first, so no change in the model can call refresh() on a bar that is half
    // taken apart. The children are members or owned by members, so each is removed from its box
    // before it is destroyed.
    subscriptions_.clear();
    remove(*send_);
    remove(later_);
    remove(spacer_);
    remove(writing_);
    later_.remove(*sendLaterHint_);
    later_.remove(*remindMeHint_);
    writing_.remove(tools_);
    writing_.remove(*attachHint_);
    // Each hint source holds its control as its child; it lets go before the control goes.
    attachHint_.reset();
    remindMeHint_.reset();
    sendLaterHint_.reset();
    for (auto& row : tools_.rows()) {
        for (auto* hint : {&row.saveHint, &row.rewriteHint, &row.discardHint}) {
            // A layout without a save button has no save hint, so the pointer may be null.
            if (*hint) row.box.remove(**hint);
            hint->reset();
        }
        if (row.dictate) row.box.remove(*row.dictate);
    }
}

// Fills the row for one layout in the order save, rewrite, dictate, discard. It is called once per
// index from the constructor; what changes later is updated in place by refresh(), so the set of
// controls in a row is fixed here.
void ComposerBar::buildRow(std::size_t index, const MakeDictateButton& makeDictateButton) {
    const BarLayout& layout = ComposerBarLook::layouts[index];
    auto& row = tools_.rows()[index];
    // With no save form, row.save stays null, and refresh() tests for that before it touches the
    // text or the hint.
    if (layout.save != BarLayout::Save::none) {
        row.saveLabel = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        row.saveText = buttonText(look_.saveLabel(layout));
        row.saveLabel->append(*row.saveText);
        if (ComposerBarLook::showsSaveKey(layout)) {
            row.saveKey = std::make_unique<KeyHint>(look_.saveKey, KeyHint::Style::chip);
            row.saveKey->set_valign(Gtk::Align::CENTER);
            row.saveLabel->append(*row.saveKey);
        }
        // The row owns the label box as well as the button, and keeps saveText so that refresh()
        // can replace the words without rebuilding the button.
        row.save = std::make_unique<StyledButton>(ContentButtonStyle{true}, *row.saveLabel);
        row.save->signalClicked().connect([this] { withoutAnimation([this] { model_->saveDraftAndClose(); }); });
        row.saveHint = hintFor(*row.save, look_.saveHint(layout));
        row.box.append(*row.saveHint);
    }
    if (layout.rewrite == BarLayout::Rewrite::icon) {
        row.rewrite = iconButton(look_.rewriteIcon);
        row.rewriteHint = hintFor(*row.rewrite, look_.rewriteIcon.hint);
    } else {
        row.rewriteLabel = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
        row.rewriteText = buttonText(std::string(ComposerWording::rewrite));
        row.rewriteLabel->append(*row.rewriteText);
        if (look_.showsRewriteKey(layout)) {
            // Dereferences the optional key, so showsRewriteKey() may be true only while the look
            // has one.
            row.rewriteKey = std::make_unique<KeyHint>(*look_.rewriteKey, KeyHint::Style::chip);
            row.rewriteKey->set_valign(Gtk::Align::CENTER);
            row.rewriteLabel->append(*row.rewriteKey);
        }
        row.rewrite = std::make_unique<StyledButton>(ContentButtonStyle{true}, *row.rewriteLabel);
        // This button's content is a box rather than a plain title, so its spoken name is given
        // explicitly.
        composerControlSpeech(*row.rewrite, std::string(ComposerWording::rewrite), look_.rewriteAccessibilityHint);
        row.rewriteHint = hintFor(*row.rewrite, look_.rewriteHint(layout));
    }
    // Each row marks its own rewrite button with the same anchor; which one counts depends on the
    // row shown.
    composerAnchor(*row.rewrite, ComposerAnchor::rewrite());
    row.rewrite->button().set_action_name(commandActionName(ShortcutAction::rewrite));
    row.box.append(*row.rewriteHint);
    if (makeDictateButton) {
        // Both an empty factory and a null result are allowed and leave the row without dictation.
        row.dictate = makeDictateButton();
        if (row.dictate) row.box.append(*row.dictate);
    }
    if (layout.discard == BarLayout::Discard::icon) {
        row.discard = iconButton(look_.discardIcon);
        row.discardHint = hintFor(*row.discard, look_.discardIcon.hint);
    } else {
        row.discard = std::make_unique<StyledButton>(QuietTextButtonStyle{}, std::string(ComposerWording::discard));
        // The spoken label is the fuller wording, while the button itself shows the short word.
        composerControlSpeech(*row.discard, std::string(ComposerWording::discardDraft), std::nullopt);
        // The text form shows its word; it has no hover hint.
        row.discardHint = std::make_unique<InlineHintSource>(*row.discard, InlineHintLabel{}, InlineHintEdge::aboveLeading,
                                                             false, false);
    }
    row.discard->signalClicked().connect([this] { withoutAnimation([this] { model_->discardDraft(); }); });
    row.box.append(*row.discardHint);
}

// Recomputes the look and copies it to the existing widgets. Nothing is created or removed, so
// calling it again with an unchanged model leaves the same state.
void ComposerBar::refresh() {
    look_ = ComposerBarLook::of(*model_, strokes_);
    // Outside editing both groups disappear and the send button stays, with the title the look
    // gives it.
    writing_.set_visible(look_.isEditing);
    later_.set_visible(look_.isEditing);
    send_->setTitle(look_.sendTitle);

    attachHint_->setEnabled(look_.attach.hint.isEnabled);
    remindMe_->setStyle(iconStyle(look_.remindMe));
    remindMeHint_->setEnabled(look_.remindMe.hint.isEnabled);
    sendLater_->setStyle(iconStyle(look_.sendLater));
    sendLaterHint_->setEnabled(look_.sendLater.hint.isEnabled);

    for (std::size_t index = 0; index < ComposerBarLook::layouts.size(); ++index) {
        const BarLayout& layout = ComposerBarLook::layouts[index];
        auto& row = tools_.rows()[index];
        if (row.save) {
            row.saveText->set_text(look_.saveLabel(layout));
            // The long label is spoken in every layout, including those whose button shows a
            // shorter text.
            composerControlSpeech(*row.save, look_.saveLabelLong, look_.saveSpoken);
            row.saveHint->setLabel(look_.saveHint(layout).label);
            row.saveHint->setEnabled(look_.saveHint(layout).isEnabled);
        }
        // Hides the source that holds the button, not the button alone, so the row's box leaves no
        // space for it.
        row.rewriteHint->set_visible(look_.canRewrite);
        if (layout.rewrite == BarLayout::Rewrite::icon) {
            row.rewrite->setStyle(iconStyle(look_.rewriteIcon));
            row.rewriteHint->setEnabled(look_.rewriteIcon.hint.isEnabled);
        } else {
            row.rewriteHint->setEnabled(look_.rewriteHint(layout).isEnabled);
        }
        if (row.dictate) row.dictate->set_visible(look_.canDictate);
        // The text form is left out, so its hint stays disabled as it was built.
        if (layout.discard == BarLayout::Discard::icon) row.discardHint->setEnabled(look_.discardIcon.hint.isEnabled);
    }
    // New texts and hidden controls change the rows' widths, so the tools are measured again and
    // the next allocation may choose another layout.
    tools_.queue_resize();
}

}  // namespace velmo
