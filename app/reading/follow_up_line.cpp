/*
 * Shows one thread's reminder as a sentence with two buttons and keeps it in step with the
 * composer. The wording comes from FollowUpLineRule: each change of the composer's reminders runs
 * refresh, which asks the rule for the content and either fills the labels or hides the line. The
 * buttons change nothing here themselves; they pass the click to the rule, and the line changes
 * once the composer's reminders do.
 */
#include "app/reading/follow_up_line.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "app/composer/composer_anchor_marks.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo {
namespace {

constexpr int kFollowUpSpacing = 8;

// An empty spoken text falls back to the visible title: "Remind again" is read as it stands, while
// "Done" can be read as "Done with this reminder".
void nameFollowUpButton(StyledButton& button, std::string_view title, std::string_view spoken) {
    const std::string label(spoken.empty() ? title : spoken);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button.button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   label.c_str(), -1);
}

// GTK takes this role from the widget class, so it is set while the class is initialised, which is
// why the constructor registers a type name of its own.
void followUpGroupClassInit(void* klass, void*) {
    gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), GTK_ACCESSIBLE_ROLE_GROUP);
}

}  // namespace

FollowUpLine::FollowUpLine(std::optional<ThreadID> thread, std::shared_ptr<ComposerModel> composer)
    : Glib::ObjectBase("VelmoFollowUpLine"),
      Glib::ExtraClassInit(followUpGroupClassInit),
      Gtk::Box(Gtk::Orientation::HORIZONTAL, kFollowUpSpacing),
      thread_(std::move(thread)),
      composer_(std::move(composer)),
      changeTitle_(std::string(FollowUpLineRule::change)),
      removeTitle_(std::string(FollowUpLineRule::remove)),
      change_(std::make_unique<StyledButton>(QuietButtonStyle{}, changeTitle_)),
      remove_(std::make_unique<StyledButton>(QuietButtonStyle{}, removeTitle_)) {
    set_halign(Gtk::Align::START);
    // Digits keep their width, so the line does not jitter as its time is worded again.
    applyTextStyle(text_, TextStyle::metadata, true);
    text_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    text_.set_single_line_mode(true);
    text_.set_valign(Gtk::Align::CENTER);
    change_->set_valign(Gtk::Align::CENTER);
    remove_->set_valign(Gtk::Align::CENTER);
    append(text_);
    append(*change_);
    append(*remove_);
    // Change and Remind again open the thread's reminder tray beside themselves.
    composerAnchor(*change_, ComposerAnchor::threadReminder());
    change_->signalClicked().connect([this] {
        if (composer_ && thread_) FollowUpLineRule::openReminder(*composer_, *thread_);
    });
    remove_->signalClicked().connect([this] {
        if (composer_ && thread_) FollowUpLineRule::dropReminder(*composer_, *thread_);
    });
    if (composer_) subscriptions_.push_back(composer_->followUps.subscribe([this] { refresh(); }));
    refresh();
}

FollowUpLine::~FollowUpLine() {
    // Subscriptions end first, so no change can call refresh on a line that is being taken apart.
    // The buttons then leave the box before they are destroyed.
    subscriptions_.clear();
    remove(*change_);
    remove(*remove_);
    change_.reset();
    remove_.reset();
}

void FollowUpLine::refresh() {
    auto content = composer_ ? FollowUpLineRule::content(thread_, *composer_) : std::nullopt;
    // Comparing the content alone would not do: a new widget is visible and its content empty, so
    // without a reminder the first refresh would return here and leave an empty line showing.
    if (content == content_ && get_visible() == content.has_value()) return;
    content_ = std::move(content);
    set_visible(content_.has_value());
    if (!content_) return;
    text_.set_text(content_->text);
    // One group to assistive technologies, named by the sentence, holding the two buttons.
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, content_->text.c_str(), -1);
    changeTitle_.set_text(std::string(content_->changeTitle));
    removeTitle_.set_text(std::string(content_->removeTitle));
    nameFollowUpButton(*change_, content_->changeTitle, {});
    nameFollowUpButton(*remove_, content_->removeTitle, content_->removeAccessibilityLabel);
}

}  // namespace velmo
