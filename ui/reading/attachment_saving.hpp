#pragma once
// Puts a fetched attachment where the user chose: over a file picked in a save panel, or under a
// free name in a chosen folder when all files of a message are saved at once. Every file made
// here is new (never written through an existing file or link), carries no execute bit whatever
// the source's mode, and is marked as a mail attachment from "Velmo". Blocking file work: callers
// run it off the main thread. File errors throw std::filesystem::filesystem_error.
#include <filesystem>
#include <optional>
#include <string>

namespace velmo {

struct AttachmentSaving {
    AttachmentSaving() = delete;

    static constexpr const char* quarantineAgent = "Velmo";

    // A copy of a file alone in a private folder ("velmo-save-" and a UUID, mode 0700), which is
    // removed with everything in it when this value goes.
    class TemporaryCopy {
    public:
        TemporaryCopy(TemporaryCopy&& other) noexcept;
        TemporaryCopy& operator=(TemporaryCopy&&) = delete;
        TemporaryCopy(const TemporaryCopy&) = delete;
        TemporaryCopy& operator=(const TemporaryCopy&) = delete;
        ~TemporaryCopy();

        [[nodiscard]] const std::filesystem::path& file() const noexcept { return file_; }
        [[nodiscard]] const std::filesystem::path& folder() const noexcept { return folder_; }

    private:
        friend struct AttachmentSaving;
        TemporaryCopy(std::filesystem::path folder, std::filesystem::path file)
            : folder_(std::move(folder)), file_(std::move(file)) {}
        std::filesystem::path folder_;
        std::filesystem::path file_;
    };

    // Saves to the chosen path and returns it. Anything already there (a file, a link) is
    // replaced in one rename by a copy made beside it, so the replacement never crosses file
    // systems and a link's target is never written.
    static std::filesystem::path copy(const std::filesystem::path& source, const std::filesystem::path& destination);

    // A copy of `source` under its own file name, in a new private folder inside `folder`.
    [[nodiscard]] static TemporaryCopy temporaryCopy(const std::filesystem::path& source,
                                                     const std::filesystem::path& folder);

    // Saves into `folder` under the attachment's safe file name, numbered when it is taken, and
    // returns the new file. A name that would land anywhere but directly in the folder throws
    // AttachmentFailure `failed` before anything is written.
    static std::filesystem::path exportFile(const std::filesystem::path& source, const std::string& filename,
                                            const std::optional<std::string>& mimeType,
                                            const std::filesystem::path& folder);
};

}  // namespace velmo
