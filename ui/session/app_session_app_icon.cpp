// The application's icon (the windows' icon here): the stored choice shown at start, at each
// change of it and at every local midnight, and the "appIcon" palette commands; and the
// screen-sharing answer the guard records.
#include <chrono>
#include <string>
#include <utility>

#include "platform/async/clock.hpp"
#include "platform/calendar/calendar.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/session/app_icon_commands.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/screen_share_guard.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

constexpr AppIconSetting kIcons[] = {
    AppIconSetting::light,         AppIconSetting::dark,       AppIconSetting::system, AppIconSetting::stampBrown,
    AppIconSetting::stampBurgundy, AppIconSetting::stampWhite, AppIconSetting::stampBlack, AppIconSetting::daily,
};

// Waits until the next local midnight, then shows the icon again; the session is held only while
// it applies. The zone is read anew each day, so a move to another zone counts from its midnight.
asio::awaitable<void> followDays(std::weak_ptr<AppSession> weak, Clock clock, Sleep sleep) {
    for (;;) {
        const WallTime now = clock();
        const Calendar calendar = Calendar::current();
        const auto midnight = calendar.dateByAdding(Calendar::Component::day, 1, calendar.startOfDay(now));
        // A day ICU cannot place is tried again in an hour; a wait is never empty, so a clock that
        // stands still cannot spin the loop.
        Duration wait = midnight ? Duration(*midnight - now) : Duration(std::chrono::hours(1));
        if (wait <= Duration::zero()) wait = std::chrono::seconds(1);
        co_await sleep(wait);
        const auto session = weak.lock();
        if (!session) co_return;
        session->applyAppIcon();
    }
}

}  // namespace

std::vector<PaletteCommand> appIconCommands(const std::shared_ptr<AppSession>& session) {
    std::vector<PaletteCommand> commands;
    const auto& settings = session ? session->settings() : nullptr;
    if (!settings) return commands;
    const AppIconSetting current = settings->appIcon();
    for (const AppIconSetting icon : kIcons) {
        commands.push_back(PaletteCommand{
            .id = "appIcon." + std::string(rawValue(icon)),
            .title = icon == AppIconSetting::daily ? std::string("App icon: A different one every day")
                                                   : "App icon: " + std::string(title(icon)),
            .keywords = {"dock", "logo", "look", "stamp", "envelope", "rotate"},
            .group = PaletteGroup::app,
            .isCurrent = icon == current,
            .run =
                [weak = std::weak_ptr<AppSession>(session), icon] {
                    const auto held = weak.lock();
                    if (!held || !held->settings()) return;
                    held->settings()->setAppIcon(icon);
                    held->applyAppIcon();
                },
        });
    }
    return commands;
}

void AppSession::applyAppIcon() {
    checkMainThread();
    const AppIconSetting chosen = settings_ ? settings_->appIcon() : AppIconSetting::system;
    shownAppIcon_ = chosen;
    const AppIconSetting today = resolved(chosen, environment_.clock(), Calendar::current());
    std::optional<std::string> name;
    if (const auto asset = assetName(today)) name = std::string(*asset);
    appliedAppIcon_ = name;
    if (environment_.applyAppIcon) environment_.applyAppIcon(std::move(name));
}

void AppSession::observeDayForAppIcon() {
    checkMainThread();
    if (dayTask_) return;
    Sleep sleep = environment_.daySleep ? environment_.daySleep : systemSleep();
    dayTask_ = Task::spawn(environment_.main, [weak = weak_from_this(), clock = environment_.clock, sleep] {
        return followDays(weak, clock, sleep);
    });
}

void AppSession::wireAppIcon() {
    settingsAppIcon_ = settings_->device().subscribe([this] {
        if (shownAppIcon_ != settings_->appIcon()) applyAppIcon();
    });
    applyAppIcon();
    commandRegistry_->registerProvider("appIcon", [weak = weak_from_this()](const CommandContext&) {
        return appIconCommands(weak.lock());
    });
}

void AppSession::makeScreenShareGuard() {
    screenShareGuard_ = std::make_shared<ScreenShareGuard>(settings_->hidesFromScreenSharing(),
                                                           options_.hidesFromScreenSharing);
    settingsScreenShare_ = settings_->device().subscribe([this] {
        screenShareGuard_->setHides(settings_->hidesFromScreenSharing());
    });
}

}  // namespace velmo
