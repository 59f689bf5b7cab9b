#pragma once
#include <memory>
#include <vector>

#include "ui/palette/palette_command.hpp"

namespace velmo {

class AppSession;

// One palette command per icon choice, in the choices' order ("App icon: Light" …, "App icon: A
// different one every day"), the stored choice marked current. Each holds the session weakly:
// run after it is gone, nothing happens; else it stores the choice and shows its icon.
[[nodiscard]] std::vector<PaletteCommand> appIconCommands(const std::shared_ptr<AppSession>& session);

}  // namespace velmo
