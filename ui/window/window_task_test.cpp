#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/log/signpost_recorder.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/palette/palette_recents.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/session/window_state.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/window/announcer.hpp"
#include "ui/window/window_task.hpp"

namespace velmo {
namespace {

using TaskSidebar = WindowLayout::Sidebar;

DeviceSettings savedLayout(std::optional<TaskSidebar> sidebar, WindowLayout::ColumnWidths columns) {
    DeviceSettings device;
    device.sidebar = sidebar;
    device.columns = columns;
    return device;
}

class WindowTaskTest : public ::testing::Test {
protected:
    struct Generation {
        std::shared_ptr<ScriptedInboxSource> source = std::make_shared<ScriptedInboxSource>();
        std::shared_ptr<InboxModel> model;
    };

    Generation makeGeneration() {
        Generation made;
        made.model = InboxModel::make({
            .source = made.source,
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        return made;
    }
    WindowTaskLinks links(int generation, const Generation& made) {
        return {generation, made.model, settings, nullptr, Announcer::routine(announcer)};
    }
    void TearDown() override {
        links_.clear();
        generations.clear();
        main.runUntilNoWork();
    }

    ManualMainExecutor main;
    std::shared_ptr<InMemorySettingsStorage> storage =
        std::make_shared<InMemorySettingsStorage>(savedLayout(TaskSidebar::compact, {300, 500}));
    std::shared_ptr<SettingsModel> settings = SettingsModel::make({.storage = storage, .main = main.executor()});
    std::vector<Subscription> links_;
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    WindowState state;
    std::vector<Generation> generations;
};

TEST_F(WindowTaskTest, LoadsTheSavedLayoutOnceAndStoresEveryCommit) {
    generations.push_back(makeGeneration());
    links_ = runWindowTask(links(0, generations[0]), state);
    EXPECT_EQ(state.sidebarPreference(), TaskSidebar::compact);
    EXPECT_EQ(state.columns(), (WindowLayout::ColumnWidths{300, 500}));

    state.setSidebarPreference(std::nullopt);
    state.setColumns({184, std::nullopt});
    state.commit();
    EXPECT_EQ(storage->loadDevice(), savedLayout(std::nullopt, {184, std::nullopt}));
    EXPECT_EQ(settings->device().get(), storage->loadDevice());

    // A rebuild keeps the layout in use, whatever the settings hold by then.
    settings->setWindowLayout(TaskSidebar::full, {360, 420});
    generations.push_back(makeGeneration());
    links_ = runWindowTask(links(1, generations[1]), state);
    EXPECT_EQ(state.sidebarPreference(), std::nullopt);
    EXPECT_EQ(state.columns(), (WindowLayout::ColumnWidths{184, std::nullopt}));

    // And its commits still reach the settings, keeping the fields the settings changed meanwhile.
    settings->setShowsListBesideThread(false);
    settings->allowRemoteImages("ann@example.com");
    state.commit();
    DeviceSettings expected = savedLayout(std::nullopt, {184, std::nullopt});
    expected.showsListBesideThread = false;
    expected.imageSenders = {"ann@example.com"};
    EXPECT_EQ(storage->loadDevice(), expected);
    EXPECT_EQ(settings->device().get(), expected);
}

TEST_F(WindowTaskTest, EachRunWiresAndStartsItsOwnModelOnce) {
    generations.push_back(makeGeneration());
    links_ = runWindowTask(links(0, generations[0]), state);
    main.runUntilIdle();
    generations.push_back(makeGeneration());
    links_ = runWindowTask(links(1, generations[1]), state);
    main.runUntilIdle();

    for (const Generation& made : generations) {
        EXPECT_TRUE(made.model->hasStarted.get());
        EXPECT_EQ(made.source->lists.size(), 1u);
        EXPECT_EQ(made.source->sidebars.size(), 1u);
        ASSERT_TRUE(made.model->announce);
        made.model->announce("Archived");
    }
    EXPECT_EQ(announcer->announced, (std::vector<std::string>{"Archived", "Archived"}));
}

TEST_F(WindowTaskTest, OnlyTheFirstGenerationOpensTheAskedForNewsButEveryRunWiresSearch) {
    int asked = 0;
    std::vector<bool> startedWhenWired;
    for (int generation = 0; generation < 2; ++generation) {
        generations.push_back(makeGeneration());
        WindowTaskLinks given = links(generation, generations.back());
        given.openWhatsNewIfAsked = [&] { ++asked; };
        given.wireSearch = [&, model = generations.back().model] {
            startedWhenWired.push_back(model->hasStarted.get());
        };
        links_ = runWindowTask(given, state);
        main.runUntilIdle();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(startedWhenWired, (std::vector<bool>{false, false})) << "wired before each model starts";
}

TEST_F(WindowTaskTest, AFailedSaveKeepsTheLayoutInUse) {
    generations.push_back(makeGeneration());
    links_ = runWindowTask(links(0, generations[0]), state);
    storage->setFailsToSave(true);
    state.setColumns({200, std::nullopt});
    state.commit();
    EXPECT_EQ(state.columns(), (WindowLayout::ColumnWidths{200, std::nullopt}));
    EXPECT_EQ(storage->loadDevice(), savedLayout(TaskSidebar::compact, {300, 500}));
    // The settings speak through the window's announcer.
    EXPECT_EQ(announcer->announced, std::vector<std::string>{"Couldn’t save that change. Try again."});
}

TEST_F(WindowTaskTest, TheSettingsFollowTheSidebarAndTheComposerAndFeedThePaneAndTheLabels) {
    generations.push_back(makeGeneration());
    const auto composer = ComposerModel::make({.calendar = *Calendar::gregorian("UTC"),
                                               .locale = *Locale::named("en_US"),
                                               .mainExecutor = main.executor()});
    WindowTaskLinks linked = links(0, generations[0]);
    linked.composer = composer;
    const std::shared_ptr<InboxModel> model = generations[0].model;
    settings->setDisplayName("Home", {.id = "a", .email = "ann@example.com"});
    settings->allowRemoteImages("Cy@Example.com");
    links_ = runWindowTask(linked, state);
    EXPECT_EQ(model->threadPane->allowedImageSenders.get(), RemoteImagePermissions({}, {"cy@example.com"}));
    EXPECT_FALSE(model->threadPane->loadsAllRemoteImages.get());

    const std::vector<AccountSummary> accounts{{.id = "a", .email = "ann@example.com"},
                                               {.id = "b", .email = "bob@example.com"}};
    model->sidebar.set(SidebarSnapshot{.spaces = {{.id = "s1", .name = "Clients"}}, .accounts = accounts});
    EXPECT_EQ(settings->accounts().get(), accounts);
    EXPECT_EQ(settings->spaces()->size(), 1u);
    EXPECT_EQ(model->accountNames.get(), (InboxModel::Names{{"a", "Home"}}));
    settings->setDisplayName("Work", accounts[1]);
    EXPECT_EQ(model->accountNames.get(), (InboxModel::Names{{"a", "Home"}, {"b", "Work"}}));

    composer->senders.set({{.accountID = "a", .email = "ann@example.com"}, {.accountID = "a", .email = "ann@work.example"}});
    EXPECT_EQ(settings->aliases().get(), (std::map<std::string, std::vector<std::string>>{{"a", {"ann@work.example"}}}));

    settings->setLoadsRemoteImages(true);
    settings->disallowRemoteImages("cy@example.com");
    EXPECT_TRUE(model->threadPane->loadsAllRemoteImages.get());
    EXPECT_EQ(model->threadPane->allowedImageSenders.get(), RemoteImagePermissions());

    // A generation's links end with it: the next model alone follows the settings.
    generations.push_back(makeGeneration());
    links_ = runWindowTask(links(1, generations[1]), state);
    settings->allowRemoteImages("dee@example.com");
    EXPECT_EQ(model->threadPane->allowedImageSenders.get(), RemoteImagePermissions());
    EXPECT_EQ(generations[1].model->threadPane->allowedImageSenders.get(),
              RemoteImagePermissions({}, {"dee@example.com"}));
}

TEST_F(WindowTaskTest, ThePaletteAndTheQuickSwitchSpeakAndThePalettesChangesEndItsJumps) {
    generations.push_back(makeGeneration());
    const auto& model = generations[0].model;
    const auto recents = std::make_shared<PaletteRecents>(nullptr, "recent", 16);
    const auto palette = std::make_shared<CommandPaletteModel>(CommandPaletteModel::Options{
        .inbox = model, .registry = std::make_shared<CommandRegistry>(), .recents = recents});
    const auto quickSwitch = AccountQuickSwitch::make({.inbox = model, .recents = recents, .mainExecutor = main.executor()});
    double now = 10;
    SignpostRecorder recorder;
    Signposter poster{"velmo", "Budgets", recorder};
    JumpTimer jumps{[&now] { return now; }, poster};
    WindowTaskLinks linked = links(0, generations[0]);
    linked.palette = palette;
    linked.quickSwitch = quickSwitch;
    linked.jumps = &jumps;
    links_ = runWindowTask(linked, state);

    palette->announce("palette");
    quickSwitch->announce("switch");
    EXPECT_EQ(announcer->announced, (std::vector<std::string>{"palette", "switch"}));

    jumps.begin(JumpTimer::Kind::paletteQuery);
    palette->open();
    palette->query.set("fyi");
    now += 0.004;
    jumps.idle();
    EXPECT_EQ(jumps.openKind(), std::nullopt) << "the rebuild's change ended the jump";
    ASSERT_TRUE(jumps.reportLine(JumpTimer::Kind::paletteQuery));
    // Without an open jump a change is no sample.
    palette->move(1);
    EXPECT_EQ(jumps.reportLine(JumpTimer::Kind::paletteMove), std::nullopt);
}

}  // namespace
}  // namespace velmo
