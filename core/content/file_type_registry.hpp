#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmo {

// Maps a file name extension to a MIME type and back, and says which types a type is a kind of:
// a built-in table of common types first, then the shared-mime-info database of the desktop,
// where one exists.
class FileTypeRegistry {
public:
    // Reads the globs2 file and the "subclasses" and "aliases" files of the same database folder;
    // files that cannot be read leave the built-in table alone.
    explicit FileTypeRegistry(const std::string& globsFile);

    // The registry of this computer, read once from "/usr/share/mime/globs2".
    static const FileTypeRegistry& system();

    // "application/octet-stream" when the extension is empty or unknown.
    std::string mimeType(std::string_view extension) const;

    // The extension files of a MIME type usually carry ("image/jpeg" gives "jpeg"), without the
    // dot; none for a type no table knows or for a kind that is not data (folders).
    std::optional<std::string> preferredExtension(std::string_view mimeType) const;

    // Whether `type` is `supertype` or, through the database's subclass links, a kind of it;
    // aliases count as their type and letter case is ignored. The built-in table's types are
    // plain data that conform only to themselves.
    bool conformsTo(std::string_view type, std::string_view supertype) const;

private:
    struct Glob {
        std::string type;
        int weight = 0;
    };
    struct PreferredGlob {
        std::string extension;
        int weight = 0;
    };
    void readGlobs(const std::string& globsFile);
    void readPairs(const std::string& file, bool aliases);
    std::string canonicalType(std::string_view type) const;

    std::unordered_map<std::string, std::string> common_;  // lower-case extension -> type
    std::unordered_map<std::string, std::string> commonExtensions_;  // type -> preferred extension
    std::unordered_map<std::string, PreferredGlob> preferredGlobs_;  // type -> its extension of the highest weight
    std::unordered_map<std::string, std::vector<std::string>> parents_;  // lower-case type -> its supertypes
    std::unordered_map<std::string, std::string> aliases_;  // lower-case alias -> type
    std::unordered_map<std::string, Glob> caseSensitiveGlobs_;
    std::unordered_map<std::string, Glob> globs_;  // keyed by lower-case extension
};

}  // namespace velmo
