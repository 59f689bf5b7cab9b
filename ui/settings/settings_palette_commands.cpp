// The settings window in the command palette: one command opens it where it was, one per section
// opens it there.
#include <cstddef>
#include <utility>

#include "ui/commands/shortcuts.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {

std::vector<PaletteCommand> SettingsModel::paletteCommands() {
    const std::weak_ptr<SettingsModel> weak = weak_from_this();
    std::vector<PaletteCommand> commands;
    commands.reserve(kSections.size() + 1);
    std::optional<std::string> key;
    if (const std::optional<KeyStroke> stroke = Shortcuts::stroke(ShortcutAction::settings)) key = stroke->hint();
    commands.push_back(PaletteCommand{
        .id = "settings.open",
        .title = "Settings",
        .keywords = {"Preferences", "Options"},
        .key = std::move(key),
        .group = PaletteGroup::app,
        .command = CommandCall::of(ShortcutAction::settings),
        .run =
            [weak] {
                if (const auto model = weak.lock()) model->open();
            },
    });
    // The window runs these through its command table, the sections by their place in the list.
    for (std::size_t index = 0; index < kSections.size(); ++index) {
        const Section section = kSections[index];
        commands.push_back(PaletteCommand{
            .id = "settings." + std::string(rawValue(section)),
            .title = std::string(title(section)),
            .detail = "Settings",
            .keywords = {"Settings", "Preferences"},
            .group = PaletteGroup::app,
            .command = CommandCall{"settings-section", static_cast<int>(index)},
            .run =
                [weak, section] {
                    if (const auto model = weak.lock()) model->open(section);
                },
        });
    }
    return commands;
}

}  // namespace velmo
