#pragma once
// The interface-model library's own facts.
#include <string_view>

#include "core/store/velmo_core.hpp"

namespace velmo::VelmoUI {

// The library ships with the core and carries its version.
[[nodiscard]] inline std::string_view version() noexcept { return VelmoCore::version(); }

}  // namespace velmo::VelmoUI
