/*
 * Reads a whole file into a string byte for byte, and turns a failed read into a logged error and
 * an empty string.
 */
#include "ui/session/trusted_certificates.hpp"

#include "platform/files/file_bytes.hpp"
#include "platform/log/logger.hpp"

namespace velmo {

std::string trustedCertificatesFrom(const std::filesystem::path& file, const Logger& log, std::string_view unreadable) {
    const auto bytes = readFileBytes(file);
    if (!bytes) {
        log.error(unreadable);
        return {};
    }
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace velmo
