/*
 * Turns the text of a launch path into a database path with its drafts folder, and tells whether
 * two paths mean one file. Resolving picks a base by the first character, normalises the result
 * and refuses what has no file name, all on the text alone. Only the comparison looks at the disk.
 */
#include "ui/session/store_location.hpp"

#include <string>
#include <system_error>

namespace velmo {
namespace {

// A relative path that, once normalised, still lies below its base: not the base itself and no
// step out of it.
bool staysInside(const std::filesystem::path& normal) {
    if (normal.empty() || normal == ".") return false;
    // Normalising leaves ".." only at the front of a relative path, so the first part decides:
    // "a/../../x" becomes "../x" and is refused.
    const auto first = normal.begin();
    return first == normal.end() || *first != "..";
}

}  // namespace

std::optional<std::filesystem::path> homeRelativePath(std::string_view text,
                                                     const std::optional<std::filesystem::path>& home) {
    if (text.empty() || text.front() != '~') return std::nullopt;
    // Only the user's own home: "~name" would name another user's.
    if (text.size() > 1 && text[1] != '/') return std::nullopt;
    if (!home || home->empty()) return std::nullopt;
    // For "~" alone the rest is empty, and joining it leaves a trailing slash: "/home/ann/" has no
    // file name, so resolve() refuses it.
    const std::string_view rest = text.size() > 1 ? text.substr(2) : std::string_view();
    return *home / std::filesystem::path(rest);
}

StoreLocation StoreLocation::beside(const std::filesystem::path& database) {
    // Only the last extension goes: "mail.old.db" gives "mail.old-drafts".
    std::filesystem::path drafts = database.parent_path() / (database.stem().string() + "-drafts");
    return StoreLocation{database, std::move(drafts)};
}

std::optional<StoreLocation> StoreLocation::resolve(std::string_view text,
                                                    const std::optional<std::filesystem::path>& supportFolder,
                                                    const std::optional<std::filesystem::path>& home) {
    if (text.empty()) return std::nullopt;
    std::filesystem::path database;
    if (text.front() == '~') {
        std::optional<std::filesystem::path> inHome = homeRelativePath(text, home);
        if (!inHome) return std::nullopt;
        database = inHome->lexically_normal();
    } else if (text.front() == '/') {
        database = std::filesystem::path(text).lexically_normal();
    } else {
        if (!supportFolder || supportFolder->empty()) return std::nullopt;
        const std::filesystem::path relative = std::filesystem::path(text).lexically_normal();
        if (!staysInside(relative)) return std::nullopt;
        database = (*supportFolder / relative).lexically_normal();
    }
    if (!database.has_filename()) return std::nullopt;
    return beside(database);
}

bool StoreLocation::isSameFile(const std::filesystem::path& first, const std::filesystem::path& second) {
    std::error_code error;
    if (std::filesystem::exists(first, error) && std::filesystem::exists(second, error)) {
        const bool same = std::filesystem::equivalent(first, second, error);
        // If the comparison itself fails, the normalised paths decide instead.
        if (!error) return same;
    }
    const auto normal = [](const std::filesystem::path& path) {
        std::error_code ignored;
        const std::filesystem::path made = std::filesystem::weakly_canonical(path, ignored);
        // Links are resolved in the part of the path that exists; when that fails, the absolute
        // path is used.
        return (ignored ? std::filesystem::absolute(path, ignored) : made).lexically_normal();
    };
    return normal(first) == normal(second);
}

}  // namespace velmo
