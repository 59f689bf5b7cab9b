#pragma once
#include <filesystem>
#include <string>

namespace velmo::detail {

// The export after the name rule: the first free name from `safeName` in the folder, which must
// lie directly in it.
std::filesystem::path exportUnderName(const std::filesystem::path& source, const std::string& safeName,
                                      const std::filesystem::path& folder);

}  // namespace velmo::detail
