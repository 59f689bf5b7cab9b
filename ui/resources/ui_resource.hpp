#pragma once
#include <optional>
#include <string_view>

namespace velmo {

// A resource file of the interface library, compiled into it from ui/resources/<subfolder>/ at
// build time, so nothing is looked up on disk at run time. Absent when no such file was built in.
[[nodiscard]] std::optional<std::string_view> uiResource(std::string_view name, std::string_view extension,
                                                         std::string_view subfolder);

}  // namespace velmo
