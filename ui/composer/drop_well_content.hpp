#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ui/composer/drop_candidate.hpp"

namespace velmo {

class Locale;

// What a drop does: files dropped on the composer become attachments; files dropped on the main
// window start a new mail with them.
enum class DropPurpose : std::uint8_t { attach, newMail };

// Why a drop would be refused, whole.
struct DropRefusal {
    struct TooLarge {
        std::int64_t size = 0;  // the largest dropped file
        std::int64_t limit = 0;
        bool operator==(const TooLarge&) const = default;
    };
    struct Folder {
        bool operator==(const Folder&) const = default;
    };
    // A FIFO, socket or device among the items.
    struct NotAFile {
        bool operator==(const NotAFile&) const = default;
    };

    std::variant<TooLarge, Folder, NotAFile> value;

    [[nodiscard]] static DropRefusal tooLarge(std::int64_t size, std::int64_t limit) { return {TooLarge{size, limit}}; }
    [[nodiscard]] static DropRefusal folder() { return {Folder{}}; }
    [[nodiscard]] static DropRefusal notAFile() { return {NotAFile{}}; }

    bool operator==(const DropRefusal&) const = default;
};

// What a drop well says.
struct DropWellContent {
    std::string line{};                   // the main sentence
    std::optional<std::string> hint{};    // a warning under it; the drop is still accepted
    std::optional<DropRefusal> refusal{};  // set when a drop would be refused

    DropWellContent() = default;
    DropWellContent(std::string line, std::optional<std::string> hint, std::optional<DropRefusal> refusal)
        : line(std::move(line)), hint(std::move(hint)), refusal(std::move(refusal)) {}
    // The well's rule: a folder refuses the whole drop, then a special file (FIFO, socket, device),
    // then a single file over the limit;
    // otherwise the drop is accepted, with a hint when the mail would grow past the limit.
    // `count` stands in for the files until they are measured; a limit of 0 or less is none.
    DropWellContent(DropPurpose purpose, const std::vector<DropCandidate>& files, std::int64_t count,
                    std::int64_t attachedBytes, std::int64_t limitBytes, const Locale& locale);

    bool operator==(const DropWellContent&) const = default;
};

}  // namespace velmo
