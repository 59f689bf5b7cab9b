#include "ui/palette/command_registry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

PaletteCommand registryCommand(std::string id, std::string title = "") {
    return PaletteCommand{.id = std::move(id), .title = std::move(title)};
}

CommandRegistry::Provider providerYielding(std::vector<PaletteCommand> commands) {
    return [commands](const CommandContext&) { return commands; };
}

// "id/title" of each collected command, in order.
std::vector<std::string> registryCollected(const CommandRegistry& registry, const CommandContext& context = {}) {
    std::vector<std::string> names;
    for (const PaletteCommand& kept : registry.commands(context)) names.push_back(kept.id + "/" + kept.title);
    return names;
}

TEST(CommandRegistry, CollectsInRegistrationOrderAndReplacesAProviderInPlace) {
    CommandRegistry registry;
    EXPECT_TRUE(registry.commands({}).empty());

    registry.registerProvider("settings", providerYielding({registryCommand("Settings.open", "first")}));
    registry.registerProvider("inbox", providerYielding({registryCommand("place.all", "All"), registryCommand("goTo.later", "Later")}));
    registry.registerProvider("settings", providerYielding({registryCommand("Settings.open", "second")}));
    EXPECT_EQ(registryCollected(registry),
              (std::vector<std::string>{"Settings.open/second", "place.all/All", "goTo.later/Later"}));

    registry.registerCommand(registryCommand("app.quit", "Quit"));
    registry.remove("nowhere");
    EXPECT_EQ(registryCollected(registry), (std::vector<std::string>{"Settings.open/second", "place.all/All",
                                                             "goTo.later/Later", "app.quit/Quit"}));
    registry.remove("settings");
    EXPECT_EQ(registryCollected(registry), (std::vector<std::string>{"place.all/All", "goTo.later/Later", "app.quit/Quit"}));
}

TEST(CommandRegistry, KeepsTheFirstCommandOfEachId) {
    CommandRegistry registry;
    registry.registerProvider("composer", providerYielding({registryCommand("mail.new", "composer's"), registryCommand("mail.send", "Send")}));
    registry.registerProvider("inbox", providerYielding({registryCommand("mail.new", "inbox's"), registryCommand("place.all", "All"),
                                                 registryCommand("place.all", "All again")}));
    EXPECT_EQ(registryCollected(registry),
              (std::vector<std::string>{"mail.new/composer's", "mail.send/Send", "place.all/All"}));
}

TEST(CommandRegistry, HandsEveryProviderTheContext) {
    CommandRegistry registry;
    registry.registerProvider("thread", [](const CommandContext& context) {
        std::vector<PaletteCommand> commands;
        if (const auto& thread = context.thread()) commands.push_back(registryCommand("thread.open." + thread->id.threadID));
        return commands;
    });
    ThreadSummary selected;
    selected.id = ThreadID{"a1", "selected"};
    ThreadSummary open;
    open.id = ThreadID{"a1", "open"};

    EXPECT_TRUE(registryCollected(registry).empty());
    EXPECT_EQ(registryCollected(registry, {.selectedThread = selected}), (std::vector<std::string>{"thread.open.selected/"}));
    EXPECT_EQ(registryCollected(registry, {.selectedThread = selected, .openThread = open}),
              (std::vector<std::string>{"thread.open.open/"}));
    EXPECT_EQ(registryCollected(registry, {.openThread = open}), (std::vector<std::string>{"thread.open.open/"}));
}

TEST(PaletteCommand, SpeaksTitleDetailCurrentAndShortcut) {
    const struct {
        const char* name;
        PaletteCommand command;
        const char* spoken;
    } cases[] = {
        {"a shortcut", {.id = "app.redo", .title = "Redo", .key = "Ctrl+Shift+Z"}, "Redo, shortcut Control Shift Z"},
        {"detail and current", {.id = "account.a", .title = "Work", .detail = "Last used", .isCurrent = true},
         "Work, Last used, current"},
        {"escape", {.id = "x", .title = "Close", .key = "Esc"}, "Close, shortcut Escape"},
        {"control and space", {.id = "x", .title = "Search", .key = "Ctrl+Space"}, "Search, shortcut Control Space bar"},
        {"the title alone", {.id = "x", .title = "Archive"}, "Archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command.accessibilityLabel(), c.spoken);
    }
}

TEST(PaletteGroup, TheTenSectionsInTheirOrder) {
    const PaletteGroup groups[] = {PaletteGroup::recent, PaletteGroup::todo,  PaletteGroup::spaces,
                                   PaletteGroup::accounts, PaletteGroup::thread, PaletteGroup::goTo,
                                   PaletteGroup::mail,   PaletteGroup::view,  PaletteGroup::editSpaces,
                                   PaletteGroup::app};
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < std::size(groups); ++i) {
        titles.push_back(groups[i].title);
        if (i > 0) EXPECT_LT(groups[i - 1].order, groups[i].order) << groups[i].id;
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Recent", "To-do", "Spaces", "Accounts", "Thread", "Go to", "Mail",
                                                "View", "Edit spaces", "Velmo"}));
    EXPECT_EQ(PaletteGroup::app, (PaletteGroup{"app", "Velmo", 80}));
    EXPECT_NE(PaletteGroup::app, (PaletteGroup{"app", "Velmo", 81}));
}

}  // namespace
}  // namespace velmo
