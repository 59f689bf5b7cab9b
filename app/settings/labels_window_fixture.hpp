#pragma once
// A window over the settings model and one account's Gmail labels from a scripted source, on a
// manual main executor: what the labels list, its trays and the labels card are tested in.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>

#include "app/gtk/main_loop_fixture.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/accounts/scripted_account_manager.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/labels/scripted_gmail_labels_fixture.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {

struct LabelsWindowFixture : ::testing::Test {
    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<ScriptedAccountManager> manager = std::make_shared<ScriptedAccountManager>();
    std::shared_ptr<SettingsModel> settings = [this] {
        auto made = SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
        made->connect(manager, nullptr, nullptr);
        return made;
    }();
    std::shared_ptr<ScriptedGmailLabels> source = std::make_shared<ScriptedGmailLabels>();
    std::shared_ptr<GmailLabelsModel> labels = GmailLabelsModel::make(
        source, nullptr, [](GmailLabelsModel::Date) -> asio::awaitable<void> { co_return; }, main.executor());
    Gtk::Window window;

    // The labels' work ends before the window's widgets go, and the loop runs out what is left.
    ~LabelsWindowFixture() override {
        labels->stop();
        window.unset_child();
        window.destroy();
        main.runUntilNoWork();
    }
};

}  // namespace velmo
