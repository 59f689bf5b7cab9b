#include "ui/window/keyboard_monitor.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/virtual_clock.hpp"
#include "platform/log/signpost_recorder.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/space_editing_fixture.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/palette/palette_recents.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/sources/thread_actions.hpp"
#include "ui/window/action_undo_registrar.hpp"
#include "ui/window/keyboard_targets.hpp"
#include "ui/window/undo_manager.hpp"
#include "ui/window/settings_keys.hpp"
#include "ui/accounts/scripted_account_manager.hpp"
#include "ui/debug/jump_timer.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Key = KeyEvent::Key;

// Takes every action at once with an undo deadline ten seconds on, and undoes what it is asked to.
class PromptActions final : public ThreadActions {
public:
    asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads) override {
        performed.push_back(action);
        ThreadActionReceipt receipt{"r" + std::to_string(performed.size()), std::move(action), std::move(threads),
                                    deadline};
        co_return ThreadActionOutcome::done(std::move(receipt));
    }
    asio::awaitable<bool> undo(ThreadActionReceipt receipt) override {
        undone.push_back(receipt.id);
        co_return true;
    }
    AsyncStream<std::vector<ThreadActionFailure>> failures() override {
        return AsyncStream<std::vector<ThreadActionFailure>>::make().first;
    }
    asio::awaitable<void> retry(std::vector<std::string>) override { co_return; }
    asio::awaitable<void> dismiss(std::vector<std::string>) override { co_return; }

    std::vector<ThreadAction> performed;
    std::vector<std::string> undone;
    ThreadAction::Date deadline{};
};

// A palette that keeps what the keys do to it.
class RecordingPalette final : public PaletteKeyTarget {
public:
    bool isOpen() const override { return opened; }
    void open() override {
        opened = true;
        text.clear();
    }
    void close() override {
        opened = false;
        text.clear();
        highlighted.reset();
    }
    void toggle() override {
        if (opened) {
            close();
        } else {
            open();
        }
    }
    std::string query() const override { return text; }
    void setQuery(std::string query) override { text = std::move(query); }
    std::optional<PaletteCommand> highlightedCommand() const override { return highlighted; }
    void moveHighlight(int step) override { moves.push_back(step); }
    Rect frame() const override { return card; }

    bool opened = false;
    std::string text;
    std::optional<PaletteCommand> highlighted;
    std::vector<int> moves;
    Rect card{{100, 100}, {400, 300}};
};

class RecordingSettings final : public SettingsKeyTarget {
public:
    bool isOpen() const override { return opened; }
    void open() override { opened = true; }
    void close() override { opened = false; }
    void setShowsFocusRing(bool shows) override { ring = shows; }
    bool hasTray() const override { return tray; }
    void confirmTray() override { ++confirmations; }
    void closeTray() override { tray = false; }
    void moveSection(bool down) override { sectionMoves.push_back(down); }

    bool opened = true;
    bool ring = false;
    bool tray = false;
    int confirmations = 0;
    std::vector<bool> sectionMoves;
};

KeyEvent press(Key which, KeyEvent::Modifiers held = {}) {
    KeyEvent event;
    event.key = which;
    event.modifiers = held;
    return event;
}

// A key that types `characters` in the first layout group and `text` as the active layout has it.
KeyEvent typing(std::string characters, KeyEvent::Modifiers held = {}, std::optional<std::string> text = std::nullopt) {
    KeyEvent event;
    event.text = text.value_or(held.shift ? uppercased(characters) : characters);
    event.characters = std::move(characters);
    event.modifiers = held;
    return event;
}

// The event with the keyboard in a text field, or on a control of a form.
KeyEvent inText(KeyEvent event) {
    event.hasTextFocus = true;
    return event;
}
KeyEvent onForm(KeyEvent event) {
    event.focusInForm = true;
    return event;
}

KeyEvent click(std::optional<Point> at) {
    KeyEvent event;
    event.type = KeyEvent::Type::leftMouseDown;
    event.location = at;
    return event;
}

constexpr KeyEvent::Modifiers kCtrl{.control = true};
constexpr KeyEvent::Modifiers kShift{.shift = true};

class KeyboardMonitorTest : public ListRebuildFixture {
protected:
    void SetUp() override {
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .actions = actions,
            .calendar = calendar(),
            .locale = *Locale::named("en_US"),
            .clock = clock.clock(),
            .actionClock = clock.clock(),
            .waitForAction = [this](Date until) -> asio::awaitable<void> {
                const auto sleep = clock.sleep();
                co_await sleep(until - clock.now());
            },
            .mainExecutor = main.executor(),
            .noticeWait = clock.sleep(),
        });
        actions->deadline = clock.now() + 10s;
        monitor.model = model;
        bound = monitor.bindCommands();
        show({stack(StackKind::mustSee, {"t1", "t2", "t3"})});
        model->selectRow(rowOf("t1"), false);
    }
    void TearDown() override {
        bound.cancel();
        quickSwitch.reset();
        monitor = KeyboardMonitor();
        ListRebuildFixture::TearDown();
    }

    void listAccounts(int count) {
        SidebarSnapshot snapshot;
        for (int i = 0; i < count; ++i) {
            const std::string id = std::string(1, static_cast<char>('a' + i));
            snapshot.accounts.push_back(listedAccount(id, id + "@example.com"));
        }
        model->sidebar.set(std::move(snapshot));
    }
    void addQuickSwitch() {
        quickSwitch = AccountQuickSwitch::make({
            .inbox = model,
            .recents = std::make_shared<PaletteRecents>(nullptr, "recents", 16),
            .mainExecutor = main.executor(),
            .wait = clock.sleep(),
        });
        monitor.quickSwitch = quickSwitch;
    }
    // Archives the selected thread by key, as the user would.
    void archiveByKey() {
        ASSERT_TRUE(monitor.handle(typing("a")));
        main.runUntilIdle();
        ASSERT_TRUE(model->triageModel.undoNotice.get());
    }
    [[nodiscard]] std::string selected() const { return idAt(model->selectedRow.get()); }

    std::shared_ptr<PromptActions> actions = std::make_shared<PromptActions>();
    VirtualClock clock{main.context(), now};
    KeyboardMonitor monitor;
    // The monitor's commands in the model's table, as the window binds them.
    Subscription bound;
    std::shared_ptr<AccountQuickSwitch> quickSwitch;
};

TEST_F(KeyboardMonitorTest, WithoutAModelEveryEventPasses) {
    monitor.model.reset();
    EXPECT_FALSE(monitor.handle(typing("j")));
    EXPECT_FALSE(monitor.handle(click(Point{1, 1})));
}

// The interceptor's answer is final and its silence lets the routing go on; another window's
// monitor is not asked through it.
TEST_F(KeyboardMonitorTest, TheInterceptorIsAskedFirstAndOnlyByItsOwnMonitor) {
    std::vector<std::string> asked;
    monitor.interceptor = [&asked](const KeyEvent& event) -> std::optional<bool> {
        asked.push_back(event.characters);
        if (event.characters == "j") return true;
        if (event.characters == "k") return false;
        return std::nullopt;
    };
    EXPECT_TRUE(monitor.handle(typing("j")));
    EXPECT_EQ(selected(), "t1");
    EXPECT_FALSE(monitor.handle(typing("k")));
    EXPECT_EQ(selected(), "t1");
    EXPECT_TRUE(monitor.handle(press(Key::down)));
    EXPECT_EQ(selected(), "t2");
    EXPECT_EQ(asked, (std::vector<std::string>{"j", "k", ""}));

    KeyboardMonitor other;
    other.model = model;
    EXPECT_TRUE(other.handle(typing("j")));
    EXPECT_EQ(selected(), "t3");
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(KeyboardMonitorTest, LetterKeysMoveTheSelectionByTheirFirstLayoutCharacter) {
    // The J key on a Cyrillic layout types "о" but is "j" in the first group.
    EXPECT_TRUE(monitor.handle(typing("j", {}, "о")));
    EXPECT_EQ(selected(), "t2");
    EXPECT_TRUE(model->showsFocusRing.get());
    EXPECT_TRUE(monitor.handle(press(Key::up)));
    EXPECT_EQ(selected(), "t1");
    // Shift extends instead, and the extension is the triage set that Escape then drops.
    EXPECT_TRUE(monitor.handle(typing("j", kShift)));
    EXPECT_EQ(model->triageModel.triageRows().size(), 2u);
}

TEST_F(KeyboardMonitorTest, EscapeClosesOnlyWhatIsOpenAndOtherwiseReachesTheView) {
    EXPECT_FALSE(monitor.handle(press(Key::escape)));
    EXPECT_EQ(selected(), "t1");

    ASSERT_TRUE(monitor.handle(press(Key::down, kShift)));
    ASSERT_EQ(model->triageModel.triageRows().size(), 2u);
    EXPECT_TRUE(monitor.handle(press(Key::escape)));
    EXPECT_EQ(model->triageModel.triageRows().size(), 1u);

    model->openRow(rowOf("t2"));
    ASSERT_TRUE(model->openThread.get());
    EXPECT_TRUE(monitor.handle(press(Key::escape)));
    EXPECT_FALSE(model->openThread.get());
}

// Tab is the toolkit's, going round every control of the window: the monitor neither takes it nor
// moves the keyboard region, and the space bar presses a focused control while a row keeps it as
// the list's command.
TEST_F(KeyboardMonitorTest, TabAndSpaceOnAControlAreLeftToTheToolkit) {
    for (const auto region : {InboxModel::KeyboardRegion::list, InboxModel::KeyboardRegion::sidebar}) {
        model->keyboardRegion.set(region);
        EXPECT_FALSE(monitor.handle(press(Key::tab)));
        EXPECT_FALSE(monitor.handle(press(Key::tab, kShift)));
        EXPECT_EQ(model->keyboardRegion.get(), region);
    }
    model->keyboardRegion.set(InboxModel::KeyboardRegion::list);
    SidebarSnapshot snapshot = model->sidebar.get();
    snapshot.spaces = {{"s1", "Home"}};
    model->sidebar.set(std::move(snapshot));
    KeyEvent onButton = typing(" ");
    onButton.key = Key::space;
    onButton.focusOnControl = true;
    EXPECT_FALSE(monitor.handle(onButton));
    main.runUntilIdle();
    EXPECT_FALSE(model->trays.tray.get());

    onButton.focusOnControl = false;
    EXPECT_TRUE(monitor.handle(onButton));
    main.runUntilIdle();
    EXPECT_TRUE(model->trays.tray.get());
}

// Tab stops on a form's buttons (the composer's Cc, a settings switch): there its keys are the
// form's, as a text field's are, and none of them acts on the list behind.
TEST_F(KeyboardMonitorTest, KeysTypedOnAFormsControlsNeverReachTheList) {
    model->keyboardRegion.set(InboxModel::KeyboardRegion::list);
    const struct {
        const char* name;
        KeyEvent event;
    } cases[] = {
        {"archive", onForm(typing("a"))},        {"snooze", onForm(typing("s"))},
        {"trash", onForm(press(Key::delete_))}, {"next", onForm(typing("j"))},
        {"down", onForm(press(Key::down))},     {"open", onForm(press(Key::return_))},
        {"tab", onForm(press(Key::tab))},       {"shifted", onForm(typing("j", kShift))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(monitor.handle(c.event));
        main.runUntilIdle();
    }
    EXPECT_TRUE(actions->performed.empty());
    EXPECT_FALSE(model->trays.tray.get());
    EXPECT_FALSE(model->openThread.get());
    EXPECT_EQ(selected(), "t1");
    EXPECT_EQ(model->triageModel.triageRows().size(), 1u);
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::list);

    // In the sidebar too, and the same key off the form acts again.
    model->keyboardRegion.set(InboxModel::KeyboardRegion::sidebar);
    EXPECT_FALSE(monitor.handle(onForm(press(Key::down))));
    EXPECT_EQ(model->query->destination, Destination::inbox());
    model->keyboardRegion.set(InboxModel::KeyboardRegion::list);
    EXPECT_TRUE(monitor.handle(typing("a")));
    main.runUntilIdle();
    EXPECT_EQ(actions->performed, std::vector<ThreadAction>{ThreadAction::archive()});
}

TEST_F(KeyboardMonitorTest, InTheSidebarTheArrowsStepThroughTheDestinations) {
    model->keyboardRegion.set(InboxModel::KeyboardRegion::sidebar);
    EXPECT_TRUE(monitor.handle(press(Key::down)));
    EXPECT_EQ(model->query->destination, Destination::stack(StackKind::mustSee));
    EXPECT_TRUE(monitor.handle(press(Key::up)));
    EXPECT_EQ(model->query->destination, Destination::inbox());
}

TEST_F(KeyboardMonitorTest, AccountKeysRunOnlyWithoutShiftAndWithSeveralAccounts) {
    listAccounts(1);
    EXPECT_FALSE(monitor.handle(typing("g")));
    listAccounts(2);
    const struct {
        const char* name;
        KeyEvent event;
    } shifted[] = {{"shift G", typing("g", kShift)}, {"shift comma", typing(",", kShift, "<")},
                   {"shift full stop", typing(".", kShift, ">")}};
    for (const auto& c : shifted) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(monitor.handle(c.event));
        EXPECT_EQ(model->trays.tray.get(), std::nullopt);
        EXPECT_EQ(model->currentPlace(), Place::all());
    }
    EXPECT_TRUE(monitor.handle(typing(".")));
    EXPECT_EQ(model->currentPlace(), Place::account("a"));
    EXPECT_TRUE(monitor.handle(typing("g")));
    EXPECT_EQ(model->trays.tray.get(), InboxTray{InboxTray::Accounts{}});
}

TEST_F(KeyboardMonitorTest, WhileAnInputMethodComposesEveryKeyPasses) {
    for (KeyEvent event : {typing("j"), press(Key::escape), press(Key::tab), typing("z", kCtrl), press(Key::return_)}) {
        event.isComposing = true;
        EXPECT_FALSE(monitor.handle(event));
    }
    EXPECT_EQ(selected(), "t1");
}

TEST_F(KeyboardMonitorTest, CtrlZUndoesTheNoticeButLeavesATextFieldItsOwnUndo) {
    archiveByKey();
    EXPECT_EQ(actions->performed, std::vector<ThreadAction>{ThreadAction::archive()});

    KeyEvent inField = typing("z", kCtrl);
    inField.hasTextFocus = true;
    EXPECT_FALSE(monitor.handle(inField));
    EXPECT_TRUE(model->triageModel.undoNotice.get());

    EXPECT_TRUE(monitor.handle(typing("z", kCtrl)));
    main.runUntilIdle();
    EXPECT_FALSE(model->triageModel.undoNotice.get());
    EXPECT_EQ(actions->undone, std::vector<std::string>{"r1"});
    // The undone action may be done again with Ctrl+Shift+Z.
    EXPECT_TRUE(monitor.handle(typing("z", {.control = true, .shift = true})));
    main.runUntilIdle();
    EXPECT_EQ(actions->performed.size(), 2u);
}

// The monitor's commands in the table are available where their keys act and do what they do:
// undo and redo the archive Ctrl+Z and Ctrl+Shift+Z take back and do again, the quick switch only
// with several accounts, the palette's toggle only with a palette.
TEST_F(KeyboardMonitorTest, TheMonitorsCommandsRunWhereItsKeysDo) {
    const CommandCall undo = CommandCall::of(ShortcutAction::undo);
    const CommandCall redo = CommandCall::of(ShortcutAction::redo);
    const CommandCall quickSwitchCall = CommandCall::of(ShortcutAction::quickSwitchAccount(true));
    EXPECT_FALSE(model->commands.isAvailable(undo));
    EXPECT_FALSE(model->commands.isAvailable(redo));
    EXPECT_FALSE(model->commands.isAvailable(CommandCall::of(ShortcutAction::commandPalette)));
    int told = 0;
    const Subscription heard = model->commands.onAvailabilityChanged([&told] { ++told; });
    archiveByKey();
    EXPECT_GT(told, 0);
    EXPECT_TRUE(model->commands.perform(undo));
    main.runUntilIdle();
    EXPECT_EQ(actions->undone, std::vector<std::string>{"r1"});
    EXPECT_TRUE(model->commands.perform(redo));
    main.runUntilIdle();
    EXPECT_EQ(actions->performed.size(), 2u);

    addQuickSwitch();
    EXPECT_FALSE(model->commands.isAvailable(quickSwitchCall)) << "one account";
    listAccounts(2);
    EXPECT_TRUE(model->commands.perform(quickSwitchCall));
    EXPECT_TRUE(quickSwitch->isActive.get());
    quickSwitch->cancel();
}

TEST_F(KeyboardMonitorTest, WithoutANoticeCtrlZAndCtrlShiftZReachTheWindowsUndoManager) {
    UndoManager undo;
    std::vector<std::string> ran;
    int target = 0;
    std::function<void()> redoIt;
    const std::function<void()> undoIt = [&] {
        ran.push_back("undo");
        undo.registerUndo(&target, redoIt);
    };
    redoIt = [&] {
        ran.push_back("redo");
        undo.registerUndo(&target, undoIt);
    };
    const KeyEvent redoKey = typing("z", {.control = true, .shift = true});
    EXPECT_FALSE(monitor.handle(typing("z", kCtrl)));
    EXPECT_FALSE(monitor.handle(redoKey));
    monitor.undoManager = &undo;
    EXPECT_FALSE(monitor.handle(typing("z", kCtrl)));
    undo.registerUndo(&target, undoIt);

    KeyEvent inField = typing("z", kCtrl);
    inField.hasTextFocus = true;
    EXPECT_FALSE(monitor.handle(inField));
    EXPECT_TRUE(monitor.handle(typing("z", kCtrl)));
    EXPECT_FALSE(monitor.handle(typing("z", kCtrl)));
    EXPECT_TRUE(monitor.handle(redoKey));
    EXPECT_FALSE(monitor.handle(redoKey));
    EXPECT_EQ(ran, (std::vector<std::string>{"undo", "redo"}));
    monitor.undoManager = nullptr;
}

// While a notice shows, Ctrl+Z, the Edit menu (which names the manager's newest) and the palette's
// undo (which runs it) all take back the notice's change, whether the window's other undoable
// changes were registered before the notice or after it (a space saved or redone meanwhile).
TEST_F(KeyboardMonitorTest, WhileANoticeShowsEveryUndoTakesBackItsChange) {
    for (const bool spaceChangeAfterNotice : {false, true}) {
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(std::string(spaceChangeAfterNotice ? "a space change after" : "a space change before") +
                         " the notice, undone by " + (byKey ? "Ctrl+Z" : "the undo manager"));
            UndoManager undo;
            monitor.undoManager = &undo;
            auto list = storedTodoList(main.executor());
            showLocalTodos(*list, {listedTodo("d1")});
            model->todos.set(list);
            std::vector<std::string> spacesUndone;
            int spaces = 0;
            const auto changeSpace = [&](const std::string& name) {
                undo.registerUndo(&spaces, [&spacesUndone, name] { spacesUndone.push_back(name); });
                undo.setActionName(name);
            };
            {
                ActionUndoRegistrar registrar(model, &undo);
                changeSpace("New Space");
                list->toggleDone("d1");
                main.runUntilIdle();
                ASSERT_TRUE(list->undoNotice.get());
                if (spaceChangeAfterNotice) changeSpace("Move Space");
                EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Done");

                if (byKey) {
                    EXPECT_TRUE(monitor.handle(typing("z", kCtrl)));
                } else {
                    undo.undo();
                }
                main.runUntilIdle();
                ASSERT_TRUE(list->todo("d1"));
                EXPECT_FALSE(list->todo("d1")->completedAt);
                EXPECT_TRUE(spacesUndone.empty());
                EXPECT_EQ(undo.undoMenuItemTitle(), spaceChangeAfterNotice ? "Undo Move Space" : "Undo New Space");
            }
            model->todos.set(nullptr);
            monitor.undoManager = nullptr;
        }
    }
}

TEST_F(KeyboardMonitorTest, TriageKeysAskWhetherTheyCanRun) {
    model->selectedRow.set(std::nullopt);
    EXPECT_FALSE(monitor.handle(typing("a")));
    EXPECT_FALSE(monitor.handle(press(Key::return_)));
    EXPECT_TRUE(actions->performed.empty());
    model->selectRow(rowOf("t2"), false);
    EXPECT_TRUE(monitor.handle(press(Key::delete_)));
    main.runUntilIdle();
    EXPECT_EQ(actions->performed, std::vector<ThreadAction>{ThreadAction::trash()});
}

// Archive is allowed by one rule for its key, its buttons and the palette: the thread read in a
// to-do place is archived by the key as by the reading pane's button.
TEST_F(KeyboardMonitorTest, TheArchiveKeyArchivesTheThreadReadInATodoPlace) {
    auto list = storedTodoList(main.executor());
    model->todos.set(list);
    model->showTodoPlace(TodoPlace::todos);
    model->selectedRow.set(std::nullopt);
    model->openThread.set(model->layout->thread(rowOf("t2")));
    ASSERT_TRUE(model->triageModel.readingTarget());
    EXPECT_TRUE(monitor.handle(typing("a")));
    main.runUntilIdle();
    EXPECT_EQ(actions->performed, std::vector<ThreadAction>{ThreadAction::archive()});
}

// The reading pane's reply keys are the shortcut table's strokes of its replies, run through the
// command table while a thread is open and no tray covers it. Where the pane cannot answer (its
// buttons are off) the key is still the pane's, which shows the action's hint.
TEST_F(KeyboardMonitorTest, TheReplyKeysActOnlyOnAnOpenThread) {
    EXPECT_FALSE(monitor.handle(typing("r")));
    model->openRow(rowOf("t2"));
    ASSERT_FALSE(model->threadPane->canPerform(ThreadPaneAction::forward));
    EXPECT_TRUE(monitor.handle(typing("r")));
    EXPECT_TRUE(monitor.handle(typing("r", kShift)));
    EXPECT_TRUE(monitor.handle(typing("f")));
    EXPECT_EQ(model->threadPane->hintedAction.get(), ThreadPaneAction::forward);
    EXPECT_FALSE(monitor.handle(typing("f", kShift)));
}

TEST_F(KeyboardMonitorTest, TheQuickSwitchTakesEveryKeyWhileActiveAndEndsByEscapeOrReleasingCtrl) {
    listAccounts(2);
    addQuickSwitch();
    EXPECT_TRUE(monitor.handle(press(Key::tab, kCtrl)));
    ASSERT_TRUE(quickSwitch->isActive.get());
    EXPECT_TRUE(monitor.handle(typing("j")));
    EXPECT_EQ(selected(), "t1");
    EXPECT_TRUE(monitor.handle(press(Key::escape)));
    EXPECT_FALSE(quickSwitch->isActive.get());
    EXPECT_EQ(model->currentPlace(), Place::all());

    EXPECT_TRUE(monitor.handle(press(Key::tab, kCtrl)));
    KeyEvent release;
    release.type = KeyEvent::Type::modifiersChanged;
    EXPECT_FALSE(monitor.handle(release));
    EXPECT_FALSE(quickSwitch->isActive.get());
    EXPECT_NE(model->currentPlace(), Place::all());

    EXPECT_TRUE(monitor.handle(press(Key::tab, kCtrl)));
    monitor.applicationDidResignActive();
    EXPECT_FALSE(quickSwitch->isActive.get());
}

TEST_F(KeyboardMonitorTest, CtrlTabWithOneAccountGoesOnToTheRestOfTheRouting) {
    listAccounts(1);
    addQuickSwitch();
    EXPECT_FALSE(monitor.handle(press(Key::tab, kCtrl)));
    EXPECT_FALSE(quickSwitch->isActive.get());
}

TEST_F(KeyboardMonitorTest, AClickInsideTheTrayKeepsItAndOneElsewhereClosesItAndIsSwallowed) {
    model->trays.openTray(InboxModel::Tray{InboxTray::Snooze{}});
    model->trays.trayFrame = Rect{{200, 50}, {300, 200}};
    model->showsFocusRing.set(true);
    EXPECT_FALSE(monitor.handle(click(Point{250, 100})));
    EXPECT_TRUE(model->trays.tray.get());
    EXPECT_FALSE(model->showsFocusRing.get());
    // Outside the content (the title bar) nothing closes.
    EXPECT_FALSE(monitor.handle(click(std::nullopt)));
    EXPECT_TRUE(model->trays.tray.get());
    EXPECT_TRUE(monitor.handle(click(Point{10, 10})));
    EXPECT_FALSE(model->trays.tray.get());
    EXPECT_FALSE(monitor.handle(click(Point{10, 10})));
}

// A tray opened by a click and closed from the keyboard (Return on Save, Escape, Space on Cancel)
// hands the keyboard back to the list, where the ring shows it; one closed by a click does not.
TEST_F(KeyboardMonitorTest, ATrayClosedFromTheKeyboardLeavesTheRingWhereTheKeyboardGoes) {
    const InboxModel::Tray editor{InboxTray::SpaceEditor{}};
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "closed by a key" : "closed by a click");
        EXPECT_FALSE(monitor.handle(click(Point{10, 10})));
        model->trays.openTray(editor);
        ASSERT_FALSE(model->showsFocusRing.get());
        if (byKey) {
            // The key reaches a control of the tray, which closes it once the monitor has passed it on.
            EXPECT_FALSE(monitor.handle(inText(press(Key::tab))));
            EXPECT_FALSE(model->showsFocusRing.get());
        } else {
            model->trays.trayFrame = Rect{{200, 50}, {300, 200}};
            EXPECT_FALSE(monitor.handle(click(Point{250, 100})));
        }
        model->trays.closeTray();
        EXPECT_EQ(model->showsFocusRing.get(), byKey);
        EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::list);
    }
    // Opened from a control of the sidebar (New space), the editor gives the keyboard back there:
    // the ring would take it on to the chosen place.
    model->keyboardRegion.set(InboxModel::KeyboardRegion::sidebar);
    model->showsFocusRing.set(false);
    model->trays.openTray(editor);
    EXPECT_FALSE(monitor.handle(inText(press(Key::tab))));
    model->trays.closeTray();
    EXPECT_FALSE(model->showsFocusRing.get());
    EXPECT_EQ(model->keyboardRegion.get(), InboxModel::KeyboardRegion::sidebar);
}

TEST_F(KeyboardMonitorTest, AnOpenTrayTakesTheListKeysAndTypesIntoItsText) {
    model->trays.openTray(InboxModel::Tray{InboxTray::From{}});
    EXPECT_TRUE(monitor.handle(typing("b")));
    EXPECT_TRUE(monitor.handle(typing("o")));
    EXPECT_TRUE(monitor.handle(press(Key::backSpace)));
    EXPECT_EQ(model->trays.senderSearch.get(), "b");
    // Keys the tray has no use for stay away from the list behind it.
    EXPECT_TRUE(monitor.handle(press(Key::left)));
    EXPECT_EQ(selected(), "t1");
    EXPECT_TRUE(monitor.handle(press(Key::escape)));
    EXPECT_FALSE(model->trays.tray.get());
}

// Whichever surface holds the keyboard gets the keys: a text field outside the open tray (a reply
// focused through the accessibility bus) types its letters and Return and moves by its arrows,
// while the tray's own field still chooses by Return. Escape closes the tray from either.
TEST_F(KeyboardMonitorTest, UnderATrayAFieldOutsideItKeepsItsKeys) {
    model->trays.openTray(InboxModel::Tray{InboxTray::Snooze{}});
    for (const KeyEvent& key : {press(Key::return_), press(Key::down), press(Key::up), typing("c"), typing("s"),
                                press(Key::delete_)}) {
        SCOPED_TRACE(key.characters.empty() ? "special key" : key.characters);
        EXPECT_FALSE(monitor.handle(inText(key)));
        EXPECT_TRUE(model->trays.tray.get());
    }
    main.runUntilIdle();
    EXPECT_TRUE(actions->performed.empty());

    KeyEvent inTrayField = inText(press(Key::return_));
    inTrayField.focusInTray = true;
    EXPECT_TRUE(monitor.handle(inTrayField));
    main.runUntilIdle();
    EXPECT_FALSE(model->trays.tray.get());
    EXPECT_EQ(actions->performed.size(), 1u);

    model->trays.openTray(InboxModel::Tray{InboxTray::Snooze{}});
    EXPECT_TRUE(monitor.handle(inText(press(Key::escape))));
    EXPECT_FALSE(model->trays.tray.get());
}

// Space and Return on a button of an open tray (the space editor's Cancel, a snooze row, a
// settings tray's Cancel) reach that button, which presses itself; Return in the tray's field or on
// its panel stays the tray's own (Save, the highlighted row, Remove).
TEST_F(KeyboardMonitorTest, OnAButtonOfAnOpenTraySpaceAndReturnAreTheButtonsOwn) {
    const auto inTray = [](KeyEvent event, bool onButton) {
        event.focusInTray = true;
        event.focusOnButton = onButton;
        event.hasTextFocus = !onButton;
        return event;
    };
    KeyEvent space = typing(" ");
    space.key = Key::space;
    const std::vector<KeyEvent> presses{space, press(Key::return_), press(Key::keypadEnter), press(Key::return_, kShift)};

    auto spaces = std::make_shared<SavingSpaceEditing>();
    model->triageModel.spaceEditing = spaces;
    for (const bool editor : {true, false}) {
        SCOPED_TRACE(editor ? "space editor" : "snooze tray");
        if (editor) {
            model->triageModel.openSpaceEditor(std::nullopt, SpaceEditorState::Field::name);
            model->triageModel.setSpaceName("Work");
        } else {
            model->trays.openTray(InboxModel::Tray{InboxTray::Snooze{}});
        }
        for (const KeyEvent& key : presses) EXPECT_FALSE(monitor.handle(inTray(key, true)));
        main.runUntilIdle();
        ASSERT_TRUE(model->trays.tray.get());
        if (editor) EXPECT_EQ(model->triageModel.spaceEditor.get()->name, "Work");
        EXPECT_TRUE(monitor.handle(inTray(press(Key::return_), false)));
        main.runUntilIdle();
        EXPECT_FALSE(model->trays.tray.get());
    }
    EXPECT_EQ(spaces->saved.size(), 1u);
    EXPECT_EQ(actions->performed.size(), 1u);

    auto settings = std::make_shared<RecordingSettings>();
    monitor.settings = settings;
    settings->tray = true;
    for (const KeyEvent& key : presses) EXPECT_FALSE(monitor.handle(inTray(key, true)));
    EXPECT_EQ(settings->confirmations, 0);
    EXPECT_TRUE(monitor.handle(press(Key::return_)));
    EXPECT_EQ(settings->confirmations, 1);
}

TEST_F(KeyboardMonitorTest, TextTypedIntoATrayKeepsItsCaseAndLayout) {
    model->trays.openTray(InboxModel::Tray{InboxTray::From{}});
    EXPECT_TRUE(monitor.handle(typing("a", kShift)));
    EXPECT_TRUE(monitor.handle(typing("n")));
    // The J key of a Cyrillic layout types its own letter into the search.
    EXPECT_TRUE(monitor.handle(typing("j", {}, "о")));
    EXPECT_EQ(model->trays.senderSearch.get(), "Anо");
}

// Ctrl with a number and Ctrl+T are the window's actions: the monitor passes them on, and Today
// itself resets the to-do pane, closes the thread and says where it went.
TEST_F(KeyboardMonitorTest, CtrlWithADigitAndCtrlTPassToTheWindowsActions) {
    SidebarSnapshot snapshot;
    snapshot.spaces = {{"s1", "Home"}};
    model->sidebar.set(std::move(snapshot));
    EXPECT_FALSE(monitor.handle(typing("1", kCtrl)));
    EXPECT_EQ(model->currentPlace(), Place::all());

    auto list = storedTodoList(main.executor());
    showLocalTodos(*list, {listedTodo("t1")});
    list->selectedID.set("t1");
    list->pane.set(TodoPaneState{.todoID = "t1", .hasKeyboard = true});
    model->todos.set(list);
    std::vector<std::string> spoken;
    model->announce = [&spoken](std::string text) { spoken.push_back(std::move(text)); };
    model->openRow(rowOf("t2"));
    EXPECT_FALSE(monitor.handle(typing("t", kCtrl)));
    EXPECT_FALSE(list->place.get());
    model->showTodoPlace(TodoPlace::today);
    EXPECT_EQ(list->place.get(), TodoPlace::today);
    // Today lists no undated to-do: its first row is none, and the fresh pane follows it.
    EXPECT_EQ(list->pane.get(), TodoPaneState{});
    EXPECT_FALSE(model->openThread.get());
    EXPECT_EQ(spoken, std::vector<std::string>{"Today"});
    model->announce = nullptr;
}

class PaletteKeysTest : public KeyboardMonitorTest {
protected:
    void SetUp() override {
        KeyboardMonitorTest::SetUp();
        monitor.palette = palette;
        ASSERT_TRUE(monitor.handle(typing("k", kCtrl)));
        ASSERT_TRUE(palette->opened);
    }
    std::shared_ptr<RecordingPalette> palette = std::make_shared<RecordingPalette>();
};

TEST_F(PaletteKeysTest, PrintableTextIsAppendedAndKeysThatTypeNothingAreNot) {
    const struct {
        const char* name;
        KeyEvent event;
        std::string query;
    } cases[] = {
        {"a letter", typing("a"), "a"},
        {"a capital", typing("b", kShift), "aB"},
        {"the active layout's letter", typing("j", {}, "о"), "aBо"},
        {"an emoji", typing("", {}, "😀"), "aBо😀"},
        {"a function key", press(Key::other), "aBо😀"},
        {"a right arrow", press(Key::right), "aBо😀"},
        {"a control character", typing("", {}, "\x1b"), "aBо😀"},
        {"a space", typing(" "), "aBо😀 "},
        {"delete", press(Key::backSpace), "aBо😀"},
        {"delete again", press(Key::backSpace), "aBо"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(monitor.handle(c.event));
        EXPECT_EQ(palette->query(), c.query);
    }
    // Nothing of it reached the list.
    EXPECT_EQ(selected(), "t1");
}

// Ctrl with a digit leaves the palette for that place through the place keys' command.
TEST_F(PaletteKeysTest, CtrlWithADigitClosesItAndRunsThePlaceKey) {
    SidebarSnapshot snapshot;
    snapshot.spaces = {{"s1", "Home"}, {"s2", "Work"}};
    model->sidebar.set(std::move(snapshot));
    std::vector<int> shown;
    model->commands.bind("show-space", {.isAvailable = [](int) { return true; },
                                        .perform = [&shown](int number) { shown.push_back(number); }});
    EXPECT_TRUE(monitor.handle(typing("2", kCtrl)));
    EXPECT_FALSE(palette->opened);
    EXPECT_EQ(shown, std::vector<int>{2});
}

TEST_F(PaletteKeysTest, DeleteOnAnEmptyQueryAndTabAreConsumedWithoutEffect) {
    EXPECT_TRUE(monitor.handle(press(Key::backSpace)));
    EXPECT_TRUE(monitor.handle(press(Key::tab)));
    EXPECT_EQ(palette->query(), "");
    EXPECT_TRUE(palette->opened);
}

TEST_F(PaletteKeysTest, ReturnRunsTheHighlightedCommandAndWithNoneKeepsThePaletteOpen) {
    EXPECT_TRUE(monitor.handle(press(Key::return_)));
    EXPECT_TRUE(palette->opened);
    EXPECT_TRUE(monitor.handle(press(Key::down)));
    EXPECT_TRUE(monitor.handle(press(Key::up)));
    EXPECT_EQ(palette->moves, (std::vector<int>{1, -1}));

    int runs = 0;
    PaletteCommand command;
    command.id = "archive";
    command.run = [&runs] { ++runs; };
    palette->highlighted = command;
    EXPECT_TRUE(monitor.handle(press(Key::keypadEnter)));
    EXPECT_FALSE(palette->opened);
    EXPECT_EQ(runs, 1);
}

TEST_F(PaletteKeysTest, CtrlKClosesItAndEscapeAndOutsideClicksDoToo) {
    EXPECT_TRUE(monitor.handle(typing("k", kCtrl)));
    EXPECT_FALSE(palette->opened);
    palette->open();
    EXPECT_FALSE(monitor.handle(click(Point{150, 150})));
    EXPECT_TRUE(palette->opened);
    EXPECT_TRUE(monitor.handle(click(Point{10, 10})));
    EXPECT_FALSE(palette->opened);
    palette->open();
    EXPECT_TRUE(monitor.handle(press(Key::escape)));
    EXPECT_FALSE(palette->opened);
}

TEST_F(PaletteKeysTest, UnderTextFocusThePalettesFieldTypesItself) {
    KeyEvent inField = typing("a");
    inField.hasTextFocus = true;
    EXPECT_FALSE(monitor.handle(inField));
    EXPECT_EQ(palette->query(), "");
}

TEST_F(KeyboardMonitorTest, WithSettingsOpenOnlyTheirKeysAndAnOpenInboxTrayRun) {
    auto settings = std::make_shared<RecordingSettings>();
    auto palette = std::make_shared<RecordingPalette>();
    monitor.settings = settings;
    monitor.palette = palette;
    EXPECT_FALSE(monitor.handle(typing("j")));
    EXPECT_FALSE(monitor.handle(typing("a")));
    EXPECT_EQ(selected(), "t1");
    EXPECT_TRUE(monitor.handle(typing("1", kCtrl)));
    EXPECT_EQ(model->currentPlace(), Place::all());

    EXPECT_TRUE(monitor.handle(press(Key::down)));
    EXPECT_EQ(settings->sectionMoves, std::vector<bool>{true});
    EXPECT_TRUE(settings->ring);
    settings->tray = true;
    EXPECT_TRUE(monitor.handle(press(Key::return_)));
    EXPECT_EQ(settings->confirmations, 1);
    EXPECT_TRUE(monitor.handle(press(Key::escape)));
    EXPECT_FALSE(settings->tray);

    model->trays.openTray(InboxModel::Tray{InboxTray::Snooze{}});
    EXPECT_TRUE(monitor.handle(press(Key::escape)));
    EXPECT_FALSE(model->trays.tray.get());
    EXPECT_TRUE(settings->opened);

    EXPECT_TRUE(monitor.handle(typing("k", kCtrl)));
    EXPECT_FALSE(settings->opened);
    EXPECT_TRUE(palette->opened);
}

TEST_F(KeyboardMonitorTest, TheSettingsModelAnswersTheSettingsKeys) {
    auto manager = std::make_shared<ScriptedAccountManager>();
    const auto settings =
        SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
    settings->connect(manager, nullptr, nullptr);
    settings->accounts().set({AccountSummary{.id = "1", .email = "ann@example.com"}});
    monitor.settings = std::make_shared<SettingsModelKeys>(settings);
    int endedEditing = 0;
    monitor.endEditing = [&] { ++endedEditing; };

    // Ctrl+, opens the settings where they were last.
    EXPECT_TRUE(monitor.handle(typing(",", kCtrl)));
    EXPECT_TRUE(settings->isOpen().get());
    EXPECT_EQ(settings->section().get(), SettingsModel::Section::accounts);

    // Tab lets the toolkit move the focus and turns the ring on.
    EXPECT_FALSE(monitor.handle(press(Key::tab)));
    EXPECT_TRUE(settings->showsFocusRing().get());
    settings->showsFocusRing().set(false);
    EXPECT_TRUE(monitor.handle(press(Key::down)));
    EXPECT_TRUE(monitor.handle(press(Key::down)));
    EXPECT_EQ(settings->section().get(), SettingsModel::Section::privacy);
    EXPECT_TRUE(settings->showsFocusRing().get());
    EXPECT_TRUE(monitor.handle(press(Key::up)));
    EXPECT_EQ(settings->section().get(), SettingsModel::Section::spaces);
    // Up at the first section stays there.
    EXPECT_TRUE(monitor.handle(press(Key::up)));
    EXPECT_TRUE(monitor.handle(press(Key::up)));
    EXPECT_EQ(settings->section().get(), SettingsModel::Section::accounts);
    // On a section's own controls the arrows are theirs.
    for (const Key arrow : {Key::down, Key::up}) EXPECT_FALSE(monitor.handle(onForm(press(arrow))));
    EXPECT_EQ(settings->section().get(), SettingsModel::Section::accounts);

    // With a tray, Escape closes it and Return confirms it, which removes the account.
    settings->toggleTray(SettingsModel::Tray::removeAccount("1"));
    EXPECT_TRUE(monitor.handle(press(Key::escape)));
    EXPECT_EQ(settings->tray().get(), std::nullopt);
    EXPECT_TRUE(settings->isOpen().get());
    settings->toggleTray(SettingsModel::Tray::removeAccount("1"));
    EXPECT_TRUE(monitor.handle(press(Key::return_)));
    main.runUntilIdle();
    EXPECT_EQ(manager->removals, std::vector<std::string>{"1"});
    EXPECT_EQ(settings->tray().get(), std::nullopt);

    // Escape in a field only ends the editing; the next one closes the settings.
    KeyEvent inField = press(Key::escape);
    inField.hasTextFocus = true;
    EXPECT_TRUE(monitor.handle(inField));
    EXPECT_EQ(endedEditing, 1);
    EXPECT_TRUE(settings->isOpen().get());
    EXPECT_TRUE(monitor.handle(press(Key::escape)));
    EXPECT_FALSE(settings->isOpen().get());
    monitor.endEditing = nullptr;
}

// The composer's figures start at the key: the new-mail key from the list, and a key typed into
// the open composer's text; a key of another field, one with Ctrl or one still composing starts none.
TEST_F(KeyboardMonitorTest, TheNewMailKeyAndKeysTypedIntoTheComposerStartTheirJumps) {
    SignpostRecorder recorder;
    Signposter poster{"velmo", "Budgets", recorder};
    JumpTimer jumps{[] { return 0.0; }, poster};
    monitor.jumps = &jumps;
    bool composerOpen = false;
    monitor.routes.composerIsOpen = [&] { return composerOpen; };
    monitor.routes.composerKeys = [&](const KeyEvent& event) {
        if (!event.hasTextFocus && event.characters == "c") composerOpen = true;
        return !event.hasTextFocus;
    };
    EXPECT_TRUE(monitor.handle(typing("c")));
    EXPECT_EQ(jumps.openKind(), JumpTimer::Kind::composerOpen);

    const struct {
        const char* name;
        KeyEvent event;
        std::optional<JumpTimer::Kind> kind;
    } cases[] = {
        {"a letter", inText(typing("h")), JumpTimer::Kind::composerKey},
        {"a capital", inText(typing("h", kShift)), JumpTimer::Kind::composerKey},
        {"Ctrl with a letter", inText(typing("b", kCtrl)), std::nullopt},
        {"a key that types nothing", inText(press(Key::left)), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jumps.begin(JumpTimer::Kind::selection);
        jumps.markApplied();
        jumps.idle();
        (void)monitor.handle(c.event);
        EXPECT_EQ(jumps.openKind(), c.kind);
    }
    KeyEvent composing = inText(typing("h"));
    composing.isComposing = true;
    (void)monitor.handle(composing);
    EXPECT_EQ(jumps.openKind(), std::nullopt) << "an input method's preedit is not yet the body's text";
    monitor.jumps = &JumpTimer::shared();
}

}  // namespace
}  // namespace velmo
