#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class ThreadWording;
struct ThreadSummary;

// The line under an open thread's subject: who takes part, then how many messages, the spaces
// it is in and its account. It stands on one line when everything fits; otherwise the
// participants stand alone above the rest.
struct ParticipantsLine {
    static constexpr std::string_view separator = "  \u00b7  ";

    // The participants first, then the parts present among count, spaces and account.
    std::vector<std::string> parts;

    // `loadedMessages`: how many messages the pane holds, which may be ahead of the summary's
    // count. `spaceName` names a space id, none when it is unknown; `accountLabel` is present only
    // when the window shows more than one account.
    [[nodiscard]] static ParticipantsLine make(const ThreadSummary& thread, std::size_t loadedMessages,
                                               const ThreadWording& wording,
                                               const std::function<std::optional<std::string>(const std::string&)>& spaceName,
                                               std::optional<std::string> accountLabel);

    // Every part on one line.
    [[nodiscard]] std::string oneLine() const;
    // The two lines of the narrow layout: the participants, then the rest (none when nothing else).
    [[nodiscard]] std::string firstLine() const;
    [[nodiscard]] std::optional<std::string> secondLine() const;

    bool operator==(const ParticipantsLine&) const = default;
};

}  // namespace velmo
