#pragma once
#include <cstdint>

namespace velmo {

// The composer's fields, in the order the composer shows them; the composer model names it as
// its nested `Field`.
enum class ComposerField : std::uint8_t { to, cc, bcc, subject, body };

}  // namespace velmo
