#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace velmo {

// A path given at launch that begins with "~": the home folder alone for "~", else the rest inside
// it for "~/..."; none for "~name" (another user's home) or when the home folder is unknown.
[[nodiscard]] std::optional<std::filesystem::path> homeRelativePath(std::string_view text,
                                                                    const std::optional<std::filesystem::path>& home);

// Where a mail database given at launch lies, and the folder its composer keeps attachment copies
// in: beside it, named after the file without its extension and "-drafts".
struct StoreLocation {
    std::filesystem::path database;
    std::filesystem::path drafts;

    bool operator==(const StoreLocation&) const = default;

    // A leading "~" is the home folder; an absolute path stays where it points; any other path is
    // taken inside `supportFolder`. Every path is normalised, and a relative one that would leave
    // the support folder ("../x.sqlite", "a/../../x.sqlite") is refused, as are an empty text, a
    // path naming a folder, "~name" forms, and a path whose base folder is unknown.
    [[nodiscard]] static std::optional<StoreLocation> resolve(std::string_view text,
                                                              const std::optional<std::filesystem::path>& supportFolder,
                                                              const std::optional<std::filesystem::path>& home);
    // The database file a location names for `database` and the drafts folder beside it.
    [[nodiscard]] static StoreLocation beside(const std::filesystem::path& database);

    // Whether two paths name one file: one inode when both exist (links and other spellings
    // included), else the same normalised absolute path.
    [[nodiscard]] static bool isSameFile(const std::filesystem::path& first, const std::filesystem::path& second);
};

}  // namespace velmo
