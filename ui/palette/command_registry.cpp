#include "ui/palette/command_registry.hpp"

#include <algorithm>
#include <unordered_set>

namespace velmo {

void CommandRegistry::registerProvider(const std::string& id, Provider provider) {
    const auto found = std::find_if(providers_.begin(), providers_.end(), [&id](const auto& entry) { return entry.first == id; });
    if (found != providers_.end()) found->second = std::move(provider);
    else providers_.emplace_back(id, std::move(provider));
}

void CommandRegistry::registerCommand(PaletteCommand command) {
    std::string id = command.id;
    registerProvider(id, [command = std::move(command)](const CommandContext&) { return std::vector{command}; });
}

void CommandRegistry::remove(const std::string& id) {
    std::erase_if(providers_, [&id](const auto& entry) { return entry.first == id; });
}

std::vector<PaletteCommand> CommandRegistry::commands(const CommandContext& context) const {
    std::vector<PaletteCommand> kept;
    std::unordered_set<std::string> seen;
    // A provider may register another while it is asked: walk the entries as they stood.
    const auto entries = providers_;
    for (const auto& [id, provider] : entries) {
        for (PaletteCommand& command : provider(context)) {
            if (seen.insert(command.id).second) kept.push_back(std::move(command));
        }
    }
    return kept;
}

}  // namespace velmo
