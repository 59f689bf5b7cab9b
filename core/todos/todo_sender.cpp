/*
 * Finds whom a linked to-do's mail is from by walking the participants past the user's own
 * addresses. `name` lower-cases those addresses once and hands over to `nameAmongLowerCased`,
 * which does the search.
 */
#include "core/todos/todo_sender.hpp"

#include "platform/text/utf8_text.hpp"

namespace velmo::TodoSender {

std::optional<std::string> name(const std::vector<MailAddress>& participants, const std::set<std::string>& ownAddresses) {
    std::set<std::string> own;
    for (const std::string& address : ownAddresses) own.insert(lowercased(address));
    return nameAmongLowerCased(participants, own);
}

std::optional<std::string> nameAmongLowerCased(const std::vector<MailAddress>& participants,
                                               const std::set<std::string>& lowerCasedOwnAddresses) {
    for (const MailAddress& participant : participants) {
        // Only the participant's side is folded here, so a capital letter in the given set would
        // never match.
        if (lowerCasedOwnAddresses.contains(lowercased(participant.email))) continue;
        if (participant.name) {
            const std::string_view trimmed = trimSpacesAndTabs(*participant.name);
            if (!trimmed.empty()) return std::string(trimmed);
        }
        return participant.email;
    }
    return std::nullopt;
}

}  // namespace velmo::TodoSender
