/*
 * Hashes an opened thread from the inside out: the thread's hash draws on those of its messages,
 * bodies and attachments. Each one covers every field that equality compares, so equal values hash
 * alike.
 */
#include "ui/mailbox/thread_detail.hpp"

#include "platform/hash/hash_fields.hpp"

std::size_t std::hash<velmo::MessageSummary>::operator()(const velmo::MessageSummary& m) const noexcept {
    return velmo::hashFields(m.id, m.from, m.to, m.cc, m.bcc, m.date.time_since_epoch().count(), m.isFromMe,
                             m.isUnread, m.hasListUnsubscribe, m.precedence, velmo::rawValue(m.bodyState),
                             m.asksForReadReceipt, m.isSignedBySender);
}

std::size_t std::hash<velmo::MessageContent>::operator()(const velmo::MessageContent& c) const noexcept {
    return velmo::hashFields(c.html, c.text);
}

std::size_t std::hash<velmo::AttachmentSummary>::operator()(const velmo::AttachmentSummary& a) const noexcept {
    // Wider than id(): finishing a download changes this hash while the attachment's identity
    // stays the same.
    return velmo::hashFields(a.messageID, a.attachmentID, a.filename, a.mimeType, a.size, a.contentID,
                             a.isDownloaded);
}

std::size_t std::hash<velmo::ThreadDetail>::operator()(const velmo::ThreadDetail& d) const noexcept {
    // The map iterates by message id, so the order of filling leaves no trace.
    return velmo::hashFields(d.id, d.messages, d.bodies, d.attachments);
}
