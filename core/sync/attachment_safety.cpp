#include "core/sync/attachment_safety.hpp"

#include "core/content/attachment_file_name.hpp"
#include "core/content/file_type_registry.hpp"
#include "platform/text/utf8_text.hpp"

#include <string_view>

namespace velmo {
namespace {

// Besides programs of other systems, the packages and installers of this one: ".run" and ".bin"
// self-extracting installers, Flatpak references and Snap packages.
constexpr std::string_view kAttachmentRiskyExtensions[] = {
    "app",       "command",  "tool",     "terminal",      "sh",       "bash",        "zsh",        "csh",
    "ksh",       "fish",     "pkg",      "mpkg",          "dmg",      "action",      "workflow",   "scpt",
    "scptd",     "applescript", "osax",  "jar",           "py",       "pyc",         "rb",         "pl",
    "php",       "js",       "jse",      "mjs",           "vbs",      "vbe",         "wsf",        "wsh",
    "ps1",       "psm1",     "exe",      "msi",           "bat",      "cmd",         "com",        "scr",
    "pif",       "cpl",      "hta",      "lnk",           "reg",      "dll",         "so",         "dylib",
    "bundle",    "plugin",   "kext",     "prefpane",      "saver",    "webloc",      "inetloc",    "fileloc",
    "url",       "desktop",  "appimage", "deb",           "rpm",      "mobileconfig", "configprofile",
    "itermcolors", "jnlp",   "xpi",      "crx",           "run",      "flatpakref",  "snap",       "bin",
};

constexpr std::string_view kAttachmentActiveContentExtensions[] = {
    "html", "htm", "xhtml", "xht", "shtml", "svg", "svgz", "mht", "mhtml",
};

constexpr std::string_view kAttachmentRiskyMimeTypes[] = {
    "application/x-msdownload",
    "application/x-msdos-program",
    "application/x-executable",
    "application/x-mach-binary",
    "application/x-sh",
    "application/x-csh",
    "application/x-shellscript",
    "application/x-apple-diskimage",
    "application/java-archive",
    "application/x-java-archive",
    "application/vnd.apple.installer+xml",
    "application/x-ms-installer",
    "application/x-msi",
    "text/x-shellscript",
    "text/x-python",
    "application/x-python-code",
    "application/javascript",
    "text/javascript",
    "application/x-bat",
    "application/hta",
};

// The kinds of risky system types in the shared-mime-info hierarchy, in the order they are asked:
// executables (the database files shell, Python, Ruby and Perl scripts and AppImages under
// them), scripts of each language, shared libraries (plug-ins), application launchers, disk
// images and internet shortcuts.
constexpr std::string_view kAttachmentRiskySystemTypes[] = {
    "application/x-executable",
    "application/x-ms-dos-executable",
    "application/x-shellscript",
    "application/x-desktop",
    "application/vnd.appimage",
    "application/javascript",
    "text/x-python",
    "application/x-ruby",
    "application/x-perl",
    "application/x-php",
    "application/x-sharedlib",
    "application/x-apple-diskimage",
    "application/x-raw-disk-image",
    "application/x-mswinurl",
};

template <std::size_t N>
std::unordered_set<std::string> attachmentSafetySet(const std::string_view (&values)[N]) {
    std::unordered_set<std::string> set;
    for (std::string_view value : values) set.emplace(value);
    return set;
}

bool attachmentNameCheckIsRisky(std::string_view name, const std::optional<std::string>& mimeType,
                                const FileTypeRegistry& types) {
    const std::string lowercase = lowercased(name);
    const std::string extension(AttachmentFileName::pathExtension(lowercase));
    if (AttachmentSafety::riskyExtensions().contains(extension) ||
        AttachmentSafety::activeContentExtensions().contains(extension)) {
        return true;
    }
    const std::optional<std::string> lowerType = mimeType ? std::optional(asciiLowercased(*mimeType)) : std::nullopt;
    if (lowerType && AttachmentSafety::riskyMimeTypes().contains(*lowerType)) return true;
    if (!extension.empty()) {
        const std::string type = types.mimeType(extension);
        for (std::string_view risky : kAttachmentRiskySystemTypes) {
            if (types.conformsTo(type, risky)) return true;
        }
        return false;
    }
    return !lowerType || *lowerType == "application/octet-stream";
}

}  // namespace

const std::unordered_set<std::string>& AttachmentSafety::riskyExtensions() {
    static const std::unordered_set<std::string> extensions = attachmentSafetySet(kAttachmentRiskyExtensions);
    return extensions;
}

const std::unordered_set<std::string>& AttachmentSafety::activeContentExtensions() {
    static const std::unordered_set<std::string> extensions = attachmentSafetySet(kAttachmentActiveContentExtensions);
    return extensions;
}

const std::unordered_set<std::string>& AttachmentSafety::riskyMimeTypes() {
    static const std::unordered_set<std::string> types = attachmentSafetySet(kAttachmentRiskyMimeTypes);
    return types;
}

bool AttachmentSafety::isRisky(const std::optional<std::string>& filename, const std::optional<std::string>& mimeType) {
    return isRisky(filename, mimeType, FileTypeRegistry::system());
}

bool AttachmentSafety::isRisky(const std::optional<std::string>& filename, const std::optional<std::string>& mimeType,
                               const FileTypeRegistry& types) {
    if (attachmentNameCheckIsRisky(filename.value_or(""), mimeType, types)) return true;
    // A nameless attachment is judged by the extension its type gives it.
    return attachmentNameCheckIsRisky(AttachmentFileName::safeName(filename, mimeType, types), mimeType, types);
}

}  // namespace velmo
