/*
 * Builds an attachment's file name in stages, each relying on the one before: scalars are filtered
 * and replaced, runs of spaces collapse, both ends are trimmed, an empty result becomes the
 * fallback name, and the byte limit comes last. The stages are pure string functions, and the type
 * registry is asked only when nothing of the given name is left. Finding a free name in a folder
 * is a separate step that looks at the disk but creates nothing, so two calls with no file written
 * between them return the same path.
 */
#include "core/content/attachment_file_name.hpp"

#include "core/content/file_type_registry.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "platform/text/utf8_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <system_error>
#include <vector>

namespace velmo {
namespace {

constexpr std::size_t kAttachmentNameMaxBytes = 200;
constexpr std::size_t kAttachmentExtensionMaxBytes = 16;

// Judges by Unicode general category. The caller tests for white space first, so tab, line feed
// and U+2028 have already become spaces and do not reach this test.
bool attachmentNameDropsScalar(UChar32 scalar) {
    switch (u_charType(scalar)) {
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
            return true;
        default:
            return false;
    }
}

// Each White_Space scalar becomes a space, format and control scalars (bidi overrides, zero-width
// joiners, NUL) go, and the separators of this and other systems become "-".
std::string attachmentNameScalars(std::string_view name) {
    const std::string text = lossyUTF8(name);
    std::string cleaned;
    cleaned.reserve(text.size());
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (offset < length) {
        UChar32 scalar = 0;
        U8_NEXT(text.data(), offset, length, scalar);
        // U8_NEXT has already moved the offset past the bad bytes, so skipping here cannot loop
        // forever.
        if (scalar < 0) continue;
        if (u_isUWhiteSpace(scalar)) {
            cleaned += ' ';
        } else if (attachmentNameDropsScalar(scalar)) {
            continue;
        } else if (scalar == '/' || scalar == ':' || scalar == '\\') {
            cleaned += '-';
        } else {
            appendUTF8(cleaned, static_cast<std::uint32_t>(scalar));
        }
    }
    return cleaned;
}

// Compares with the plain space alone, which is enough because attachmentNameScalars has turned
// other white space into it.
std::string attachmentNameCollapsedSpaces(std::string_view text) {
    std::string collapsed;
    collapsed.reserve(text.size());
    for (char c : text) {
        if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
        collapsed += c;
    }
    return collapsed;
}

// Trimming dots can uncover spaces and the reverse, so passes repeat until one removes nothing: "b
// ... ." goes to "b ... ", then "b ", then "b".
std::string_view attachmentNameTrimmedDotsAndSpaces(std::string_view base) {
    for (;;) {
        const std::string_view trimmed = trimSpacesAndTabs(base);
        std::size_t start = 0;
        std::size_t end = trimmed.size();
        while (start < end && trimmed[start] == '.') ++start;
        while (end > start && trimmed[end - 1] == '.') --end;
        const std::string_view next = trimmed.substr(start, end - start);
        if (next.size() == base.size()) return next;
        base = next;
    }
}

std::string attachmentNameLimited(std::string name) {
    if (name.size() <= kAttachmentNameMaxBytes) return name;
    // The extension and the base are views into `name`, so it must stay unchanged until the result
    // is built.
    const std::string_view extension = AttachmentFileName::pathExtension(name);
    std::string suffix;
    std::string_view base = name;
    if (!extension.empty() && extension.size() <= kAttachmentExtensionMaxBytes) {
        suffix = "." + std::string(extension);
        base = std::string_view(name).substr(0, name.size() - suffix.size());
    }
    // Cut at a character boundary so that no scalar or cluster is split.
    const std::vector<std::size_t> boundaries = graphemeBoundaries(base);
    // Stays 0 when even the first cluster is too long for the limit; the base is then empty and
    // the fallback name takes its place.
    std::size_t keep = 0;
    for (std::size_t boundary : boundaries) {
        if (boundary + suffix.size() <= kAttachmentNameMaxBytes) keep = boundary;
    }
    // The cut can leave dots or spaces at the new end, which the trimming in safeName could not
    // see.
    std::string_view trimmed = attachmentNameTrimmedDotsAndSpaces(base.substr(0, keep));
    std::string result = trimmed.empty() ? std::string(AttachmentFileName::fallbackName) : std::string(trimmed);
    return result + suffix;
}

}  // namespace

// A name that ends in its only dot also gives an empty result, as "name." does; "a.tar.gz" gives
// "gz". The view is valid only as long as the text behind `name`.
std::string_view AttachmentFileName::pathExtension(std::string_view name) noexcept {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

std::string AttachmentFileName::safeName(const std::optional<std::string>& name,
                                         const std::optional<std::string>& mimeType) {
    return safeName(name, mimeType, FileTypeRegistry::system());
}

std::string AttachmentFileName::safeName(const std::optional<std::string>& name,
                                         const std::optional<std::string>& mimeType, const FileTypeRegistry& types) {
    std::string cleaned = attachmentNameCollapsedSpaces(attachmentNameScalars(name.value_or("")));
    // Dashes go from the front as well because a leading separator has become one: "../x" arrives
    // as "..-x" and leaves as "x". At the end dashes stay, so "x/" becomes "x-".
    std::size_t start = 0;
    while (start < cleaned.size() && (cleaned[start] == '.' || cleaned[start] == '-' || cleaned[start] == ' ')) ++start;
    std::size_t end = cleaned.size();
    while (end > start && (cleaned[end - 1] == '.' || cleaned[end - 1] == ' ')) --end;
    cleaned = cleaned.substr(start, end - start);

    // The search also finds nothing in an empty string, which is how a missing name or one trimmed
    // away gets here.
    if (cleaned.find_first_not_of(".-") == std::string::npos) {
        cleaned = std::string(fallbackName);
        if (mimeType) {
            if (const auto extension = types.preferredExtension(*mimeType)) {
                cleaned += "." + *extension;
            }
        }
    }
    return attachmentNameLimited(std::move(cleaned));
}

std::filesystem::path AttachmentFileName::uniqueURL(const std::string& name, const std::filesystem::path& folder) {
    const auto taken = [](const std::filesystem::path& path) {
        std::error_code error;
        // Looks at the link itself; following it would report a link without a target as absent.
        return std::filesystem::exists(std::filesystem::symlink_status(path, error));
    };
    std::filesystem::path candidate = folder / name;
    if (!taken(candidate)) return candidate;
    const std::string_view extension = pathExtension(name);
    const std::string base = extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
    // Starts at 2 because the plain name counts as the first.
    for (unsigned number = 2;; ++number) {
        std::string numbered = base + " " + std::to_string(number);
        if (!extension.empty()) numbered += "." + std::string(extension);
        candidate = folder / numbered;
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace velmo
