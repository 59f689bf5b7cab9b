#include "app/settings/notifications_section.hpp"

#include <gtk/gtk.h>

#include <array>

#include "app/design/control_button.hpp"
#include "app/design/focus_stop.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_fonts.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/accounts/application_activity.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {

namespace {

struct StackTitle {
    Stack stack;
    const char* title;
};
constexpr std::array<StackTitle, 3> kStacks{{{Stack::mustSee, "Must see"}, {Stack::fyi, "FYI"}, {Stack::low, "Low priority"}}};

void spawnOnMain(const std::shared_ptr<SettingsModel>& settings,
                 std::function<asio::awaitable<void>(std::shared_ptr<SettingsModel>)> operation) {
    // The view neither waits for the change nor stops it: the model shows its outcome.
    Task::spawn(settings->mainExecutor(), [weak = std::weak_ptr<SettingsModel>(settings),
                                           operation = std::move(operation)]() -> asio::awaitable<void> {
        if (const auto held = weak.lock()) co_await operation(held);
    });
}

}  // namespace

SpaceStacksRow::SpaceStacksRow(SpaceSummary space, std::shared_ptr<SettingsModel> settings)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8), space_(std::move(space)), settings_(std::move(settings)) {
    set_size_request(-1, 36);
    set_valign(Gtk::Align::CENTER);
    auto* icon = Gtk::make_managed<SymbolView>(space_.icon, 20, false);
    icon->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    gtk_accessible_update_state(GTK_ACCESSIBLE(icon->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    auto* name = Gtk::make_managed<Gtk::Label>(space_.name);
    name->set_xalign(0);
    name->set_single_line_mode(true);
    name->set_ellipsize(Pango::EllipsizeMode::END);
    applyTextStyle(*name, TextStyle::rowSubject);
    name->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    labelLine_.set_valign(Gtk::Align::CENTER);
    labelLine_.append(*icon);
    labelLine_.append(*name);
    spacer_.set_hexpand(true);
    spacer_.set_size_request(12, -1);

    chipLine_.set_valign(Gtk::Align::CENTER);
    for (const StackTitle& each : kStacks) {
        Chip chip{each.stack, std::make_unique<Gtk::Label>(each.title), nullptr, nullptr};
        chip.button = std::make_unique<StyledButton>(ChipButtonStyle{}, *chip.title, StyledButton::Kind::toggle);
        const std::string spaceID = space_.id;
        const Stack stack = each.stack;
        // The stop takes the keys and the button the click; both flip the chip as it was drawn.
        const auto toggle = [this, stack, spaceID] {
            const bool notifies = settings_->notifies(stack, spaceID);
            spawnOnMain(settings_, [notifies, stack, spaceID](std::shared_ptr<SettingsModel> held) {
                return held->setSpaceNotifies(!notifies, stack, spaceID);
            });
        };
        chip.button->signalClicked().connect(toggle);
        chip.stop = std::make_unique<FocusStop>(8, false, toggle);
        // The stop is the toggle a screen reader meets (see StyledButton's toggle).
        chip.stop->setAccessibleRole(GTK_ACCESSIBLE_ROLE_CHECKBOX);
        chip.stop->setChild(chip.button.get());
        const std::string spoken = std::string(each.title) + " in " + space_.name;
        gtk_accessible_update_property(GTK_ACCESSIBLE(chip.stop->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str(),
                                       -1);
        chipLine_.append(*chip.stop);
        chips_.push_back(std::move(chip));
    }
    arrange(false);
    signal_map().connect([this] { arrange(settingsIsNarrow(*this)); });
    refresh();
}

SpaceStacksRow::~SpaceStacksRow() {
    while (Gtk::Widget* child = get_first_child()) remove(*child);
}

void SpaceStacksRow::settingsNarrowChanged(bool isNarrow) { arrange(isNarrow); }

void SpaceStacksRow::arrange(bool isNarrow) {
    if (isNarrow == isNarrow_ && get_first_child()) return;
    isNarrow_ = isNarrow;
    if (spacer_.get_parent()) labelLine_.remove(spacer_);
    if (chipLine_.get_parent() == &labelLine_) labelLine_.remove(chipLine_);
    while (Gtk::Widget* child = get_first_child()) remove(*child);
    append(labelLine_);
    if (isNarrow) {
        // The chips go under the label, with room above and below the pair.
        append(chipLine_);
        set_margin_top(8);
        set_margin_bottom(8);
    } else {
        labelLine_.append(spacer_);
        labelLine_.append(chipLine_);
        set_margin_top(0);
        set_margin_bottom(0);
    }
}

void SpaceStacksRow::refresh() {
    for (Chip& chip : chips_) {
        const bool on = settings_->notifies(chip.stack, space_.id);
        chip.button->setStyle(ChipButtonStyle{on});
        chip.button->setToggled(on);
        // A toggle never switched says nothing of its state: a quiet chip says it is not checked.
        chip.stop->setChecked(on);
    }
}

NotificationsSection::NotificationsSection(std::shared_ptr<SettingsModel> settings,
                                           std::shared_ptr<ApplicationActivity> activity, bool opensDesktopSettings)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16), settings_(std::move(settings)), opensDesktopSettings_(opensDesktopSettings) {
    subscriptions_.push_back(settings_->notifications().subscribe([this] { follow(); }));
    subscriptions_.push_back(settings_->notificationAccess().subscribe([this] { follow(); }));
    subscriptions_.push_back(settings_->spaces().subscribe([this] { follow(); }));
    if (activity) {
        subscriptions_.push_back(activity->observe([this](bool active) {
            if (active) refreshNow();
        }));
    }
    follow();
    // The view's own first read, which ends with it.
    firstRefresh_ = Task::spawn(settings_->mainExecutor(),
                                [weak = std::weak_ptr<SettingsModel>(settings_)]() -> asio::awaitable<void> {
                                    if (const auto held = weak.lock()) co_await held->refreshNotifications();
                                });
}

NotificationsSection::~NotificationsSection() {
    subscriptions_.clear();
    if (firstRefresh_) firstRefresh_->cancel();
}

void NotificationsSection::refreshNow() {
    spawnOnMain(settings_, [](std::shared_ptr<SettingsModel> held) { return held->refreshNotifications(); });
}

SwitchRow* NotificationsSection::switchRow(const std::string& title) {
    if (title == "Notifications") return mainSwitch_.get();
    for (Switch& each : switches_) {
        if (each.title == title) return each.row.get();
    }
    return nullptr;
}

void NotificationsSection::follow() {
    const auto& shown = settings_->notifications().get();
    Shape shape{shown.has_value(), settings_->notificationsDenied(), settings_->spaces().get()};
    if (shape_ != shape) {
        // A new set of rows; otherwise the rows stay, and the keyboard focus with them.
        shape_ = std::move(shape);
        rebuild();
        return;
    }
    if (!shown) return;
    if (mainSwitch_) mainSwitch_->setOn(settings_->notificationsAreOn());
    for (Switch& each : switches_) each.row->setOn(each.read(*shown));
    for (const auto& row : spaceRows_) row->refresh();
}

void NotificationsSection::addSwitch(Gtk::Box& into, const std::string& title, const std::string& detail,
                                     std::function<bool(const NotificationSettings&)> read,
                                     std::function<void(NotificationSettings&, bool)> write) {
    auto row = std::make_unique<SwitchRow>(title, detail, read(*settings_->notifications().get()), std::nullopt,
                                           [this, write = std::move(write)](bool value) {
                                               spawnOnMain(settings_, [write, value](std::shared_ptr<SettingsModel> held) {
                                                   return held->updateNotifications(
                                                       [write, value](NotificationSettings& next) { write(next, value); });
                                               });
                                           });
    into.append(*row);
    switches_.push_back({title, std::move(row), std::move(read)});
}

void NotificationsSection::rebuild() {
    while (Gtk::Widget* child = get_first_child()) remove(*child);
    unavailable_.reset();
    spaceRows_.clear();
    stacks_.reset();
    switches_.clear();
    mainSwitch_.reset();
    denied_.reset();
    openSettings_.reset();
    noControl_.reset();
    modules_.clear();

    const std::optional<NotificationSettings>& shown = settings_->notifications().get();
    if (!shown) {
        unavailable_ = std::make_unique<EmptyLine>("Notifications aren’t available right now.");
        append(*unavailable_);
        return;
    }

    auto first = std::make_unique<SettingsModule>();
    Gtk::Box& top = first->content();
    if (settings_->notificationsDenied()) {
        // Without the desktop's settings program there is nowhere to send the user: the line says
        // where to look and offers no button.
        Gtk::Widget* control = nullptr;
        if (opensDesktopSettings_) {
            openSettings_ = std::make_unique<ControlButton>(
                ControlButtonRole::outline,
                [this] {
                    spawnOnMain(settings_, [](std::shared_ptr<SettingsModel> held) {
                        return held->openNotificationSettings();
                    });
                },
                "Open notification settings");
            control = openSettings_.get();
        } else {
            noControl_ = std::make_unique<Gtk::Box>();
            control = noControl_.get();
        }
        denied_ = std::make_unique<OptionRow>(
            "Notifications are off for Velmo",
            "Turn them on in the desktop's notification settings. The choices below apply from then on.", true,
            *control);
        top.append(*denied_);
    } else {
        mainSwitch_ = std::make_unique<SwitchRow>(
            "Notifications", "For new, unread mail in Must see.", settings_->notificationsAreOn(), std::nullopt,
            [this](bool enabled) {
                spawnOnMain(settings_, [enabled](std::shared_ptr<SettingsModel> held) {
                    return held->setNotificationsEnabled(enabled);
                });
            });
        top.append(*mainSwitch_);
    }
    addSwitch(top, "Show content",
              "Sender, subject and one line of the mail. Off, a notification says New mail and its space.",
              [](const NotificationSettings& now) { return now.showsContent; },
              [](NotificationSettings& next, bool on) { next.showsContent = on; });
    addSwitch(top, "Sound", "The desktop's notification sound.",
              [](const NotificationSettings& now) { return now.playsSound; },
              [](NotificationSettings& next, bool on) { next.playsSound = on; });
    addSwitch(top, "Unread count",
              "The number of unread threads in Must see, on the launcher icon where the desktop shows one.",
              [](const NotificationSettings& now) { return now.badge == NotificationSettings::Badge::unreadMustSee; },
              [](NotificationSettings& next, bool on) {
                  next.badge = on ? NotificationSettings::Badge::unreadMustSee : NotificationSettings::Badge::none;
              });
    append(*first);
    modules_.push_back(std::move(first));

    auto sent = std::make_unique<SettingsModule>("Mail you sent");
    addSwitch(sent->content(), "Mail that couldn’t be sent", "When a mail did not go out and waits for you, with Retry.",
              [](const NotificationSettings& now) { return now.notifiesSendFailure; },
              [](NotificationSettings& next, bool on) { next.notifiesSendFailure = on; });
    addSwitch(sent->content(), "No reply", "When you asked to be reminded and nobody has answered by then.",
              [](const NotificationSettings& now) { return now.notifiesFollowUp; },
              [](NotificationSettings& next, bool on) { next.notifiesFollowUp = on; });
    addSwitch(sent->content(), "Scheduled mail",
              "When a scheduled mail was sent, and when it went out late because Velmo was not open.",
              [](const NotificationSettings& now) { return now.notifiesScheduledSend; },
              [](NotificationSettings& next, bool on) { next.notifiesScheduledSend = on; });
    append(*sent);
    modules_.push_back(std::move(sent));

    auto todos = std::make_unique<SettingsModule>("To-dos");
    addSwitch(todos->content(), "To-dos with a time",
              "One reminder at the time you gave a to-do, with Done. With content off it says To-do and the time.",
              [](const NotificationSettings& now) { return now.notifiesTodos; },
              [](NotificationSettings& next, bool on) { next.notifiesTodos = on; });
    append(*todos);
    modules_.push_back(std::move(todos));

    const std::vector<SpaceSummary>& spaces = settings_->spaces().get();
    if (spaces.empty()) return;
    stacks_ = std::make_unique<SettingsModule>("Stacks that notify in each space");
    for (const SpaceSummary& space : spaces) {
        auto row = std::make_unique<SpaceStacksRow>(space, settings_);
        stacks_->content().append(*row);
        spaceRows_.push_back(std::move(row));
    }
    append(*stacks_);
}

}  // namespace velmo
