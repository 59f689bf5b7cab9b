/*
 * Converts between a stored mail address and a participant, where an empty name stands for a
 * missing one, and derives the short name and the hash from the same two fields.
 */
#include "ui/search/participant.hpp"

#include "core/store/mail_address.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/text/text_split.hpp"

namespace velmo {

Participant Participant::from(const MailAddress& address) {
    return Participant{.name = address.name.value_or(""), .email = address.email};
}

MailAddress Participant::mailAddress() const {
    return MailAddress{.name = name.empty() ? std::nullopt : std::optional<std::string>(name), .email = email};
}

std::string Participant::shortName() const {
    if (const auto word = firstNonEmptyField(name, ' ')) return std::string(*word);
    // An address made up only of "@" signs has no non-empty piece, so it falls through and is
    // returned whole.
    if (const auto local = firstNonEmptyField(email, '@')) return std::string(*local);
    return email;
}

}  // namespace velmo

std::size_t std::hash<velmo::Participant>::operator()(const velmo::Participant& participant) const noexcept {
    return velmo::hashFields(participant.name, participant.email);
}
