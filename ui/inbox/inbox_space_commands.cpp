// The inbox's palette commands over places and spaces: changing a space's icon, marking a place
// read, moving and removing spaces, and making and editing them.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/inbox/inbox_model.hpp"

namespace velmo {
namespace {

using SpaceMenuItem = SidebarMenu::Item;
using SpaceMenuTarget = SidebarMenu::Target;

// A place the sidebar can mark read, with the key its command's id ends in and the name it shows.
struct ReadTarget {
    SpaceMenuTarget target;
    std::string key;
    std::string name;
    bool namesStack = false;  // a stack or later: within the current space
};

// Lists the candidates in the order the palette shows them, whether or not they have unread mail;
// `markAllReadCommands` drops the ones that cannot be marked.
std::vector<ReadTarget> readTargets(const std::vector<SpaceSummary>& spaces) {
    std::vector<ReadTarget> targets;
    // Five places besides the spaces: all mail, three stacks and later.
    targets.reserve(spaces.size() + 5);
    targets.push_back({SpaceMenuTarget::all(), "all", "All"});
    // The "space." part keeps a space's key apart from the fixed ones: a space with the id "later"
    // gives "space.later", not "later".
    for (const auto& space : spaces) targets.push_back({SpaceMenuTarget::space(space.id), "space." + space.id, space.name});
    const struct {
        StackKind stack;
        const char* key;
        const char* name;
    } stacks[] = {{StackKind::mustSee, "stack.mustSee", "Must see"},
                  {StackKind::fyi, "stack.fyi", "FYI"},
                  {StackKind::low, "stack.low", "Low priority"}};
    for (const auto& stack : stacks) {
        targets.push_back({SpaceMenuTarget::destination(Destination::stack(stack.stack)), stack.key, stack.name, true});
    }
    targets.push_back({SpaceMenuTarget::destination(Destination::later()), "later", "Later", true});
    return targets;
}

}  // namespace

// Each command keeps a copy of the space's id, not a reference into `sidebar->spaces`, because the
// list may be replaced between building the palette and choosing an entry.
std::vector<PaletteCommand> InboxModel::spaceIconCommands() {
    // The commands share ownership of the model, so an entry run late still finds it. The model
    // must already be held by a `shared_ptr`, or this throws; commands stored in the model itself
    // would keep it alive.
    const auto self = shared_from_this();
    std::vector<PaletteCommand> commands;
    for (const auto& space : sidebar->spaces) {
        commands.push_back({.id = "space.icon." + space.id,
                            .title = "Change icon of " + space.name + "\u2026",
                            .keywords = {"Space", "Edit"},
                            .group = PaletteGroup::editSpaces,
                            .run = [self, id = space.id] { self->trays.openTray(Tray{Tray::SpaceIcon{id}}); }});
    }
    return commands;
}

// The sidebar's own check decides which places are offered, and the same item and target are then
// performed, so palette and sidebar menu agree.
std::vector<PaletteCommand> InboxModel::markAllReadCommands() {
    const auto self = shared_from_this();
    std::vector<PaletteCommand> commands;
    // Read once while building: the detail of a stack's command names the space shown at that
    // moment, so the commands have to be built again after a change of place.
    const std::string spaceShown = currentSpaceName();
    for (auto& target : readTargets(sidebar->spaces)) {
        if (!sidebarItems.canPerformSidebarItem(SpaceMenuItem::markAllRead, target.target)) continue;
        commands.push_back({.id = "read.all." + target.key,
                            .title = "Mark all as read in " + target.name,
                            .detail = target.namesStack ? std::optional(spaceShown) : std::nullopt,
                            .keywords = {"Read", "Unread", "Clear"},
                            .group = PaletteGroup::mail,
                            .run = [self, marked = std::move(target.target)] {
                                self->sidebarItems.performSidebarItem(SpaceMenuItem::markAllRead, marked);
                            }});
    }
    return commands;
}

// Goes through the spaces in sidebar order and adds up, down and remove for each, leaving out
// moves past an end. Three spaces give 2 + 3 + 2 = 7 commands, a single one only its removal.
std::vector<PaletteCommand> InboxModel::spaceOrderCommands() {
    const auto self = shared_from_this();
    const auto& spaces = sidebar->spaces;
    std::vector<PaletteCommand> commands;
    for (std::size_t index = 0; index < spaces.size(); ++index) {
        const SpaceSummary& space = spaces[index];
        // Captures by reference, which holds because it is called within the same pass; the
        // command it builds outlives the pass and so takes its own copies.
        const auto move = [&](bool up) {
            commands.push_back({.id = std::string("space.move.") + (up ? "up" : "down") + "." + space.id,
                                .title = "Move " + space.name + (up ? " up" : " down"),
                                .keywords = {"Space", "Order", "Sort", "Edit"},
                                .group = PaletteGroup::editSpaces,
                                // Through the application's move where it set one, so it can be undone.
                                .run = [self, id = space.id, up] { self->sidebarItems.askToMoveSpace(id, up); }});
        };
        if (index > 0) move(true);
        if (index + 1 < spaces.size()) move(false);
        commands.push_back({.id = "space.remove." + space.id,
                            .title = "Remove " + space.name + "\u2026",
                            .keywords = {"Space", "Delete", "Edit"},
                            .group = PaletteGroup::editSpaces,
                            // Asks first, and only while the space is still listed.
                            .run = [self, id = space.id] { self->sidebarItems.askToRemoveSpace(id); }});
    }
    return commands;
}

// Puts the commands that make a space first, then renaming and rules for each listed space.
// Without space editing nothing is offered, whatever the templates say.
std::vector<PaletteCommand> InboxModel::spaceEditingCommands() {
    if (!triageModel.canEditSpaces()) return {};
    const auto self = shared_from_this();
    const bool offersTemplates = triageModel.canStartFromTemplate();
    const struct {
        SpaceMenuItem item;
        const char* key;
        const char* title;
        std::vector<std::string> keywords;
        bool isTemplate;
    } entries[] = {
        {SpaceMenuItem::newSpace, "new", "New space", {"Create", "Add", "Folder"}, false},
        {SpaceMenuItem::newSpaceFromMyTeam, "myTeam", "New space from My team", {"Template", "Colleagues", "Domain"}, true},
        {SpaceMenuItem::newSpaceFromVIPs, "vips", "New space from VIPs", {"Template", "People", "Important"}, true},
        {SpaceMenuItem::newSpaceFromTools, "tools", "New space from From tools",
         {"Template", "Notifications", "Automated"}, true},
    };
    std::vector<PaletteCommand> commands;
    for (const auto& entry : entries) {
        // Without templates only "new" of the four entries remains.
        if (entry.isTemplate && !offersTemplates) continue;
        std::vector<std::string> keywords{"Space"};
        keywords.insert(keywords.end(), entry.keywords.begin(), entry.keywords.end());
        // `+` cannot join two character pointers, so the first operand becomes a string, here and
        // in the title.
        commands.push_back({.id = std::string("space.create.") + entry.key,
                            .title = std::string(entry.title) + "\u2026",
                            .keywords = std::move(keywords),
                            .group = PaletteGroup::editSpaces,
                            .run = [self, item = entry.item] {
                                self->sidebarItems.performSidebarItem(item, SpaceMenuTarget::emptySpace());
                            }});
    }
    for (const auto& space : sidebar->spaces) {
        // Only spaces that `sidebarItems` also knows get these two commands; the icon and order
        // commands make no such check.
        if (!sidebarItems.hasSpace(space.id)) continue;
        // Renaming and rules differ only in item and texts, so both go through here. The target is
        // built per call and owned by the command.
        const auto edit = [&](SpaceMenuItem item, std::string id, std::string title, std::vector<std::string> keywords) {
            commands.push_back({.id = std::move(id),
                                .title = std::move(title),
                                .keywords = std::move(keywords),
                                .group = PaletteGroup::editSpaces,
                                .run = [self, item, target = SpaceMenuTarget::space(space.id)] {
                                    self->sidebarItems.performSidebarItem(item, target);
                                }});
        };
        edit(SpaceMenuItem::rename, "space.rename." + space.id, "Rename " + space.name + "\u2026",
             {"Space", "Name", "Edit"});
        edit(SpaceMenuItem::editRules, "space.rules." + space.id, "Edit rules of " + space.name + "\u2026",
             {"Space", "Rules", "Sender", "Domain", "Account", "Label", "Edit"});
    }
    return commands;
}

}  // namespace velmo
