#include "app/notifications/notification_prompt_card.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/notice_card.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "core/notifications/in_memory_notification_storage.hpp"
#include "core/notifications/local_only_thread_actions.hpp"
#include "core/notifications/notification_engine.hpp"
#include "core/notifications/scripted_notification_presenter.hpp"
#include "core/notifications/store_notification_reading.hpp"
#include "core/notifications/thread_space_resolver.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/notifications/mail_notifications.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Notifications over an empty mailbox whose desktop has not been asked yet, the offer made, with
// the card over them. The engine works on the shared workers and posts back to `main`; the rig stops its loops
// and waits for their ends before `main` goes.
struct PromptCardRig {
    explicit PromptCardRig(bool opensSettings = true,
                           NotificationAuthorization desktop = NotificationAuthorization::undetermined()) {
        presenter->setAuthorization(desktop);
        auto engine = std::make_shared<NotificationEngine>(
            AsyncRuntime::shared().workers(),
            NotificationEngine::Collaborators{.mail = std::make_shared<StoreNotificationReading>(store),
                                              .presenter = presenter,
                                              .storage = storage,
                                              .actions = std::make_shared<LocalOnlyThreadActions>(store),
                                              .spaces = std::make_shared<ThreadSpaceResolver>()});
        MailNotifications::Parts parts{.main = main.executor(), .engine = std::move(engine), .presenter = presenter,
                                       .storage = storage, .store = store};
        if (opensSettings) {
            parts.openDesktopSettings = [this] {
                ++settingsOpened;
                return true;
            };
        }
        notifications = std::make_shared<MailNotifications>(std::move(parts));
        card = std::make_unique<NotificationPromptCard>(notifications);
        notifications->start();
    }
    ~PromptCardRig() {
        card.reset();
        main.run(notifications->stop());
        notifications.reset();
        main.runUntilNoWork();
    }

    [[nodiscard]] bool waitFor(const NotificationPrompt& wanted) {
        return main.runUntil([&] { return card->shown() == wanted; }, 10s);
    }
    static void click(StyledButton* button) { g_signal_emit_by_name(button->button().gobj(), "clicked"); }

    ManualMainExecutor main;
    Store store = Store::inMemory();
    std::shared_ptr<ScriptedNotificationPresenter> presenter = std::make_shared<ScriptedNotificationPresenter>();
    std::shared_ptr<InMemoryNotificationStorage> storage = std::make_shared<InMemoryNotificationStorage>(
        NotificationSettings{},
        NotificationState{.permission = {.answer = NotificationPermission::Answer::offered}});
    std::shared_ptr<MailNotifications> notifications;
    std::unique_ptr<NotificationPromptCard> card;
    int settingsOpened = 0;
};

std::vector<std::string> labelsUnder(Gtk::Widget& widget) {
    std::vector<std::string> found;
    if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) found.push_back(label->get_text());
    for (Gtk::Widget* child = widget.get_first_child(); child != nullptr; child = child->get_next_sibling()) {
        for (std::string& text : labelsUnder(*child)) found.push_back(std::move(text));
    }
    return found;
}

struct NotificationPromptCardTest : ::testing::Test {
    GtkStarted gtk;
};

TEST_F(NotificationPromptCardTest, WithoutAPromptNothingShowsOrTakesRoom) {
    PromptCardRig rig(true, NotificationAuthorization::authorized(true));
    // The engine's first pass has read the desktop's verdict.
    ASSERT_TRUE(rig.main.runUntil([&] { return !rig.presenter->calls().empty(); }, 10s));
    rig.main.runUntilIdle();
    EXPECT_FALSE(rig.card->get_visible());
    EXPECT_EQ(rig.card->card(), nullptr);
}

TEST_F(NotificationPromptCardTest, TurnOnHidesTheCardAtOnceAndAsksTheDesktop) {
    PromptCardRig rig;
    ASSERT_TRUE(rig.waitFor(NotificationPrompt::explain()));
    ASSERT_NE(rig.card->card(), nullptr);
    EXPECT_TRUE(rig.card->get_visible());
    const auto texts = labelsUnder(*rig.card->card());
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(NotificationPromptCard::kExplainTitle)), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(NotificationPromptCard::kExplainDetail)), texts.end());

    PromptCardRig::click(rig.card->card()->primaryButton());
    EXPECT_EQ(rig.card->shown(), NotificationPrompt::none()) << "gone before the desktop answers";
    EXPECT_EQ(rig.notifications->prompt.get(), NotificationPrompt::none());
    const auto asked = [&] {
        for (const auto& call : rig.presenter->calls()) {
            if (std::holds_alternative<ScriptedNotificationPresenter::AuthorizationRequested>(call)) return true;
        }
        return false;
    };
    EXPECT_TRUE(rig.main.runUntil(asked, 10s));
}

TEST_F(NotificationPromptCardTest, NotNowKeepsTheCardUntilTheNextPromptAndCloseHidesTheDecline) {
    PromptCardRig rig(false);
    ASSERT_TRUE(rig.waitFor(NotificationPrompt::explain()));
    PromptCardRig::click(rig.card->card()->secondaryButton());
    EXPECT_EQ(rig.card->shown(), NotificationPrompt::explain()) << "the card waits for the engine";
    ASSERT_TRUE(rig.waitFor(NotificationPrompt::declined(false)));
    // Declined in the application: where to turn them on, and only Close.
    const auto texts = labelsUnder(*rig.card->card());
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(MailNotifications::kDeclinedInAppAnnouncement)),
              texts.end());
    EXPECT_EQ(rig.card->card()->primaryButton(), nullptr);
    // The engine's pass gives the prompt first and stores that it gave it afterwards, on its own
    // thread: what Close must leave alone is the state once that has landed.
    ASSERT_TRUE(rig.main.runUntil([&] { return rig.storage->loadState().permission.saidWhereToTurnOn; }, 10s));
    const NotificationState stored = rig.storage->loadState();

    PromptCardRig::click(rig.card->card()->secondaryButton());
    EXPECT_EQ(rig.card->shown(), NotificationPrompt::none());
    EXPECT_EQ(rig.storage->loadState(), stored) << "the engine is not told";
    EXPECT_TRUE(rig.main.runUntil([&] { return !rig.card->get_visible(); }, 10s));
}

TEST_F(NotificationPromptCardTest, ADeclineByTheDesktopOffersItsSettingsOnlyWhereThereAreSome) {
    for (const bool opens : {true, false}) {
        PromptCardRig rig(opens);
        rig.notifications->prompt.set(NotificationPrompt::declined(true));
        ASSERT_NE(rig.card->card(), nullptr);
        const auto texts = labelsUnder(*rig.card->card());
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(MailNotifications::kDeclinedBySystemAnnouncement)),
                  texts.end());
        if (!opens) {
            EXPECT_EQ(rig.card->card()->primaryButton(), nullptr);
            continue;
        }
        ASSERT_NE(rig.card->card()->primaryButton(), nullptr);
        PromptCardRig::click(rig.card->card()->primaryButton());
        EXPECT_EQ(rig.settingsOpened, 1);
        EXPECT_EQ(rig.card->shown(), NotificationPrompt::none());
    }
}

TEST_F(NotificationPromptCardTest, WithReducedMotionTheCardOnlyFades) {
    PromptCardRig rig;
    EXPECT_EQ(NotificationPromptCard(rig.notifications, true).transition(), Motion::riseTransition(true));
    EXPECT_EQ(rig.card->transition(), Motion::riseTransition(Motion::isReduced(false)));
}

TEST(NotificationPromptCardAccessibility, TheCardAndItsButtonsAreNamed) {
    expectInAccessibleProcess([] {
        bool held = false;
        {
            PromptCardRig rig;
            held = rig.waitFor(NotificationPrompt::explain()) && rig.card->card() != nullptr;
            if (held) {
                NoticeCard& card = *rig.card->card();
                held = gtk_test_accessible_check_property(GTK_ACCESSIBLE(card.textBlock().gobj()),
                                                          GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                          std::string(NotificationPromptCard::kExplainTitle).c_str()) ==
                       nullptr;
                for (auto [button, name] : {std::pair{card.primaryButton(), NotificationPromptCard::kTurnOn},
                                            std::pair{card.secondaryButton(), NotificationPromptCard::kNotNow}}) {
                    auto* node = GTK_ACCESSIBLE(button->button().gobj());
                    held = held && gtk_test_accessible_has_role(node, GTK_ACCESSIBLE_ROLE_BUTTON);
                    held = held && gtk_test_accessible_check_property(node, GTK_ACCESSIBLE_PROPERTY_LABEL,
                                                                      std::string(name).c_str()) == nullptr;
                }
            }
        }
        return held;
    });
}

}  // namespace
}  // namespace velmo
