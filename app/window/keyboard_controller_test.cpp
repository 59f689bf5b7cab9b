#include "app/window/keyboard_controller.hpp"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>

#include "app/gtk/keyboard_form.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/window/main_window.hpp"
#include "app/window/window_columns_view.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/window/keyboard_monitor.hpp"

namespace velmo {
namespace {

ThreadSection keyedSection(const std::vector<std::string>& ids) {
    std::vector<ThreadSummary> threads;
    for (const auto& id : ids) {
        ThreadSummary thread;
        thread.id = {"a", id};
        thread.subject = "About " + id;
        threads.push_back(std::move(thread));
    }
    return {ThreadSection::ID::stack(StackKind::mustSee), "", ThreadSlice(std::move(threads))};
}

// The main window over three threads, shown for real input, its first thread selected.
class KeyboardControllerTest : public testing::Test {
protected:
    void SetUp() override {
        model = InboxModel::make({
            .source = std::make_shared<ScriptedInboxSource>(),
            .calendar = *Calendar::gregorian("UTC"),
            .locale = *Locale::named("en_US"),
            .mainExecutor = main.executor(),
        });
        model->sections.set({keyedSection({"t1", "t2", "t3"})});
        model->phase.set(ListPhase::ready(false));
        model->rebuildLayout();
        model->selectRow(*rowOf("t1"), false);
        view->show({0, model,
                    SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()}),
                    nullptr});
        window.set_decorated(false);
        window.set_default_size(1280, 800);
        window.set_child(*view);
        ASSERT_TRUE(presentForInput(window, *view));
    }
    void TearDown() override {
        window.unset_child();
        window.destroy();
        view.reset();
        model.reset();
        main.runUntilNoWork();
    }
    [[nodiscard]] std::optional<ThreadListLayout::Row> rowOf(const std::string& id) const {
        for (ThreadListLayout::Row row = 0; row < model->layout->count(); ++row) {
            if (const auto shown = model->layout->thread(row); shown && shown->id.threadID == id) return row;
        }
        return std::nullopt;
    }
    bool selects(const std::string& id) {
        return iterateMainLoopUntil([&] { return model->selectedRow.get() == rowOf(id); });
    }

    GtkStarted started;
    ManualMainExecutor main;
    std::shared_ptr<InboxModel> model;
    Gtk::Window window;
    std::unique_ptr<MainWindow> view = std::make_unique<MainWindow>();
};

TEST_F(KeyboardControllerTest, TypedKeysReachTheMonitorBeforeAnyViewAndAFieldKeepsItsOwn) {
    ASSERT_TRUE(xdotool("key j"));
    EXPECT_TRUE(selects("t2"));

    Gtk::Entry field;
    view->hosts()->add_overlay(field);
    field.set_valign(Gtk::Align::START);
    field.set_halign(Gtk::Align::START);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return field.get_mapped(); }));
    field.grab_focus();
    ASSERT_TRUE(xdotool("key j"));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return field.get_text() == "j"; }));
    EXPECT_EQ(model->selectedRow.get(), rowOf("t2"));
    view->hosts()->remove_overlay(field);
}

// A Tab onto a form's button (the composer's Cc) leaves its letters there, never on the list.
TEST_F(KeyboardControllerTest, KeysOnAButtonOfAFormReachTheButtonAndNotTheList) {
    Gtk::Box form;
    Gtk::Button cc{"Cc"};
    form.append(cc);
    form.set_valign(Gtk::Align::START);
    form.set_halign(Gtk::Align::START);
    markKeyboardForm(form);
    int reached = 0;
    auto heard = Gtk::EventControllerKey::create();
    heard->signal_key_pressed().connect(
        [&reached](guint, guint, Gdk::ModifierType) {
            ++reached;
            return true;
        },
        false);
    form.add_controller(heard);
    view->hosts()->add_overlay(form);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return cc.get_mapped(); }));
    cc.grab_focus();
    ASSERT_TRUE(xdotool("key j Delete"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return reached == 2; }));
    EXPECT_EQ(model->selectedRow.get(), rowOf("t1"));
    // Off the form the same key moves the selection, by one row.
    window.unset_focus();
    ASSERT_TRUE(xdotool("key j"));
    EXPECT_TRUE(selects("t2"));
    view->hosts()->remove_overlay(form);
}

TEST_F(KeyboardControllerTest, TheJKeyOfACyrillicLayoutReadsAsJ) {
    GdkDisplay* display = window.get_display()->gobj();
    GdkKeymapKey* keys = nullptr;
    int count = 0;
    ASSERT_TRUE(gdk_display_map_keyval(display, GDK_KEY_j, &keys, &count));
    const guint keycode = keys[0].keycode;
    g_free(keys);

    const KeyEvent event = KeyboardController::keyEvent(display, GDK_KEY_Cyrillic_o, keycode, GdkModifierType(0));
    EXPECT_EQ(event.characters, "j");
    EXPECT_EQ(event.text, "о");
    EXPECT_TRUE(view->keyboardMonitor().handle(event));
    EXPECT_EQ(model->selectedRow.get(), rowOf("t2"));

    const KeyEvent arrow = KeyboardController::keyEvent(display, GDK_KEY_Down, 0, GDK_SHIFT_MASK);
    EXPECT_EQ(arrow.key, KeyEvent::Key::down);
    EXPECT_EQ(arrow.text, "");
    EXPECT_TRUE(arrow.modifiers.shift);
}

TEST_F(KeyboardControllerTest, AClickOutsideTheOpenTrayClosesItAndNoViewSeesIt) {
    model->trays.openTray(InboxModel::Tray{InboxTray::Snooze{}});
    model->trays.trayFrame = Rect{{0, 0}, {100, 100}};
    ASSERT_TRUE(pointAtCentre(*view) && xdotool("click 1"));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));
}


// Under an open tray the keys go where the keyboard is: Return in a field beside the tray (a reply
// focused through the accessibility bus) is that field's, and in a field of the tray's layer it is
// the tray's, which no view behind it hears.
TEST_F(KeyboardControllerTest, UnderAnOpenTrayTheFieldWithTheKeyboardTakesReturn) {
    Gtk::Box layout(Gtk::Orientation::VERTICAL, 0);
    Gtk::Box trayLayer;
    Gtk::Entry trayField;
    Gtk::Entry reply;
    trayLayer.append(trayField);
    markTrayLayer(trayLayer);
    layout.append(trayLayer);
    layout.append(reply);
    layout.set_valign(Gtk::Align::START);
    layout.set_halign(Gtk::Align::START);
    int activated = 0;
    reply.signal_activate().connect([&activated] { ++activated; });
    int trayFieldHeard = 0;
    auto heard = Gtk::EventControllerKey::create();
    heard->signal_key_pressed().connect(
        [&trayFieldHeard](guint keyval, guint, Gdk::ModifierType) {
            if (keyval == GDK_KEY_Return) ++trayFieldHeard;
            return false;
        },
        false);
    trayField.add_controller(heard);
    view->hosts()->add_overlay(layout);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return reply.get_mapped() && trayField.get_mapped(); }));
    model->trays.openTray(InboxModel::Tray{InboxTray::Snooze{}});

    reply.grab_focus();
    ASSERT_TRUE(xdotool("type ok") && xdotool("key Return"));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return activated == 1; }));
    EXPECT_EQ(reply.get_text(), "ok");
    EXPECT_TRUE(model->trays.tray.get());

    trayField.grab_focus();
    ASSERT_TRUE(xdotool("key Return") && xdotool("key Escape"));
    EXPECT_TRUE(iterateMainLoopUntil([&] { return !model->trays.tray.get(); }));
    EXPECT_EQ(trayFieldHeard, 0);
    EXPECT_EQ(activated, 1);
    view->hosts()->remove_overlay(layout);
}

TEST_F(KeyboardControllerTest, F8TakesTheKeyboardToEachColumnEdgeInTurnWhoseArrowsMoveIt) {
    WindowColumnsView& columns = *view->columns();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns.listDivider().get_child_visible(); }));
    GtkWidget* before = gtk_root_get_focus(GTK_ROOT(window.gobj()));
    const int sidebar = columns.sidebarColumn().get_width();

    ASSERT_TRUE(xdotool("key F8"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns.sidebarDivider().has_focus(); }));
    // The arrows are the edge's, though a row is selected and the list would take them.
    ASSERT_TRUE(xdotool("key Right Right Down"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns.sidebarColumn().get_width() == sidebar + 16; }));
    ASSERT_TRUE(xdotool("key F8"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns.listDivider().has_focus(); }));
    const int list = columns.listColumn().get_width();
    ASSERT_TRUE(xdotool("key Left"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns.listColumn().get_width() == list - 16; }));
    EXPECT_EQ(model->selectedRow.get(), rowOf("t1"));

    // Past the last edge the keyboard goes back where it was, and Shift+F8 walks the other way.
    ASSERT_TRUE(xdotool("key F8"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return gtk_root_get_focus(GTK_ROOT(window.gobj())) == before; }));
    ASSERT_TRUE(xdotool("key shift+F8"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return columns.listDivider().has_focus(); }));
    ASSERT_TRUE(xdotool("key shift+F8 shift+F8"));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return gtk_root_get_focus(GTK_ROOT(window.gobj())) == before; }));
    ASSERT_TRUE(xdotool("key j"));
    EXPECT_TRUE(selects("t2"));
}

}  // namespace
}  // namespace velmo
