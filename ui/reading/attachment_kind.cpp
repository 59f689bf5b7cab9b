/*
 * Picks the file icon from a name and an optional MIME type. A known extension settles the matter
 * at once through a lookup table; otherwise the type passes through a chain of tests ordered from
 * specific to general, ending in the plain file icon. Both inputs are lowercased before they are
 * compared.
 */
#include "ui/reading/attachment_kind.hpp"

#include <initializer_list>
#include <string>
#include <unordered_map>

#include "platform/text/utf8_text.hpp"

namespace velmo {

namespace {

// Built once, on first use, and never changed.
const std::unordered_map<std::string, Icon>& iconsByExtension() {
    // The initialiser of a function-local static runs once even when several threads arrive
    // together; after that the map is only read.
    static const auto icons = [] {
        const struct {
            Icon icon;
            std::initializer_list<const char*> extensions;
        } groups[] = {
            {Icon::filePDF, {"pdf"}},
            {Icon::fileImage, {"png", "jpg", "jpeg", "gif", "heic", "heif", "webp", "tif", "tiff", "bmp", "svg"}},
            {Icon::fileVideo, {"mov", "mp4", "m4v", "avi", "mkv", "webm"}},
            {Icon::fileAudio, {"mp3", "m4a", "wav", "aiff", "aif", "flac", "ogg", "aac"}},
            {Icon::fileZip, {"zip", "gz", "tgz", "tar", "rar", "7z", "bz2", "xz"}},
            {Icon::fileTable, {"xlsx", "xls", "csv", "numbers", "tsv", "ods"}},
            {Icon::fileText, {"txt", "md", "rtf", "doc", "docx", "pages", "odt", "ics", "vcf"}},
        };
        std::unordered_map<std::string, Icon> map;
        // Extensions are listed in lower case without a dot, the form the lookup uses. emplace
        // keeps the first entry, so an extension listed in two groups would belong to the earlier
        // one.
        for (const auto& group : groups) {
            for (const char* extension : group.extensions) map.emplace(extension, group.icon);
        }
        return map;
    }();
    return icons;
}

// The text after the last dot of the name's last path component; a name that only starts with
// a dot (".profile") has none.
std::string_view pathExtension(std::string_view filename) {
    // Dropping the folders first keeps a dot in a folder name from counting: "a.b/readme" has no
    // extension.
    if (const auto slash = filename.find_last_of('/'); slash != std::string_view::npos) {
        filename.remove_prefix(slash + 1);
    }
    const auto dot = filename.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    // For "backup.tar.gz" this yields "gz"; for "report." it yields an empty view, which the
    // caller treats as no extension.
    return filename.substr(dot + 1);
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

Icon AttachmentKind::icon(std::string_view filename, const std::optional<std::string_view>& mimeType) {
    const auto& icons = iconsByExtension();
    if (const auto extension = pathExtension(filename); !extension.empty()) {
        // An unknown extension is not final: "scan.xyz" goes on to the type tests below.
        if (const auto found = icons.find(lowercased(extension)); found != icons.end()) return found->second;
    }
    // A missing type becomes an empty string, which matches none of the tests and ends at the
    // plain icon.
    const std::string type = lowercased(mimeType.value_or(std::string_view{}));
    if (type == "application/pdf") return Icon::filePDF;
    if (type.starts_with("image/")) return Icon::fileImage;
    if (type.starts_with("video/")) return Icon::fileVideo;
    if (type.starts_with("audio/")) return Icon::fileAudio;
    if (contains(type, "zip") || contains(type, "compressed") || contains(type, "x-tar")) return Icon::fileZip;
    // Must come before the "text/" test, or "text/csv" would get the text icon instead of the
    // table.
    if (contains(type, "spreadsheet") || contains(type, "excel") || type == "text/csv") return Icon::fileTable;
    if (type.starts_with("text/")) return Icon::fileText;
    if (contains(type, "wordprocessing") || contains(type, "msword")) return Icon::fileText;
    return Icon::file;
}

}  // namespace velmo
