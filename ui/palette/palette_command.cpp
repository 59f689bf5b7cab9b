#include "ui/palette/palette_command.hpp"

namespace velmo {

const PaletteGroup PaletteGroup::accounts{"accounts", "Accounts", 20};

}  // namespace velmo
