#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/session/window_state.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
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
        generations.clear();
        main.runUntilNoWork();
    }

    ManualMainExecutor main;
    std::shared_ptr<InMemorySettingsStorage> settings =
        std::make_shared<InMemorySettingsStorage>(savedLayout(TaskSidebar::compact, {300, 500}));
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    WindowState state;
    std::vector<Generation> generations;
};

TEST_F(WindowTaskTest, LoadsTheSavedLayoutOnceAndStoresEveryCommit) {
    generations.push_back(makeGeneration());
    runWindowTask(links(0, generations[0]), state);
    EXPECT_EQ(state.sidebarPreference(), TaskSidebar::compact);
    EXPECT_EQ(state.columns(), (WindowLayout::ColumnWidths{300, 500}));

    state.setSidebarPreference(std::nullopt);
    state.setColumns({184, std::nullopt});
    state.commit();
    EXPECT_EQ(settings->loadDevice(), savedLayout(std::nullopt, {184, std::nullopt}));

    // A rebuild keeps the layout in use, whatever the settings hold by then.
    settings->saveDevice(savedLayout(TaskSidebar::full, {360, 420}));
    generations.push_back(makeGeneration());
    runWindowTask(links(1, generations[1]), state);
    EXPECT_EQ(state.sidebarPreference(), std::nullopt);
    EXPECT_EQ(state.columns(), (WindowLayout::ColumnWidths{184, std::nullopt}));

    // And its commits still reach the settings, keeping the settings' other fields.
    DeviceSettings other = settings->loadDevice();
    other.showsListBesideThread = false;
    settings->saveDevice(other);
    state.commit();
    DeviceSettings expected = savedLayout(std::nullopt, {184, std::nullopt});
    expected.showsListBesideThread = false;
    EXPECT_EQ(settings->loadDevice(), expected);
}

TEST_F(WindowTaskTest, EachRunWiresAndStartsItsOwnModelOnce) {
    generations.push_back(makeGeneration());
    runWindowTask(links(0, generations[0]), state);
    main.runUntilIdle();
    generations.push_back(makeGeneration());
    runWindowTask(links(1, generations[1]), state);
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

TEST_F(WindowTaskTest, AFailedSaveKeepsTheLayoutInUse) {
    generations.push_back(makeGeneration());
    runWindowTask(links(0, generations[0]), state);
    settings->setFailsToSave(true);
    state.setColumns({200, std::nullopt});
    state.commit();
    EXPECT_EQ(state.columns(), (WindowLayout::ColumnWidths{200, std::nullopt}));
    EXPECT_EQ(settings->loadDevice(), savedLayout(TaskSidebar::compact, {300, 500}));
}

}  // namespace
}  // namespace velmo
