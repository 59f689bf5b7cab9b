/*
 * Shows four switches for the mail list, each reading its first state from the settings model and
 * writing a flip back to it. A change to the device settings, whether it came from here or
 * elsewhere, runs refresh(), which sets the four switches from the model again, so the model and
 * not the switch has the last word.
 */
#include "app/settings/view_section.hpp"

#include <utility>

#include "app/design/switch_control.hpp"
#include "app/settings/settings_blocks.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/feedback/feedback.hpp"

namespace velmo {

ViewSection::ViewSection(std::shared_ptr<SettingsModel> settings)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16), settings_(std::move(settings)) {
    module_ = std::make_unique<SettingsModule>();
    // The callbacks capture this, which holds because the section owns the rows that keep them.
    compact_ = std::make_unique<SwitchRow>(
        "Compact rows", "One line for each thread instead of two.",
        settings_->rowDensity() == Layout::RowDensity::compact, std::nullopt, [this](bool on) {
            settings_->setRowDensity(on ? Layout::RowDensity::compact : Layout::RowDensity::twoLine);
        });
    beside_ = std::make_unique<SwitchRow>("Show the list beside an open thread",
                                          "Turn this off to read in the full window.",
                                          settings_->showsListBesideThread(), std::nullopt,
                                          [this](bool on) { settings_->setShowsListBesideThread(on); });
    swipes_ = std::make_unique<SwitchRow>("Swipe on rows",
                                          "Swipe a thread with two fingers: right to archive, left to snooze.",
                                          settings_->swipesOnRows(), std::nullopt,
                                          [this](bool on) { settings_->setSwipesOnRows(on); });
    sounds_ = std::make_unique<SwitchRow>(
        "Sounds", "Soft sounds when you archive, send and snooze. They follow this computer\u2019s sound volume.",
        settings_->playsSounds(), std::nullopt, [this](bool on) {
            // The order matters: prepared first, the feedback would still read the old value.
            settings_->setPlaysSounds(on);
            // The feedback reads the stored switch itself: after turning off it prepares nothing.
            Feedback::shared()->prepare();
        });
    // No haptics row: this computer has no haptic service, so the switch would change nothing.
    // The setting stays stored for a computer that has one.
    for (SwitchRow* row : rows()) module_->content().append(*row);
    append(*module_);
    // Subscribed after the four rows exist, because refresh() uses them without a null check.
    subscriptions_.push_back(settings_->device().subscribe([this] { refresh(); }));
}

// Defined here because the header only declares SettingsModule and SwitchRow, and a unique_ptr
// needs the full type to delete its object.
ViewSection::~ViewSection() = default;

// This order is also the order on screen, since the constructor appends the rows from this list.
// The section keeps ownership.
std::vector<SwitchRow*> ViewSection::rows() const { return {compact_.get(), beside_.get(), swipes_.get(), sounds_.get()}; }

void ViewSection::refresh() {
    compact_->setOn(settings_->rowDensity() == Layout::RowDensity::compact);
    beside_->setOn(settings_->showsListBesideThread());
    swipes_->setOn(settings_->swipesOnRows());
    sounds_->setOn(settings_->playsSounds());
}

}  // namespace velmo
