#include "core/sending/parent_mail.hpp"

#include "platform/hash/hash_fields.hpp"

std::size_t std::hash<velmo::ParentMail>::operator()(const velmo::ParentMail& m) const noexcept {
    return velmo::hashFields(m.from, m.replyTo, m.to, m.cc, m.date, m.subject, m.text, m.messageID, m.references,
                             m.inReplyTo, m.deliveredTo);
}
