#pragma once
// Test fixture: an inbox model with a list of threads and a thread-action service that records
// what it is asked, and a window of its own to show the bars in.
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/gtk/main_loop_fixture.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"

namespace velmo {

class TriageBarFixture : public ListRebuildFixture {
protected:
    void SetUp() override {
        ListRebuildFixture::SetUp();
        model->triageModel.actions = actions;
        std::vector<ThreadSummary> threads;
        for (int i = 0; i < 5; ++i) {
            threads.push_back(thread("t" + std::to_string(i), now - std::chrono::hours(1) - std::chrono::minutes(i)));
        }
        threads[3].isUnread = true;
        show({section(StackKind::mustSee, std::move(threads))});
    }
    void TearDown() override {
        window.unset_child();
        window.destroy();
        actions->finishAll();
        main.runUntilIdle();
        ListRebuildFixture::TearDown();
    }

    // The first of them is the selected row, the others extend it.
    void select(const std::vector<std::string>& ids) {
        RowSet rows;
        for (const auto& id : ids) rows.insert(rowOf(id));
        model->selectedRow.set(ids.empty() ? std::nullopt : std::optional<Row>(rowOf(ids.front())));
        model->triageModel.extendedRows.set(ids.size() > 1 ? rows : RowSet{});
    }
    void present(Gtk::Widget& widget, int width, int height = 200) {
        window.set_default_size(width, height);
        window.set_child(widget);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return widget.get_mapped() && widget.get_width() > 0; }));
    }

    GtkStarted started;
    Gtk::Window window;
    std::shared_ptr<ScriptedThreadActions> actions = std::make_shared<ScriptedThreadActions>();
};

}  // namespace velmo
