/*
 * Builds a RemoteThread from a decoded Gmail thread: each message is converted with the thread's
 * id as fallback, filtered by its labels, and the rest sorted.
 */
#include "core/sync/gmail_remote_thread.hpp"

#include <utility>

#include "core/gmail/gmail_wire.hpp"
#include "core/store/system_labels.hpp"
#include "core/sync/gmail_remote_message.hpp"

namespace velmo {

RemoteThread remoteThreadFromGmail(const GmailThread& gmail) {
    RemoteThread thread{.id = gmail.id, .historyID = gmail.historyId, .isComplete = true};
    if (gmail.messages) {
        const SystemLabels& labels = SystemLabels::gmail();
        for (const GmailMessage& wire : *gmail.messages) {
            std::optional<RemoteMessage> message = remoteMessageFromGmail(wire, gmail.id);
            // The label check reads the converted message, so it must follow the test for a value
            // and precede the move.
            if (message && labels.storesMessage(message->labelIDs)) thread.messages.push_back(std::move(*message));
        }
    }
    sortMessagesByDate(thread.messages);
    return thread;
}

}  // namespace velmo
