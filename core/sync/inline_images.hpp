#pragma once
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/content/parsed_body.hpp"
#include "core/store/store.hpp"
#include "core/sync/gmail_source.hpp"
#include "core/sync/stored_body.hpp"
#include "core/sync/sync_priority.hpp"

namespace velmo {

class SyncEngine;

// Keeps the images inside loaded bodies as files, so that the reader shows them without a
// connection: attachments folder / account / message / "<index>-<file name>". Parts whose bytes
// came with the message are written as they are; parts Gmail sends only by attachment id are
// fetched afterwards, when they are reported no larger than the limit (or of unknown size).
class InlineImages {
public:
    // One inline part still to fetch.
    struct Job {
        std::string messageID{};
        std::size_t index = 0;  // the part's place in the body's attachments
        ParsedAttachment attachment{};
        std::string remoteID{};

        bool operator==(const Job&) const = default;
    };

    InlineImages(std::string accountID, std::optional<std::filesystem::path> attachmentsDirectory,
                 std::int64_t maxInlineImageBytes, GmailSource source, Store store);
    // The engine's account, folder, limit, Gmail side and store.
    [[nodiscard]] static InlineImages of(const SyncEngine& engine);

    // Writes the inline parts that carry their bytes; gives each written part's index its file's
    // path. A part that cannot be written is passed over. Never fails.
    [[nodiscard]] std::map<std::size_t, std::string> storeInlineImages(const std::vector<ParsedAttachment>& attachments,
                                                                       const std::string& messageID) const noexcept;

    // Fetches, all at once, the inline parts of `stored` that got no file from their message,
    // writes them and records their paths on the attachment rows in one write. A failed fetch
    // or file is passed over; cancellation (before any file is written) and the write's error
    // are thrown. Gives the number of paths recorded.
    [[nodiscard]] asio::awaitable<int> fetchInlineImages(const std::vector<StoredBody>& stored,
                                                         SyncPriority priority) const;

    // A part Gmail sends only by attachment id.
    struct PartReference {
        std::string messageID{};
        std::string remoteID{};
    };

    // Fetches the parts all at once, the results paired with `parts` by position; a failed fetch
    // gives none. A cancellation of the caller cancels every fetch and is thrown after they end.
    [[nodiscard]] asio::awaitable<std::vector<std::optional<std::string>>> fetchParts(std::vector<PartReference> parts,
                                                                                    SyncPriority priority) const;

    // The jobs fetchInlineImages would run for `stored`.
    [[nodiscard]] std::vector<Job> jobs(const std::vector<StoredBody>& stored) const;

    // Removes the half-written images a killed run left in an account's attachment folder, one
    // folder a message (the engine's first loop does, once a run).
    static void clearLeftovers(const std::filesystem::path& accountFolder);

    // The file of the part at `index` of a message's attachments.
    [[nodiscard]] std::filesystem::path imagePath(const std::string& messageID, std::size_t index,
                                                  const std::optional<std::string>& filename) const;

private:
    // Writes the bytes to the part's file; the path, or none when it could not be written.
    [[nodiscard]] std::optional<std::string> writeImage(const std::string& messageID, std::size_t index,
                                                        const std::optional<std::string>& filename,
                                                        const std::string& bytes) const noexcept;

    std::string accountID_;
    std::optional<std::filesystem::path> attachmentsDirectory_;
    std::int64_t maxInlineImageBytes_;
    GmailSource source_;
    Store store_;
};

}  // namespace velmo
