#include "app/window/list_focus.hpp"

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/listview.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <memory>

#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/threadlist/thread_list_column.hpp"
#include "app/threadlist/thread_table_view.hpp"
#include "app/window/main_window.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/window/keyboard_monitor.hpp"

namespace velmo {
namespace {

ThreadSummary focusThread(int number) {
    ThreadSummary thread;
    thread.id = {"a", "t" + std::to_string(number)};
    thread.subject = "Invoice " + std::to_string(number);
    return thread;
}

// The main window over an inbox whose search found two threads, the keyboard in the search field.
class ListFocusTest : public testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = source,
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        view->show({0, model,
                    SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()}),
                    nullptr});
        window.set_decorated(false);
        window.set_default_size(1280, 800);
        window.set_child(*view);
        ASSERT_TRUE(presentForInput(window, *view));
        model->start();
        main.runUntilIdle();
        model->search.openSearch("invoice");
        main.runUntilIdle();
        ASSERT_FALSE(source->lists.empty());
        const auto& request = source->lists.back();
        request.continuation.yield(ThreadListSnapshot{
            request.query,
            {{ThreadSection::ID::results(), "Results", ThreadSlice({focusThread(1), focusThread(2)})}},
            ListPhase::ready(false),
            SearchSummary{}});
        ASSERT_TRUE(settles([&] { return model->layout->threadCount() == 2 && list().get_focusable(); }));
    }
    void TearDown() override {
        if (other) view->hosts()->remove_overlay(*other);
        window.unset_child();
        window.destroy();
        view.reset();
        model.reset();
        main.runUntilNoWork();
    }
    bool settles(const std::function<bool()>& reached) {
        return iterateMainLoopUntil([&] {
            main.runUntilIdle();
            return reached();
        });
    }
    Gtk::ListView& list() { return view->listColumn()->table().list(); }
    [[nodiscard]] bool listHasFocus() {
        auto* focus = window.get_focus();
        return focus && (focus == &list() || focus->is_ancestor(list()));
    }
    bool pressReturn() {
        KeyEvent event;
        event.key = KeyEvent::Key::return_;
        event.hasTextFocus = true;
        return view->keyboardMonitor().handle(event);
    }
    // Runs the main loop long enough for the idle attempt to have run.
    void drain() {
        for (int turn = 0; turn < 20; ++turn) g_main_context_iteration(nullptr, false);
        main.runUntilIdle();
    }

    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<ScriptedInboxSource> source = std::make_shared<ScriptedInboxSource>();
    std::shared_ptr<InboxModel> model;
    Gtk::Window window;
    std::unique_ptr<MainWindow> view = std::make_unique<MainWindow>();
    std::unique_ptr<Gtk::Entry> other;
};

TEST_F(ListFocusTest, ReturnInTheSearchFieldHandsTheKeyboardToTheTable) {
    ASSERT_TRUE(pressReturn());
    EXPECT_FALSE(model->search.session.get()->keyboardInField);
    EXPECT_TRUE(listHasFocus());
    drain();
    EXPECT_TRUE(listHasFocus());
}

TEST_F(ListFocusTest, AnUnreachableTableLeavesNothingFocused) {
    other = std::make_unique<Gtk::Entry>();
    view->hosts()->add_overlay(*other);
    ASSERT_TRUE(settles([&] { return other->get_mapped(); }));
    other->grab_focus();
    view->setSettingsOpen(true);
    ASSERT_TRUE(settles([&] { return !list().get_focusable(); }));
    // The search field lost the keyboard to that entry; the session puts it back in the field.
    model->search.keyboardEnteredSearchField();
    ASSERT_TRUE(pressReturn());
    EXPECT_EQ(window.get_focus(), nullptr);
    drain();
    EXPECT_EQ(window.get_focus(), nullptr);
}

TEST_F(ListFocusTest, AFocusAnotherViewTookMeanwhileIsKept) {
    other = std::make_unique<Gtk::Entry>();
    view->hosts()->add_overlay(*other);
    ASSERT_TRUE(settles([&] { return other->get_mapped(); }));
    ASSERT_TRUE(pressReturn());
    ASSERT_TRUE(listHasFocus());
    other->grab_focus();  // before the idle attempt runs
    drain();
    auto* focus = window.get_focus();
    EXPECT_TRUE(focus && (focus == other.get() || focus->is_ancestor(*other)));
}

}  // namespace
}  // namespace velmo
