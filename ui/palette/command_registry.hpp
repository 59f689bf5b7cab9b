#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/palette/palette_command.hpp"

namespace velmo {

// Where each area of the application offers its palette commands: one provider per area id, asked
// afresh at every rebuild of the palette. One per session; main thread only. A provider holds its
// area weakly where the area may go, and yields nothing once it has gone.
class CommandRegistry {
public:
    using Provider = std::function<std::vector<PaletteCommand>(const CommandContext&)>;

    // Installs the area's provider at the end, or, for an id registered already, in place of the
    // old one at its position: a window that sets itself up again replaces its commands.
    // (`register` itself is a C++ keyword.)
    void registerProvider(const std::string& id, Provider provider);
    // A provider under the command's id that always yields just that command.
    void registerCommand(PaletteCommand command);
    // Removes the id's entries; the others keep their order.
    void remove(const std::string& id);

    // Every provider's commands, in registration order and each provider's own; of several with
    // one id only the first is kept. A command's index here is its position in the ranking.
    [[nodiscard]] std::vector<PaletteCommand> commands(const CommandContext& context) const;

private:
    std::vector<std::pair<std::string, Provider>> providers_;
};

}  // namespace velmo
