#include "app/shell/onboarding_wiring.hpp"

#include <utility>

#include "app/design/desktop_motion.hpp"
#include "app/design/token_colors.hpp"
#include "app/onboarding/intro_sound_player.hpp"
#include "app/onboarding/onboarding_cards.hpp"
#include "app/onboarding/structure_content.hpp"
#include "app/onboarding/tour_coach.hpp"
#include "app/shell/gtk_sound_service.hpp"
#include "app/window/gmail_labels_card_view.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/diagnostics_file.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/session/app_session.hpp"

namespace velmo {
namespace {

// The film's sound player, made when a film first asks for its sound and kept for the window's
// life, so that replays reuse it.
OnboardingHost::Sound filmSound(asio::any_io_executor main) {
    auto player = std::make_shared<std::shared_ptr<IntroSoundPlayer>>();
    const auto made = [player, main]() -> IntroSoundPlayer* {
        if (!*player) {
            const auto folder = diagnosticsFolder();
            if (!folder) return nullptr;
            *player = std::make_shared<IntroSoundPlayer>(*folder, std::make_shared<GtkSoundService>(), main,
                                                         AsyncRuntime::shared().blocking());
        }
        return player->get();
    };
    return {
        .load =
            [made](const IntroSoundCues& cues, std::function<void(bool)> loaded) {
                if (IntroSoundPlayer* sound = made()) sound->load(cues, std::move(loaded));
                else loaded(false);  // no private folder to render into: the film runs silent
            },
        .start = [player](bool muted) { return *player ? (*player)->start(muted) : std::nullopt; },
        .fade =
            [player](double target, bool stopping) {
                if (*player) (*player)->fade(target, stopping);
            },
        .isRunning = [player] { return *player && (*player)->isRunning(); },
    };
}

}  // namespace

OnboardingHost::Services onboardingHostServices(const std::shared_ptr<AppSession>& session, asio::any_io_executor main) {
    std::weak_ptr<AppSession> weak = session;
    OnboardingHost::Services services{
        .onboarding = session->onboarding(),
        .labels = session->gmailLabels(),
        .options = session->options().onboarding,
        .reducesMotion = session->options().reducesMotion,
        .isOffscreen = session->options().isOffscreen,
    };
    services.requestLabels = [weak] {
        if (const auto held = weak.lock()) held->refreshLabelAccounts();
    };
    services.closePalette = [weak] {
        const auto held = weak.lock();
        if (const auto palette = held ? held->palette.get() : nullptr) palette->close();
    };
    services.closeTray = [weak] {
        const auto held = weak.lock();
        if (const auto model = held ? held->model.get() : nullptr) model->trays.closeTray();
    };
    services.threadCount = [weak]() -> std::size_t {
        const auto held = weak.lock();
        const auto model = held ? held->model.get() : nullptr;
        return model ? static_cast<std::size_t>(model->layout->threadCount()) : 0;
    };
    services.escapeState = [weak] {
        TourEscapeState state;
        const auto held = weak.lock();
        if (!held) return state;
        if (const auto& model = held->model.get()) {
            state.trayOpen = model->trays.tray->has_value();
            state.threadOpen = model->openThread->has_value();
            state.triageRows = model->triageModel.triageRows().size();
        }
        if (const auto& palette = held->palette.get()) state.paletteOpen = palette->isOpen.get();
        return state;
    };
    // The cards of the card phase, the structure card's content among them.
    // The progress line moves on from the fraction the card before showed.
    auto shownProgress = std::make_shared<std::optional<double>>();
    services.makeCard = [weak, shownProgress, reduces = session->options().reducesMotion](
                            OnboardingStep step) -> Gtk::Widget* {
        const auto held = weak.lock();
        if (!held || !held->onboarding()) return nullptr;
        const auto& accounts = held->accounts();
        OnboardingCardView::Options options{
            .reduceMotion = reduces || desktopReducesMotion(),
            .signInIsOff = accounts && accounts->signInIsOff(),
            .makeStructure = [](const std::shared_ptr<OnboardingModel>& onboarding, bool isWide,
                                bool reduceMotion) -> Gtk::Widget* {
                return new StructureContent(onboarding, {.isWide = isWide, .reduceMotion = reduceMotion});
            },
            .progressBefore = *shownProgress,
        };
        const auto progress = step.cardProgress();
        *shownProgress = progress ? std::optional(progress->fraction()) : std::nullopt;
        return new OnboardingCardView(held->onboarding(), step, std::move(options));
    };
    services.makeLabelsCard = [labels = session->gmailLabels()](bool isInFirstRun,
                                                                std::function<void()> onBack) -> Gtk::Widget* {
        if (!labels) return nullptr;
        return new GmailLabelsCardView(labels, isInFirstRun, std::move(onBack));
    };
    // The tour's coach follows the session's models, which the session may replace under it.
    services.makeTourCoach = [weak](Size, bool reduceMotion) -> Gtk::Widget* {
        const auto held = weak.lock();
        if (!held || !held->onboarding()) return nullptr;
        TourCoach::Services coach{
            .onboarding = held->onboarding(),
            .models = [weak]() -> TourCoachModels {
                const auto session = weak.lock();
                if (!session) return {};
                return {.inbox = session->model.get(), .composer = session->composer.get(), .palette = session->palette.get()};
            },
            .observeModels = [weak](std::function<void()> changed) {
                std::vector<Subscription> watches;
                if (const auto session = weak.lock()) {
                    watches.push_back(session->model.subscribe(changed));
                    watches.push_back(session->composer.subscribe(changed));
                    watches.push_back(session->palette.subscribe(changed));
                }
                return watches;
            },
            .reduceMotion = reduceMotion,
        };
        return new TourCoach(std::move(coach));
    };
    services.sound = filmSound(std::move(main));
    services.desktopReducesMotion = [] { return desktopReducesMotion(); };
    services.desktopIncreasesContrast = [] { return currentAppearance().increasedContrast; };
    return services;
}

}  // namespace velmo
