#pragma once
#include <chrono>
#include <filesystem>
#include <map>
#include <string>

namespace velmo {

// Marks a file the application wrote as a downloaded mail attachment. This computer has no
// quarantine service, so the mark is the extended attribute "user.velmo.quarantine", holding the
// properties as a JSON object, where the file system keeps user attributes.
struct AttachmentQuarantine {
    AttachmentQuarantine() = delete;

    static constexpr const char* attributeName = "user.velmo.quarantine";

    // "LSQuarantineAgentName", "LSQuarantineType" ("LSQuarantineTypeEmailAttachment") and
    // "LSQuarantineTimeStamp" (ISO 8601, UTC, whole seconds).
    static std::map<std::string, std::string> properties(
        const std::string& agentName, std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

    // A file system that refuses the attribute leaves the file unmarked; nothing is reported.
    static void apply(const std::filesystem::path& file, const std::string& agentName) noexcept;
    static bool isQuarantined(const std::filesystem::path& file) noexcept;
};

}  // namespace velmo
