/*
 * Builds a centred column of word mark, optional greeting and a row of key hints, all of it in the
 * constructor. The box itself carries the one text that is spoken, and its direct children are
 * hidden from assistive technologies so that nothing is read twice. The widgets are owned by
 * members and only appended to their parents, which is why the destructor has to undo one of those
 * links.
 */
#include "app/reading/thread_empty_state.hpp"

#include <gtk/gtk.h>

#include "app/design/brand_views.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/capped_width.hpp"
#include "app/reading/detail/unheard.hpp"
#include "ui/commands/key_stroke.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr int kStackSpacing = 24;
constexpr int kEmptyHintSpacing = 16;
constexpr int kKeySpacing = 4;
constexpr int kGreetingPadding = 24;
constexpr int kLabelLeading = 4;

}  // namespace

// Without new mail this gives three hints with six keys in all (J, K, the return key, 1, 2, 3);
// with it a fourth hint adds C. The constructor builds the row straight from this list.
std::vector<ThreadEmptyState::Hint> ThreadEmptyState::hints(bool offersNewMail) {
    // The desktop's name for the return key, as every other key hint of the window shows it.
    const std::string open = KeyStroke{InboxKey::special(InboxKey::Special::return_)}.hint();
    std::vector<Hint> shown{
        {{"J", "K"}, "Move"},
        {{open}, "Open"},
        {{"1", "2", "3"}, "Stacks"},
    };
    if (offersNewMail) shown.push_back({{"C"}, "New mail"});
    return shown;
}

ThreadEmptyState::ThreadEmptyState(std::optional<std::string> greeting, bool offersNewMail)
    : Gtk::Box(Gtk::Orientation::VERTICAL, kStackSpacing),
      spoken_(greeting ? *greeting : std::string(kSpokenLabel)),
      hintRow_(Gtk::Orientation::HORIZONTAL, kEmptyHintSpacing) {
    set_halign(Gtk::Align::CENTER);
    set_valign(Gtk::Align::CENTER);
    // Set through GTK's C interface, where -1 ends the list of properties; without it the call
    // would read past its arguments.
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken_.c_str(), -1);

    wordmark_ = std::make_unique<WordmarkView>(Wordmark{kWordmarkHeight});
    wordmark_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::mocha));
    wordmark_->set_halign(Gtk::Align::CENTER);
    detail::hideFromAssistiveTechnologies(*wordmark_);
    append(*wordmark_);

    if (greeting) {
        greeting_ = std::make_unique<Gtk::Label>(*greeting);
        greeting_->set_wrap(true);
        greeting_->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        greeting_->set_justify(Gtk::Justification::CENTER);
        applyTextStyle(*greeting_, TextStyle::rowSubject);
        greeting_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
        detail::hideFromAssistiveTechnologies(*greeting_);
        greetingFrame_ = std::make_unique<CappedWidth>(kGreetingWidth, CappedWidth::Placement::centred);
        greetingFrame_->setChild(greeting_.get());
        greetingFrame_->set_margin_start(kGreetingPadding);
        greetingFrame_->set_margin_end(kGreetingPadding);
        detail::hideFromAssistiveTechnologies(*greetingFrame_);
        append(*greetingFrame_);
    }

    hintRow_.set_halign(Gtk::Align::CENTER);
    detail::hideFromAssistiveTechnologies(hintRow_);
    for (const Hint& hint : hints(offersNewMail)) {
        auto box = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, kKeySpacing);
        box->set_valign(Gtk::Align::CENTER);
        for (const std::string& key : hint.keys) {
            auto cap = std::make_unique<KeyHint>(key, KeyHint::Style::chip);
            cap->set_valign(Gtk::Align::CENTER);
            box->append(*cap);
            // The vectors keep the widgets alive, since appending takes only a reference. They
            // hold pointers, so growing them never moves a widget that already has a parent.
            keys_.push_back(std::move(cap));
        }
        auto label = std::make_unique<Gtk::Label>(hint.label);
        applyTextStyle(*label, TextStyle::metadata);
        label->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
        label->set_margin_start(kLabelLeading);
        label->set_valign(Gtk::Align::CENTER);
        box->append(*label);
        labels_.push_back(std::move(label));
        hintRow_.append(*box);
        hintBoxes_.push_back(std::move(box));
    }
    append(hintRow_);
}

// The frame is declared after the label and so is destroyed before it. Taking the child out first
// means the frame never goes while it still holds a label that a different member owns.
ThreadEmptyState::~ThreadEmptyState() {
    if (greetingFrame_) greetingFrame_->setChild(nullptr);
}

}  // namespace velmo
