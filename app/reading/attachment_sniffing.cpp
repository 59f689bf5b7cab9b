/*
 * Judges a file by its leading bytes, using two fixed signatures and GIO's content type guess. The
 * check of a file on disk reads its head and hands it to the check for bytes, which tries the
 * signatures first and then matches GIO's guesses against a list of program types. Nothing is kept
 * between calls.
 */
#include "app/reading/attachment_sniffing.hpp"

#include <gio/gio.h>

#include <array>
#include <fstream>

namespace velmo {

namespace {

// Enough for the desktop's magic rules, which look at the first few kilobytes.
constexpr std::size_t kSniffedBytes = 4096;

constexpr std::array<const char*, 6> kRiskyContentTypes = {
    "application/x-executable", "application/x-sharedlib", "application/x-shellscript",
    "application/x-desktop",    "application/vnd.appimage", "application/x-appimage",
};

bool sniffedTypeIsRisky(const char* type) {
    for (const char* risky : kRiskyContentTypes) {
        // GIO also accepts a type that derives from the listed one, so subtypes need no entry of
        // their own.
        if (g_content_type_is_a(type, risky)) return true;
    }
    // Python, Perl, Ruby and the rest are "text/x-script.*" or derive from "application/x-executable".
    const std::string_view name(type);
    return name.starts_with("text/x-script") || name.starts_with("application/x-script");
}

}  // namespace

std::string AttachmentSniffing::contentType(std::string_view head, const std::string& filename) {
    gboolean uncertain = FALSE;
    gchar* guessed = g_content_type_guess(filename.empty() ? nullptr : filename.c_str(),
                                          reinterpret_cast<const guchar*>(head.data()), head.size(), &uncertain);
    std::string type = guessed != nullptr ? guessed : "";
    g_free(guessed);
    return type;
}

bool AttachmentSniffing::isRiskyContent(std::string_view head, const std::string& filename) {
    if (head.starts_with("\x7f" "ELF") || head.starts_with("#!")) return true;
    // By the bytes alone, and by bytes and name together: either hit counts.
    for (const std::string& name : {std::string(), filename}) {
        // With an empty filename both passes make the same guess.
        gboolean uncertain = FALSE;
        gchar* guessed = g_content_type_guess(name.empty() ? nullptr : name.c_str(),
                                              reinterpret_cast<const guchar*>(head.data()), head.size(), &uncertain);
        // The verdict is taken before g_free, because the check reads the guessed string in place.
        const bool risky = guessed != nullptr && sniffedTypeIsRisky(guessed);
        g_free(guessed);
        if (risky) return true;
    }
    return false;
}

bool AttachmentSniffing::isRiskyFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string head(kSniffedBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A shorter file ends the read early; cutting the buffer to gcount keeps the zero filling out
    // of the guess, so a 20-byte file is judged on 20 bytes.
    head.resize(static_cast<std::size_t>(in.gcount()));
    return isRiskyContent(head, file.filename().string());
}

}  // namespace velmo
