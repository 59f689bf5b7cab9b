#include "core/content/file_type_registry.hpp"

#include "platform/text/utf8_text.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velmo {
namespace {

constexpr std::string_view kFileTypeRegistryUnknownType = "application/octet-stream";

// Common attachment types, so that the answer does not depend on what a desktop installed.
constexpr std::pair<std::string_view, std::string_view> kCommonTypes[] = {
    {"7z", "application/x-7z-compressed"},
    {"aac", "audio/aac"},
    {"avi", "video/x-msvideo"},
    {"bmp", "image/bmp"},
    {"bz2", "application/x-bzip2"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"eml", "message/rfc822"},
    {"epub", "application/epub+zip"},
    {"flac", "audio/flac"},
    {"gif", "image/gif"},
    {"gz", "application/gzip"},
    {"heic", "image/heic"},
    {"heif", "image/heif"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ics", "text/calendar"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"key", "application/vnd.apple.keynote"},
    {"m4a", "audio/mp4"},
    {"md", "text/markdown"},
    {"mkv", "video/x-matroska"},
    {"mov", "video/quicktime"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"numbers", "application/vnd.apple.numbers"},
    {"odp", "application/vnd.oasis.opendocument.presentation"},
    {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {"odt", "application/vnd.oasis.opendocument.text"},
    {"ogg", "audio/ogg"},
    {"pages", "application/vnd.apple.pages"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"rar", "application/vnd.rar"},
    {"rtf", "text/rtf"},
    {"svg", "image/svg+xml"},
    {"tar", "application/x-tar"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"tsv", "text/tab-separated-values"},
    {"txt", "text/plain"},
    {"vcf", "text/vcard"},
    {"wav", "audio/wav"},
    {"webm", "video/webm"},
    {"webp", "image/webp"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xml", "application/xml"},
    {"zip", "application/zip"},
};

// Where the table above names several extensions of one type, the one files usually carry.
constexpr std::pair<std::string_view, std::string_view> kFileTypeRegistryPreferred[] = {
    {"image/jpeg", "jpeg"},
    {"image/tiff", "tiff"},
    {"text/html", "html"},
};

std::vector<std::string_view> fileTypeRegistrySplit(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t end = line.find(separator); end != std::string_view::npos; end = line.find(separator, start)) {
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

}  // namespace

FileTypeRegistry::FileTypeRegistry(const std::string& globsFile) {
    for (const auto& [type, extension] : kFileTypeRegistryPreferred) commonExtensions_.emplace(type, extension);
    for (const auto& [extension, type] : kCommonTypes) {
        common_.emplace(extension, type);
        commonExtensions_.emplace(type, extension);
    }
    // Aliases first, so that globs and subclass links naming an alias count for its type.
    const std::filesystem::path folder = std::filesystem::path(globsFile).parent_path();
    readPairs((folder / "aliases").string(), true);
    readGlobs(globsFile);
    readPairs((folder / "subclasses").string(), false);
}

const FileTypeRegistry& FileTypeRegistry::system() {
    static const FileTypeRegistry registry("/usr/share/mime/globs2");
    return registry;
}

// globs2 lines read "weight:type:glob[:flags]" (the shared-mime-info database format); the highest
// weight wins. Only "*.ext" globs name an extension: the others match whole names or several
// dots, which an extension lookup cannot use.
void FileTypeRegistry::readGlobs(const std::string& globsFile) {
    std::ifstream file(globsFile);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string_view> fields = fileTypeRegistrySplit(line, ':');
        if (fields.size() < 3) continue;
        const std::string_view type = fields[1];
        const std::string_view glob = fields[2];
        // Folders and other kinds that are not data never describe an attached file.
        if (type.empty() || type.starts_with("inode/") || !glob.starts_with("*.")) continue;
        const std::string_view extension = glob.substr(2);
        if (extension.empty() || extension.find_first_of("*?[].\\") != std::string_view::npos) continue;

        int weight = 0;
        for (char c : fields[0]) {
            if (c < '0' || c > '9' || weight > 1000) break;
            weight = weight * 10 + (c - '0');
        }
        bool caseSensitive = false;
        for (std::size_t i = 3; i < fields.size(); ++i) {
            for (std::string_view flag : fileTypeRegistrySplit(fields[i], ',')) caseSensitive = caseSensitive || flag == "cs";
        }

        const auto preferred = preferredGlobs_.find(canonicalType(type));
        if (preferred == preferredGlobs_.end()) {
            preferredGlobs_.emplace(canonicalType(type), PreferredGlob{std::string(extension), weight});
        } else if (weight > preferred->second.weight) {
            preferred->second = PreferredGlob{std::string(extension), weight};
        }

        auto& table = caseSensitive ? caseSensitiveGlobs_ : globs_;
        const std::string key = caseSensitive ? std::string(extension) : asciiLowercased(extension);
        const auto known = table.find(key);
        if (known == table.end()) {
            table.emplace(key, Glob{std::string(type), weight});
        } else if (weight > known->second.weight) {
            known->second = Glob{std::string(type), weight};
        }
    }
}

// "aliases" lines read "alias type", "subclasses" lines "type supertype" (shared-mime-info
// database format).
void FileTypeRegistry::readPairs(const std::string& file, bool aliases) {
    std::ifstream input(file);
    std::string line;
    while (std::getline(input, line)) {
        if (line.empty() || line.front() == '#') continue;
        std::istringstream fields(line);
        std::string first;
        std::string second;
        if (!(fields >> first >> second)) continue;
        if (aliases) {
            aliases_.emplace(asciiLowercased(first), asciiLowercased(second));
        } else {
            parents_[canonicalType(first)].push_back(canonicalType(second));
        }
    }
}

std::string FileTypeRegistry::canonicalType(std::string_view type) const {
    std::string lowercase = asciiLowercased(type);
    if (const auto alias = aliases_.find(lowercase); alias != aliases_.end()) return alias->second;
    return lowercase;
}

std::optional<std::string> FileTypeRegistry::preferredExtension(std::string_view mimeType) const {
    if (const auto found = commonExtensions_.find(asciiLowercased(mimeType)); found != commonExtensions_.end()) {
        return found->second;
    }
    const std::string type = canonicalType(mimeType);
    if (const auto found = commonExtensions_.find(type); found != commonExtensions_.end()) return found->second;
    if (const auto found = preferredGlobs_.find(type); found != preferredGlobs_.end()) return found->second.extension;
    return std::nullopt;
}

bool FileTypeRegistry::conformsTo(std::string_view type, std::string_view supertype) const {
    const std::string wanted = canonicalType(supertype);
    const std::string start = canonicalType(type);
    if (start == wanted) return true;
    // The database files some data under code (JSON under JavaScript, since JSON is JavaScript
    // syntax); a type of the built-in table is data and is no kind of anything else.
    if (commonExtensions_.contains(start) || commonExtensions_.contains(asciiLowercased(type))) return false;
    std::vector<std::string> pending{start};
    std::unordered_set<std::string> seen{start};
    while (!pending.empty()) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        const auto parents = parents_.find(current);
        if (parents == parents_.end()) continue;
        for (const std::string& parent : parents->second) {
            if (parent == wanted) return true;
            if (seen.insert(parent).second) pending.push_back(parent);
        }
    }
    return false;
}

std::string FileTypeRegistry::mimeType(std::string_view extension) const {
    const std::string lowercase = asciiLowercased(extension);
    if (const auto found = common_.find(lowercase); found != common_.end()) return found->second;
    // A case-sensitive glob ("*.C" for C++ beside "*.c" for C) is the more specific match.
    if (const auto found = caseSensitiveGlobs_.find(std::string(extension)); found != caseSensitiveGlobs_.end()) {
        return found->second.type;
    }
    if (const auto found = globs_.find(lowercase); found != globs_.end()) return found->second.type;
    return std::string(kFileTypeRegistryUnknownType);
}

}  // namespace velmo
