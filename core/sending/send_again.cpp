/*
 * Finds one sent message in a thread and makes a new mail of it: fill() copies its recipients and
 * text into a draft, attachments() lists its files. Both choose the message through
 * sendAgainSource(), so with equal arguments and unchanged data they agree on it.
 */
#include "core/sending/send_again.hpp"

#include <algorithm>
#include <filesystem>

#include "core/sending/parent_mail.hpp"
#include "core/store/attachment.hpp"
#include "core/store/draft.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/message_body.hpp"
#include "core/store/system_labels.hpp"

namespace velmo::SendAgain {
namespace {

// Gmail's sent label, which the copy written when this client sends carries too; never the From
// header, which anyone can fill with the user's address.
bool sendAgainSentByUser(const Message& message) {
    return std::ranges::find(message.labelIDs, SystemLabels::gmail().sent) != message.labelIDs.end();
}

std::optional<Message> sendAgainSource(Connection& db, std::string_view accountID, std::string_view threadID,
                                       const std::optional<std::string>& messageID) {
    std::vector<Message> messages = Message::fetchThreadMessages(db, accountID, threadID);
    if (messageID) {
        // A named message that is missing or was not sent by the user is no error; the search
        // below takes over.
        const auto named = std::ranges::find_if(messages, [&](const Message& m) {
            return m.id == *messageID && sendAgainSentByUser(m);
        });
        if (named != messages.end()) return std::move(*named);
    }
    // Searching from the back finds the newest message only while the fetch returns the thread
    // oldest first.
    const auto newest = std::ranges::find_if(messages.rbegin(), messages.rend(), [&](const Message& m) {
        return sendAgainSentByUser(m);
    });
    if (newest == messages.rend()) return std::nullopt;
    return std::move(*newest);
}

}  // namespace

bool fill(Draft& draft, Connection& db, std::string_view accountID, std::string_view threadID,
          const std::optional<std::string>& messageID) {
    // The database reads all come before the first change to `draft`, so a missing source or a
    // thrown error leaves it untouched.
    std::optional<Message> source = sendAgainSource(db, accountID, threadID, messageID);
    if (!source) return false;
    std::string text = storedBodyText(MessageBody::fetchOne(db, accountID, source->id));
    const std::optional<MailThread> thread = MailThread::fetchOne(db, accountID, threadID);

    draft.kind = DraftKind::new_;
    draft.threadID.reset();
    draft.inReplyTo.reset();
    draft.to = std::move(source->to);
    draft.cc = std::move(source->cc);
    // A missing thread and a thread without a subject both give an empty subject, not an absent
    // one.
    draft.subject = thread && thread->subject ? *thread->subject : std::string();
    draft.bodyText = std::move(text);
    return true;
}

std::vector<CarriedFile> attachments(Connection& db, std::string_view accountID, std::string_view threadID,
                                     const std::optional<std::string>& messageID) {
    const std::optional<Message> source = sendAgainSource(db, accountID, threadID, messageID);
    if (!source) return {};
    std::vector<CarriedFile> files;
    for (Attachment& attachment : Attachment::fetchAll(db, accountID, source->id)) {
        // A content id marks an inline part, and without a local path there is no file to attach.
        if (attachment.contentID || !attachment.localPath) continue;
        // The name falls back to the last part of the path, "/files/m3/4/notes.txt" giving
        // "notes.txt". It must be worked out before the path is moved from below.
        std::string filename = attachment.filename && !attachment.filename->empty()
                                   ? std::move(*attachment.filename)
                                   : std::filesystem::path(*attachment.localPath).filename().string();
        files.push_back(CarriedFile{.path = std::move(*attachment.localPath), .filename = std::move(filename)});
    }
    return files;
}

}  // namespace velmo::SendAgain
