// The to-do pane's mail block, chips, menus and step drags over a real to-do list attached to an
// inbox model.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <giomm/memoryinputstream.h>
#include <glibmm/bytes.h>
#include <gtkmm/dragsource.h>
#include <gtkmm/droptarget.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/design/accessibility_fixture.hpp"
#include "app/design/styled_button.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "app/todos/pane_chip_label.hpp"
#include "app/todos/step_drag_view.hpp"
#include "app/todos/step_menu.hpp"
#include "app/todos/todo_pane_mail_block.hpp"
#include "app/todos/todo_pane_menu.hpp"
#include "ui/inbox/inbox_todos_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Shared set-up for the view tests: one window that shows the widget under test, plus helpers that
// wait on the main loop and read lists as plain strings. The list, the model and the main loop
// runner come from the base fixture, so a menu or block acts on real data and the tests check the
// result there.
class TodoPaneViewsTest : public InboxTodosFixture {
protected:
    // The window goes first and the loop runs until idle, so callbacks still queued by the widgets
    // run while the base fixture's model and list exist.
    void TearDown() override {
        window.unset_child();
        window.destroy();
        main.runUntilIdle();
        InboxTodosFixture::TearDown();
    }
    // A widget has no size until the loop has mapped and laid it out, so this waits for both. The
    // ASSERT leaves only this helper; the calling test carries on after a failure.
    void present(Gtk::Widget& widget) {
        window.set_default_size(480, 400);
        window.set_child(widget);
        window.present();
        ASSERT_TRUE(iterateMainLoopUntil([&] { return widget.get_mapped() && widget.get_width() > 0; }));
    }
    // Polls for up to 20 seconds. `reached` runs many times and once more for the result, so it
    // must have no side effects.
    [[nodiscard]] bool settle(const std::function<bool()>& reached) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!reached() && std::chrono::steady_clock::now() < deadline) {
            main.runUntilIdle();
            // FALSE keeps this turn from blocking when no event is pending; otherwise the deadline
            // might not be checked in time.
            g_main_context_iteration(nullptr, FALSE);
            std::this_thread::sleep_for(1ms);
        }
        return reached();
    }
    // Shows the To-dos place with the to-do selected, so the pane shows it.
    void showInPane(const std::string& id) {
        model->showTodoPlace(TodoPlace::todos);
        model->selectTodoRow(id, true);
        // Checked before the next line dereferences it. Both asserts leave only this helper, not
        // the test.
        ASSERT_TRUE(list->paneEntry());
        ASSERT_EQ(list->paneEntry()->todo.id, id);
    }
    [[nodiscard]] std::vector<std::string> stepOrder(const std::string& id) const {
        std::vector<std::string> ids;
        for (const Todo& step : list->steps(id)) ids.push_back(step.id);
        return ids;
    }
    // A template because the to-do menu and the step menu have different entry types that both
    // carry a `title`. A title includes its key after two spaces, as in "Done  D".
    template <typename Menu>
    static std::vector<std::string> titles(const Menu& menu) {
        std::vector<std::string> shown;
        for (const auto& entry : menu.entries()) shown.push_back(entry.title);
        return shown;
    }

    // Members are built in order of declaration, so GTK is started before the window below is
    // constructed.
    GtkStarted started;
    Gtk::Window window;
};

// Covers the block filled from a stored to-do, then its fallbacks for missing values, then its
// click.
TEST_F(TodoPaneViewsTest, TheMailBlockShowsTheMailAndOpensIt) {
    storeTodos({linked("mail", "m1")});
    showInPane("mail");
    const auto mail = list->paneMail(*list->paneEntry());
    ASSERT_TRUE(mail);
    TodoPaneMailBlock block(*mail, list);
    present(block);
    EXPECT_EQ(block.subject().get_text().raw(), "About m1");
    EXPECT_TRUE(block.button().button().get_focusable());

    // No sender, an empty subject and a blank first line: "Mail", "(no subject)" and two lines.
    block.show({std::nullopt, "", ""});
    EXPECT_EQ(block.sender().get_text().raw(), "Mail");
    EXPECT_EQ(block.subject().get_text().raw(), "(no subject)");
    EXPECT_FALSE(block.firstLine().get_visible());
    // The spoken label differs from the visible text: a missing sender is "unknown" rather than
    // "Mail", and an empty subject stays empty after the comma instead of becoming "(no subject)".
    EXPECT_EQ(block.look().accessibilityLabel, "Mail from unknown, ");
    block.show({"Ann", "Invoice", "Please pay"});
    EXPECT_TRUE(block.firstLine().get_visible());
    EXPECT_EQ(block.firstLine().get_text().raw(), "Please pay");

    // Cleared first, so a value seen afterwards can only come from the click.
    model->openThread.set(std::nullopt);
    g_signal_emit_by_name(block.button().button().gobj(), "clicked");
    // The thread may open after the signal has returned, so the test waits for it before reading
    // its id.
    ASSERT_TRUE(settle([&] { return model->openThread.get().has_value(); }));
    EXPECT_EQ(model->openThread.get()->id, (ThreadID{"a", "m1"}));
}

// Reads the accessibility tree of two shown blocks, one without a sender and one without a
// subject. The lambda captures nothing and reports through its bool alone.
TEST(TodoPaneMailBlockAccessibility, IsOneButtonNamedForTheMail) {
    expectInAccessibleProcess(
        [] {
            bool held = false;
            {
                // The blocks get an empty list, which is enough here because only their names are
                // read and neither is clicked.
                TodoPaneMailBlock block({std::nullopt, "Invoice", ""}, {});
                TodoPaneMailBlock untitled({"Ann", "", "Hi"}, {});
                Gtk::Box column(Gtk::Orientation::VERTICAL);
                column.append(block);
                column.append(untitled);
                Gtk::Window window;
                window.set_title("Velmo");
                window.set_child(column);
                window.present();
                // A block that never gets a width fails the check at once, as there would be no
                // laid-out tree to read.
                if (!iterateMainLoopUntil([&] { return block.get_width() > 0; })) return false;
                const std::string tree = readOwnAccessibility("tree");
                // The result is a single bool, so the tree is printed to show which of the four
                // conditions failed.
                std::cerr << tree;
                // Fields are separated by tabs: role, name, description. Both blocks must appear
                // as push buttons, while the subject must not appear again as a label of its own,
                // and the visible "(no subject)" must not be read out.
                held = tree.find("\tpush button\tMail from unknown, Invoice\tOpens the mail, key Shift Enter\t") !=
                           std::string::npos &&
                       tree.find("\tpush button\tMail from Ann,\t") != std::string::npos &&
                       tree.find("\tlabel\tInvoice\t") == std::string::npos &&
                       tree.find("(no subject)") == std::string::npos;
                window.unset_child();
                window.destroy();
            }
            return held;
        },
        "atspi");
}

// Two chips in buttons of the same style, differing only in the constructor flag. The real pointer
// moves over them, and each chip's look must follow the state of its button.
TEST_F(TodoPaneViewsTest, AChipFollowsTheButtonAroundIt) {
    PaneChipLabel chip(false);
    PaneChipLabel quiet(true);
    Gtk::Label done("Done");
    Gtk::Label when("Fri");
    chip.append(done);
    quiet.append(when);
    StyledButton button(BareButtonStyle{.radius = 8, .press = PressSize::small, .width = 0}, chip);
    StyledButton quietButton(BareButtonStyle{.radius = 8, .press = PressSize::small, .width = 0}, quiet);
    Gtk::Box row(Gtk::Orientation::HORIZONTAL, 40);
    // Start alignment keeps the row at its natural size; filling the window would stretch the
    // chips and break the height check of 24.
    row.set_halign(Gtk::Align::START);
    row.set_valign(Gtk::Align::START);
    row.append(button);
    row.append(quietButton);
    window.set_decorated(false);
    window.set_default_size(300, 100);
    window.set_child(row);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return window.get_mapped() && row.get_width() > 0; }))
        << window.get_mapped() << " " << row.get_width();
    ASSERT_TRUE(focusForKeys(window));
    EXPECT_EQ(chip.get_height(), 24);
    // The resting look, read before the pointer is placed on the chip.
    EXPECT_EQ(chip.look(), (PaneChipLook{ColorToken::textSecondary, ControlState::Fill::none}));

    ASSERT_TRUE(pointAtCentre(chip));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return chip.look().fill == ControlState::Fill::quiet; }));
    EXPECT_EQ(chip.look().textColor, ColorToken::textPrimary);
    // The pointer is still over the chip, so losing the hover fill here is due to the button being
    // insensitive alone.
    button.set_sensitive(false);
    ASSERT_TRUE(iterateMainLoopUntil([&] { return chip.look().fill == ControlState::Fill::none; }));
    EXPECT_EQ(chip.look().textColor, ColorToken::textSecondary);

    ASSERT_TRUE(pointAtCentre(quiet));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return quiet.look().fill == ControlState::Fill::quiet; }));
    // Hovering gives the same fill as on the other chip, but the text turns tertiary where that
    // one turned primary.
    EXPECT_EQ(quiet.look().textColor, ColorToken::textTertiary);
    // The row is local to the test, so it leaves the window while both still exist.
    window.unset_child();
}

// Opens one menu for a plain to-do and one with a mail, and follows each action to its effect on
// the list or the model.
TEST_F(TodoPaneViewsTest, ThePaneMenuActsOnThePanesToDo) {
    storeTodos({linked("mail", "m1"), fixtureTodo("plain", 1)});
    showInPane("plain");
    Gtk::Box header;
    TodoPaneMenu menu(header, model);
    present(header);
    ASSERT_TRUE(menu.open(*list->paneEntry(), header));
    // A to-do without a mail has exactly these four entries, in this order.
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"Done  D", "When\u2026  W", "Add a step  Shift+T",
                                                      "Delete to-do  Delete"}));
    menu.choose(TodoMenuEntry::Action::toggleDone);
    // The to-do is looked up afresh on every poll and tested for presence before `completedAt` is
    // read.
    ASSERT_TRUE(settle([&] { return list->todo("plain") && list->todo("plain")->completedAt; }));
    // Rebuilt at the next opening: the done to-do is opened again from the same place.
    ASSERT_TRUE(menu.open(*list->entry("plain"), header));
    EXPECT_EQ(titles(menu).front(), "Open again  D");
    menu.choose(TodoMenuEntry::Action::toggleDone);
    ASSERT_TRUE(settle([&] { return !list->todo("plain")->completedAt; }));

    // Selects the to-do again, so that `paneEntry()` below has a value whatever completing and
    // reopening it did to the selection.
    showInPane("plain");
    ASSERT_TRUE(menu.open(*list->paneEntry(), header));
    menu.choose(TodoMenuEntry::Action::when);
    ASSERT_TRUE(list->tray.get());
    // The tray must point at the existing to-do by its id, not at a new one.
    EXPECT_EQ(list->tray.get()->subject, TodoTrayState::Subject{TodoTrayState::Existing{"plain"}});
    ASSERT_TRUE(menu.open(*list->paneEntry(), header));
    menu.choose(TodoMenuEntry::Action::addStep);
    // Adding a step creates nothing yet; it puts the pane into editing its new-step field.
    EXPECT_EQ(list->pane->editing, TodoPaneState::Field::newStep());

    showInPane("mail");
    ASSERT_TRUE(menu.open(*list->paneEntry(), header));
    // Index 3 holds "Delete to-do" for the plain to-do; with a mail, the mail entry takes that
    // place.
    EXPECT_EQ(titles(menu)[3], "Open mail  Shift+Enter");
    model->openThread.set(std::nullopt);
    menu.choose(TodoMenuEntry::Action::openMail);
    ASSERT_TRUE(settle([&] { return model->openThread.get().has_value(); }));
    ASSERT_TRUE(menu.open(*list->paneEntry(), header));
    menu.choose(TodoMenuEntry::Action::remove);
    // Removal is checked without waiting, so it must have happened by the time `choose` returns.
    EXPECT_FALSE(list->todo("mail"));
    EXPECT_EQ(list->undoNotice.get()->title, "To-do removed");
    window.unset_child();
}

// Walks one menu through the steps s1, s2 and s3, checking the order and the undo notice after the
// moves and the removal.
TEST_F(TodoPaneViewsTest, TheStepMenuMovesMarksAndRemovesItsStep) {
    storeTodos({fixtureTodo("t", 1), fixtureStep("t", "s1", 1), fixtureStep("t", "s2", 2), fixtureStep("t", "s3", 3)});
    showInPane("t");
    Gtk::Box row;
    StepMenu menu(row, list, "s1");
    present(row);
    ASSERT_TRUE(menu.open());
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"Done  Space", "Move up  Shift+\u2191", "Move down  Shift+\u2193",
                                                      "Delete step  Delete"}));
    // The first step cannot move up: nothing changes and no notice is shown.
    list->undoNotice.set(std::nullopt);
    menu.choose(StepMenuEntry::Action::moveUp);
    EXPECT_EQ(stepOrder("t"), (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_FALSE(list->undoNotice.get());
    menu.choose(StepMenuEntry::Action::moveDown);
    // Moving s1 down swaps it with its neighbour: s1, s2, s3 becomes s2, s1, s3.
    EXPECT_EQ(stepOrder("t"), (std::vector<std::string>{"s2", "s1", "s3"}));
    EXPECT_EQ(list->undoNotice.get()->title, "Step moved");

    menu.choose(StepMenuEntry::Action::toggleDone);
    // Entries are read after a new opening, because the titles depend on whether the step is done
    // at that moment.
    ASSERT_TRUE(menu.open());
    EXPECT_EQ(titles(menu).front(), "Open again  Space");

    // The same menu is pointed at another step; `choose` then acts on s3 without the menu being
    // opened again.
    menu.setStepID("s3");
    menu.choose(StepMenuEntry::Action::moveDown);
    // s3 is already last, so moving it down must leave it there.
    EXPECT_EQ(stepOrder("t").back(), "s3");
    menu.choose(StepMenuEntry::Action::remove);
    EXPECT_EQ(stepOrder("t"), (std::vector<std::string>{"s2", "s1"}));
    EXPECT_EQ(list->undoNotice.get()->title, "Step removed");
    // A step that is gone opens no menu.
    EXPECT_FALSE(menu.open());
    window.unset_child();
}

// What a content provider writes for a MIME type, read back through the main loop.
std::optional<std::string> stepDragWritten(const Glib::RefPtr<Gdk::ContentProvider>& provider, const char* type) {
    GOutputStream* out = g_memory_output_stream_new_resizable();
    struct Written {
        bool done = false;
        bool ok = false;
    } written;
    // The write is asynchronous: the callback fills `written` through the data pointer, and the
    // loop below runs until it has. No error object is requested, so a refusal shows only as `ok`
    // being false.
    gdk_content_provider_write_mime_type_async(
        provider->gobj(), type, out, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* state = static_cast<Written*>(data);
            state->ok = gdk_content_provider_write_mime_type_finish(GDK_CONTENT_PROVIDER(source), result, nullptr);
            state->done = true;
        },
        &written);
    const bool finished = iterateMainLoopUntil([&] { return written.done; });
    std::optional<std::string> bytes;
    if (finished && written.ok) {
        g_output_stream_close(out, nullptr, nullptr);
        const auto* data = static_cast<const char*>(g_memory_output_stream_get_data(G_MEMORY_OUTPUT_STREAM(out)));
        // The buffer belongs to the stream, so it is copied before the stream is released. The
        // size is passed because the data need not end in a zero byte.
        bytes = std::string(data, g_memory_output_stream_get_data_size(G_MEMORY_OUTPUT_STREAM(out)));
    }
    g_object_unref(out);
    return bytes;
}

// The outer optional says whether the reader called back at all, the inner one whether it found a
// step. Bytes that are rejected thus give a present outer value with an empty inner one.
std::optional<std::optional<StepDrag>> stepDragRead(const std::string& bytes) {
    auto stream = Gio::MemoryInputStream::create();
    stream->add_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
    std::optional<std::optional<StepDrag>> read;
    // The stream copies nothing: `bytes` outlives the read.
    readStepDrag(stream, [&read](std::optional<StepDrag> step) { read = std::move(step); });
    if (!iterateMainLoopUntil([&] { return read.has_value(); })) return std::nullopt;
    return read;
}

// Checks what a drag offers and how its preview looks, without performing a drag.
TEST_F(TodoPaneViewsTest, AStepIsDraggedAsItsJsonUnderItsOwnType) {
    Gtk::Box row;
    std::optional<StepDragSource::Step> current = StepDragSource::Step{"s-1", ""};
    // The source holds a function, not a step. `current` is captured by reference, so resetting it
    // below changes what the next `content()` returns.
    StepDragSource source(row, [&current] { return current; });
    const auto content = source.content();
    ASSERT_TRUE(content);
    // The JSON carries only the id, not the title.
    EXPECT_EQ(stepDragWritten(content, "application/x-velmo-step+json"), R"({"id":"s-1"})");
    // Offered as plain text too, a step could be dropped into any text field.
    EXPECT_EQ(stepDragWritten(content, "text/plain"), std::nullopt);
    current.reset();
    EXPECT_FALSE(source.content());

    // A step without a title is dragged as "Step".
    StepDragPreview untitled("");
    StepDragPreview titled("Call Bob");
    EXPECT_EQ(untitled.label().get_text().raw(), "Step");
    EXPECT_EQ(titled.label().get_text().raw(), "Call Bob");
    int minimum = 0;
    int natural = 0;
    int minimumBaseline = 0;
    int naturalBaseline = 0;
    // -1 means that no width is imposed. Minimum and natural height are both 32, so the preview
    // does not grow when there is room.
    untitled.measure(Gtk::Orientation::VERTICAL, -1, minimum, natural, minimumBaseline, naturalBaseline);
    EXPECT_EQ(minimum, 32);
    EXPECT_EQ(natural, 32);
}

// The first half decides by type and origin whether an offer counts as a step; the second half
// feeds the reader good and bad bytes.
TEST_F(TodoPaneViewsTest, OnlyAStepDragOfThisProcessIsTakenAndReadBounded) {
    const auto formats = [](const char* type) { return Gdk::ContentFormats::create(type); };
    // Plain text, even from this process, is no step; the step type from elsewhere is not either.
    EXPECT_FALSE(isStepDragOffer(formats("text/plain"), true));
    EXPECT_FALSE(isStepDragOffer(formats("text/plain;charset=utf-8"), true));
    EXPECT_FALSE(isStepDragOffer(formats("application/x-velmo-step+json"), false));
    EXPECT_TRUE(isStepDragOffer(formats("application/x-velmo-step+json"), true));
    // A null drop is answered with false as well.
    EXPECT_FALSE(isStepDragOffer(Glib::RefPtr<Gdk::Drop>{}));

    EXPECT_EQ(stepDragRead(R"({"id":"s-1"})"), std::optional<std::optional<StepDrag>>(StepDrag{"s-1"}));
    // Three ways to be wrong: 1,048,576 opening brackets, an id that is a number, and JSON cut off
    // inside a string.
    for (const std::string& bytes : {std::string(1 << 20, '['), std::string(R"({"id":5})"), std::string("{\"id\":\"s")}) {
        // Twelve characters are enough to tell the cases apart and keep the megabyte of brackets
        // out of a failure message.
        SCOPED_TRACE(bytes.substr(0, 12));
        const auto read = stepDragRead(bytes);
        // The reader must call back for bad input too; a timeout would fail here, before the
        // result is compared.
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, std::nullopt);
    }
}

// Drags with the primary button from the middle of `from` to the middle of `to` in steps, letting
// the main loop answer the drag between them.
bool dragStepRow(Gtk::Widget& from, Gtk::Widget& to) {
    double dx = 0;
    double dy = 0;
    // Gives the centre of `to` in the coordinates of `from`; taking off half the size of `from`
    // leaves the distance between the two centres.
    if (!to.translate_coordinates(from, to.get_width() / 2.0, to.get_height() / 2.0, dx, dy)) return false;
    dx -= from.get_width() / 2.0;
    dy -= from.get_height() / 2.0;
    // Waits by running the main loop instead of sleeping, since this process must handle the
    // drag's events itself.
    const auto pause = [](int milliseconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        iterateMainLoopUntil([&] { return std::chrono::steady_clock::now() >= until; });
    };
    if (!pointAtCentre(from) || !xdotool("mousedown 1")) return false;
    pause(100);
    constexpr int steps = 12;
    for (int step = 0; step < steps; ++step) {
        // Whole pixels are sent, so the fraction is lost: rows 64 pixels apart give 64 / 12 = 5
        // per move and 60 in all. The "--" keeps negative distances from being taken as options.
        if (!xdotool("mousemove_relative -- " + std::to_string(static_cast<int>(dx / steps)) + " " +
                     std::to_string(static_cast<int>(dy / steps)))) {
            return false;
        }
        pause(40);
    }
    // Makes up for the pixels lost to rounding, so the button is released exactly over the middle
    // of `to`.
    if (!pointAtCentre(to)) return false;
    pause(100);
    return xdotool("mouseup 1");
}

// Performs two real drags onto the same target, first a step and then text holding the same JSON,
// so that only the offered type tells them apart.
TEST_F(TodoPaneViewsTest, ADraggedStepRowIsDroppedOnAStepAndPlainTextIsNot) {
    Gtk::Box column(Gtk::Orientation::VERTICAL, 24);
    Gtk::Label source("Step one");
    Gtk::Label target("Step two");
    Gtk::Label text("Plain text");
    // At 40 high with 24 between them, neighbouring rows have their centres 64 apart, so the
    // pointer clearly leaves one row before it reaches the next.
    for (Gtk::Label* row : {&source, &target, &text}) {
        row->set_size_request(200, 40);
        column.append(*row);
    }
    StepDragSource drag(source, [] { return StepDragSource::Step{"s-1", "Step one"}; });
    // Another program's text would come as this: the step's JSON, but as plain text.
    auto textSource = Gtk::DragSource::create();
    textSource->set_actions(Gdk::DragAction::COPY | Gdk::DragAction::MOVE);
    const std::string json = R"({"id":"s-1"})";
    textSource->set_content(Gdk::ContentProvider::create("text/plain;charset=utf-8", Glib::Bytes::create(json.data(), json.size())));
    text.add_controller(textSource);
    std::vector<StepDrag> dropped;
    // Each change of the target's highlight is recorded in order, so its start and end can be
    // checked after the drop.
    std::vector<bool> lit;
    StepDropController drop(target, [&](const StepDrag& step) { dropped.push_back(step); },
                            [&](bool on) { lit.push_back(on); });
    // The column takes text, so a text drag the step passes by still lands, proving it was made.
    std::vector<std::string> texts;
    auto textTarget = Gtk::DropTarget::create(G_TYPE_STRING, Gdk::DragAction::COPY | Gdk::DragAction::MOVE);
    // Returning true accepts the drop. The false argument connects the handler ahead of the
    // default one, so that its answer counts.
    textTarget->signal_drop().connect(
        [&](const Glib::ValueBase& value, double, double) {
            texts.emplace_back(g_value_get_string(value.gobj()));
            return true;
        },
        false);
    column.add_controller(textTarget);
    window.set_decorated(false);
    window.set_default_size(300, 300);
    window.set_child(column);
    window.present();
    ASSERT_TRUE(iterateMainLoopUntil([&] { return window.get_mapped() && text.get_width() > 0; }));
    ASSERT_TRUE(focusForKeys(window));

    ASSERT_TRUE(dragStepRow(source, target));
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !dropped.empty(); }));
    EXPECT_EQ(dropped, (std::vector<StepDrag>{{"s-1"}}));
    // The highlight came on first when the drag entered and was off at the end, so no row stays
    // lit after a drop.
    EXPECT_TRUE(!lit.empty() && lit.front());
    EXPECT_EQ(lit.back(), false);

    ASSERT_TRUE(dragStepRow(text, target));
    // Waiting for the text to arrive at the column shows that the second drag took place; an
    // unchanged `dropped` would prove nothing otherwise.
    ASSERT_TRUE(iterateMainLoopUntil([&] { return !texts.empty(); }));
    EXPECT_EQ(texts, (std::vector<std::string>{json}));
    EXPECT_EQ(dropped.size(), 1u);
    // The handler refers to `texts`, which is destroyed before the column, so the controller is
    // taken off while both exist.
    column.remove_controller(textTarget);
    text.remove_controller(textSource);
    window.unset_child();
}

}  // namespace
}  // namespace velmo
