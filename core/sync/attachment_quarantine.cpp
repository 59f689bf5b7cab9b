#include "core/sync/attachment_quarantine.hpp"

#include <nlohmann/json.hpp>

#include <sys/xattr.h>

#include <ctime>
#include <vector>

namespace velmo {
namespace {

std::string attachmentQuarantineTimestamp(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace

std::map<std::string, std::string> AttachmentQuarantine::properties(const std::string& agentName,
                                                                    std::chrono::system_clock::time_point now) {
    return {
        {"LSQuarantineAgentName", agentName},
        {"LSQuarantineType", "LSQuarantineTypeEmailAttachment"},
        {"LSQuarantineTimeStamp", attachmentQuarantineTimestamp(now)},
    };
}

void AttachmentQuarantine::apply(const std::filesystem::path& file, const std::string& agentName) noexcept {
    try {
        const std::string value = nlohmann::json(properties(agentName)).dump();
        // The mark describes the file itself, so a link is not followed.
        lsetxattr(file.c_str(), attributeName, value.data(), value.size(), 0);
    } catch (...) {
        // Marking is best effort: the file is already written and usable without it.
    }
}

bool AttachmentQuarantine::isQuarantined(const std::filesystem::path& file) noexcept {
    const ssize_t size = lgetxattr(file.c_str(), attributeName, nullptr, 0);
    if (size <= 0) return false;
    try {
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t read = lgetxattr(file.c_str(), attributeName, value.data(), value.size());
        if (read <= 0) return false;
        const auto properties = nlohmann::json::parse(value.begin(), value.begin() + read, nullptr, false);
        return properties.is_object() && properties.contains("LSQuarantineType");
    } catch (...) {
        // A mark that cannot be read is no mark.
        return false;
    }
}

}  // namespace velmo
