/*
 * Collects the texts under a thread's subject as an ordered list of parts and joins them into one
 * line or two. The participants always go in first, which lets the two-line form split after the
 * front part. A count, space list or account that is absent adds no part.
 */
#include "ui/reading/participants_line.hpp"

#include <algorithm>

#include "ui/reading/thread_wording.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {
namespace {

std::string joinedParts(std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to,
                   std::string_view separator) {
    std::string line;
    for (auto part = from; part != to; ++part) {
        // The test is on the text so far, not on the position, so empty leading parts bring no
        // separator.
        if (!line.empty()) line += separator;
        line += *part;
    }
    return line;
}

// The count never breaks between the number and its word.
std::string unbroken(std::string text) {
    std::string out;
    // A no-break space takes two bytes in UTF-8, one more than the space it replaces; the spare 4
    // bytes cover four of them.
    out.reserve(text.size() + 4);
    for (const char c : text) {
        if (c == ' ') out += "\u00a0";
        else out += c;
    }
    return out;
}

}  // namespace

ParticipantsLine ParticipantsLine::make(const ThreadSummary& thread, std::size_t loadedMessages,
                                        const ThreadWording& wording,
                                        const std::function<std::optional<std::string>(const std::string&)>& spaceName,
                                        std::optional<std::string> accountLabel) {
    ParticipantsLine line;
    line.parts.push_back(wording.participantsLine(thread));
    // The larger count wins: a summary of 1 with 2 loaded messages reads as 2. A single message
    // shows no count.
    const auto count = std::max<std::int64_t>(thread.messageCount, static_cast<std::int64_t>(loadedMessages));
    if (count >= 2) line.parts.push_back(unbroken(wording.messages(count)));
    std::vector<std::string> names;
    for (const auto& id : thread.spaceIDs) {
        // An empty function counts as knowing no names. Unknown ids are skipped and the rest keep
        // the thread's order.
        if (auto name = spaceName ? spaceName(id) : std::nullopt) names.push_back(std::move(*name));
    }
    if (!names.empty()) line.parts.push_back(joinedParts(names.begin(), names.end(), ", "));
    if (accountLabel) line.parts.push_back(std::move(*accountLabel));
    return line;
}

std::string ParticipantsLine::oneLine() const { return joinedParts(parts.begin(), parts.end(), separator); }

std::string ParticipantsLine::firstLine() const { return parts.empty() ? std::string() : parts.front(); }

std::optional<std::string> ParticipantsLine::secondLine() const {
    // The guard also covers an empty list, where begin() + 1 would be invalid.
    if (parts.size() < 2) return std::nullopt;
    return joinedParts(parts.begin() + 1, parts.end(), separator);
}

}  // namespace velmo
