/*
 * Picks the plain text that stands for a stored body, and hashes every field of a parent mail.
 */
#include "core/sending/parent_mail.hpp"

#include "core/content/html_plain_text.hpp"
#include "core/store/message_body.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {

std::string storedBodyText(const std::optional<MessageBody>& body) {
    if (!body) return {};
    // Trimming only decides whether the text counts as blank. A text part of "\n" beside the HTML
    // <p>Hi</p> is passed over, and the HTML is used.
    if (body->text && !trimWhitespaceAndNewlines(*body->text).empty()) return *body->text;
    if (body->html) return plainText(*body->html);
    // Here there is no HTML and the text is blank or absent, so the result is that blank text or
    // an empty string.
    return body->text.value_or(std::string());
}

}  // namespace velmo

std::size_t std::hash<velmo::ParentMail>::operator()(const velmo::ParentMail& m) const noexcept {
    return velmo::hashFields(m.from, m.replyTo, m.to, m.cc, m.date, m.subject, m.text, m.messageID, m.references,
                             m.inReplyTo, m.deliveredTo);
}
