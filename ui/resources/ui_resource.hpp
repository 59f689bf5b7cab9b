#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo {

// A resource file of the interface library, compiled into it from ui/resources/<subfolder>/ at
// build time, so nothing is looked up on disk at run time. Absent when no such file was built in.
[[nodiscard]] std::optional<std::string_view> uiResource(std::string_view name, std::string_view extension,
                                                         std::string_view subfolder);
// The direct files of ui/resources/<subfolder>/, each as its name with extension and its bytes, in
// name order; none when the folder was not built in.
[[nodiscard]] std::vector<std::pair<std::string, std::string_view>> uiResourceFolder(std::string_view subfolder);

}  // namespace velmo
