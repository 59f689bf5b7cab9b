#pragma once
// A private scratch folder per fuzzing process, for targets that read what a user or another
// program can change on disk: each input is written there and read back through the real code.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tools/fuzz/fuzz_contract.hpp"

namespace velmo::fuzz {

// Made on first use under TMPDIR (scripts/fuzz points it into the build folder).
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmo-fuzz-XXXXXX").string();
        VELMO_FUZZ_EXPECT(::mkdtemp(pattern.data()) != nullptr);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    VELMO_FUZZ_EXPECT(file.flush().good());
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace velmo::fuzz
