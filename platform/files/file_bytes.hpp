#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace velmo {

// The whole content of a regular file, read through a memory mapping (read() where the file
// cannot be mapped, as an empty one); none when the file cannot be opened or read.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path) noexcept;

}  // namespace velmo
