#pragma once
#include <variant>

#include "ui/design/glyph.hpp"
#include "ui/design/icon.hpp"

namespace velmo {

// A pictogram of the interface: an icon of the drawn set or a glyph made in code. Equal by case
// and payload; std::hash of the variant hashes the payload by its raw text.
using Symbol = std::variant<Icon, Glyph>;

}  // namespace velmo
