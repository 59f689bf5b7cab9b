#include "app/settings/settings_trays.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/trays/tray_host_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/accounts/scripted_account_manager.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"

namespace velmo {
namespace {

using AccountTray = SettingsModel::Tray;

// The settings window's trays over the fixture's window: three controls mark themselves for the
// account trays "right", "left" and "low", a button under them counts clicks, and each tray draws
// the one account's tray.
class SettingsTrayHostTest : public TrayHostFixture {
protected:
    void SetUp() override {
        settings->connect(manager, nullptr, nullptr);
        settings->accounts().set({{.id = "1", .email = "ann@example.com"}});
        settingsTrayAnchor(addBox(960, 40, 40, 28), AccountTray::removeAccount("right"));
        settingsTrayAnchor(addBox(0, 40, 40, 28), AccountTray::removeAccount("left"));
        settingsTrayAnchor(addBox(400, 750, 40, 28), AccountTray::removeAccount("low"));
        addButton(100, 300, 100, 40);
        install(makeSettingsTrayHost(settings, [this](const std::shared_ptr<SettingsModel>& model,
                                                      const AccountTray& tray) -> std::unique_ptr<Gtk::Widget> {
            ++built;
            if (tray.id == "none") return nullptr;
            return std::make_unique<RemoveAccountTray>(model->accounts().get().front(), model);
        }));
        ASSERT_NO_FATAL_FAILURE(present());
    }
    void TearDown() override {
        TrayHostFixture::TearDown();
        main.runUntilNoWork();
    }
    Gdk::Rectangle open(const std::string& id) {
        settings->toggleTray(AccountTray::removeAccount(id));
        EXPECT_TRUE(iterateMainLoopUntil([&] { return host->trayArea().has_value(); }));
        return host->trayArea().value_or(Gdk::Rectangle());
    }

    ManualMainExecutor main;
    std::shared_ptr<ScriptedAccountManager> manager = std::make_shared<ScriptedAccountManager>();
    std::shared_ptr<SettingsModel> settings =
        SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
    int built = 0;
};

TEST_F(SettingsTrayHostTest, KeepsTheTrayEightInsideTheWindowAndAboveALowAnchor) {
    const Gdk::Rectangle byRight = open("right");
    EXPECT_EQ(byRight.get_x() + byRight.get_width(), host->get_width() - 8);
    EXPECT_EQ(byRight.get_y(), 40 + 28 + 8);
    const Gdk::Rectangle byLeft = open("left");
    EXPECT_EQ(byLeft.get_x(), 8);
    const Gdk::Rectangle byLow = open("low");
    EXPECT_EQ(byLow.get_y() + byLow.get_height(), 750 - 8);
    EXPECT_EQ(byLow.get_x() + byLow.get_width(), 400 + 40);
}

TEST_F(SettingsTrayHostTest, WithoutAnAnchorNothingIsDrawnOrCaught) {
    settings->toggleTray(AccountTray::removeAccount("unmarked"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return built > 0; }));
    drain();
    EXPECT_FALSE(host->catchesPointer());
    EXPECT_FALSE(host->trayArea().has_value());
    EXPECT_FALSE(host->get_can_target());
    // The tray stays open in the model until closed, and clicks reach the content.
    ASSERT_TRUE(clickAt(150, 320));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return contentClicks == 1; }));
    EXPECT_EQ(settings->tray().get(), AccountTray::removeAccount("unmarked"));
}

TEST_F(SettingsTrayHostTest, AMarkedTrayWithNothingToShowStillCatchesTheNextClick) {
    settingsTrayAnchor(addBox(600, 300, 40, 28), AccountTray::removeAccount("none"));
    settings->toggleTray(AccountTray::removeAccount("none"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host->catchesPointer(); }));
    EXPECT_EQ(host->trayView(), nullptr);
    EXPECT_TRUE(host->get_can_target());
    // The press beside it closes the tray and never reaches the button under it.
    ASSERT_TRUE(clickAt(150, 320));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !settings->tray().get(); }));
    drain();
    EXPECT_EQ(contentClicks, 0);
}

TEST_F(SettingsTrayHostTest, AnAccountsTrayIsMadeAgainWhenTheAccountsChange) {
    open("right");
    EXPECT_EQ(built, 1);
    settings->accounts().set({{.id = "1", .email = "bea@example.com"}});
    ASSERT_TRUE(iterateMainLoopUntil([&] { return host->isShowingTray(); }));
    EXPECT_EQ(built, 2);
}

}  // namespace
}  // namespace velmo
