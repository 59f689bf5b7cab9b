// The keyboard monitor driving the real palette model over a real inbox model.
#include "ui/window/command_palette_keys.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/async/manual_main_executor.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/palette/command_palette_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/palette/palette_recents.hpp"
#include "ui/window/keyboard_monitor.hpp"

namespace velmo {
namespace {

// A fixed zone and a fixed noon keep the inbox's dates the same on whatever machine and day the
// test runs.
const Calendar kKeysYork = *Calendar::gregorian("America/New_York", "en_US");
const InboxModel::Date kKeysNow = *kKeysYork.dateFrom({2026, 11, 2, 12, 0, 0});

KeyEvent paletteKey(KeyEvent::Key which) {
    KeyEvent event;
    event.key = which;
    return event;
}

KeyEvent paletteCharacter(std::string character, KeyEvent::Modifiers held = {}) {
    KeyEvent event;
    // Copied first and moved second: in the other order characters would be read from a moved-from
    // string.
    event.characters = character;
    event.text = std::move(character);
    event.modifiers = held;
    return event;
}

// Goes through one use of the palette by key events alone: Ctrl+K opens it, a letter filters, the
// arrows move, and Return runs the highlighted command and closes. The checks read the model
// directly, so a key lost on the way to it shows.
TEST(CommandPaletteKeys, TypingMovingAndReturnReachThePaletteModel) {
    ManualMainExecutor main;
    auto inbox = InboxModel::make(InboxModel::Options{
        .source = std::make_shared<ScriptedInboxSource>(),
        .calendar = kKeysYork,
        .locale = *Locale::named("en_US"),
        .clock = [] { return kKeysNow; },
        .actionClock = [] { return kKeysNow; },
        .mainExecutor = main.executor(),
    });
    auto palette = std::make_shared<CommandPaletteModel>(CommandPaletteModel::Options{
        .inbox = inbox,
        .registry = std::make_shared<CommandRegistry>(),
        .recents = std::make_shared<PaletteRecents>(nullptr, "recents", 16),
    });
    palette->frame = {{100, 100}, {400, 300}};
    KeyboardMonitor monitor;
    monitor.model = inbox;
    monitor.palette = std::make_shared<CommandPaletteKeys>(palette);
    // Kept in a named local so that the binding lasts through the key events below.
    const Subscription bound = monitor.bindCommands();

    EXPECT_TRUE(monitor.handle(paletteCharacter("k", {.control = true})));
    ASSERT_TRUE(palette->isOpen.get());
    EXPECT_EQ(monitor.palette->frame(), palette->frame);
    EXPECT_TRUE(monitor.handle(paletteCharacter("f")));
    EXPECT_EQ(palette->query.get(), "f");
    // More than one command is needed for the arrows to have somewhere to go.
    ASSERT_GT(palette->allCommands().size(), 1u);
    EXPECT_EQ(palette->highlightedID.get(), "goTo.stack.fyi");

    EXPECT_TRUE(monitor.handle(paletteKey(KeyEvent::Key::down)));
    EXPECT_TRUE(monitor.handle(paletteKey(KeyEvent::Key::up)));
    // Down and up count as two moves although the highlight ends where it began, so Return below
    // still runs goTo.stack.fyi.
    EXPECT_EQ(palette->keyboardMoves.get(), 2);
    EXPECT_TRUE(monitor.handle(paletteKey(KeyEvent::Key::return_)));
    EXPECT_FALSE(palette->isOpen.get());
    EXPECT_EQ(palette->query.get(), "");
    EXPECT_EQ(inbox->query->destination, Destination::stack(StackKind::fyi));

    // The owners let go one by one, and the executor then runs what work is left before it is
    // destroyed.
    palette.reset();
    monitor.palette.reset();
    monitor.model.reset();
    inbox.reset();
    main.runUntilNoWork();
}

}  // namespace
}  // namespace velmo
