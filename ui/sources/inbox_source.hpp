#pragma once
// How the interface reaches the mail data: the sidebar and thread-list streams of the inbox
// model, sender completions for the search field, the sidebar's space edits, and an opened
// thread with its bodies, inline images and attachment files for the reading pane. It hides
// where the data comes from.
#include <asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/sources/inbox_stream.hpp"
#include "ui/mailbox/sidebar_snapshot.hpp"
#include "ui/mailbox/thread_detail.hpp"
#include "ui/mailbox/thread_list_snapshot.hpp"
#include "ui/mailbox/thread_query.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// Implementations are shared objects that every operation may reach from any thread or task;
// they guard their own state. Each stream call returns a new, independent stream that keeps the
// newest undelivered value and produces until its consumer stops listening (ends its iteration
// or drops the stream), which releases what the source holds for it. Apart from
// `attachmentFile`, no operation throws: problems are absorbed and show, if at all, in later
// snapshots.
class InboxSource {
public:
    using ProgressFunction = std::function<void(double)>;

    virtual ~InboxSource() = default;

    // The sidebar, for the space shown (none: all mail); the space narrows only the stack and
    // later counts. Each snapshot is complete; a new one comes whenever the data behind the
    // sidebar changes, and when the offline flag or a space icon changes.
    virtual InboxStream<SidebarSnapshot> sidebar(std::optional<std::string> spaceID) = 0;

    // The thread list of one query: every snapshot names its query, carries its non-empty sections
    // in display order and the list's phase, and for a search the search summary.
    virtual InboxStream<ThreadListSnapshot> threads(ThreadQuery query) = 0;

    // People whose address or name begins with the text, best first, at most `limit`.
    virtual asio::awaitable<std::vector<Participant>> senders(std::string matching, int limit) = 0;

    // Asks the accounts to sync now, then delivers a fresh snapshot on every open thread-list
    // stream even when nothing changed, so that times and marks are current.
    virtual asio::awaitable<void> retry() = 0;

    // The user chose an icon for a space: the sidebar shows it at once and, across launches, until
    // the stored space shows it.
    virtual asio::awaitable<void> setIcon(Icon icon, std::string spaceID) = 0;
    // A tint shows once the stored space has it.
    virtual asio::awaitable<void> setTint(SpaceTint tint, std::string spaceID) = 0;
    // The spaces' stored order follows the given ids.
    virtual asio::awaitable<void> setSpaceOrder(std::vector<std::string> spaceIDs) = 0;
    // Deletes a space with its memberships and forgets any icon chosen for it.
    virtual asio::awaitable<void> removeSpace(std::string spaceID) = 0;

    // One opened thread, delivered anew whenever its messages, bodies or attachments change; a
    // thread without any stored message delivers nothing.
    virtual InboxStream<ThreadDetail> thread(ThreadID thread) = 0;

    // Asks for a missing body; it arrives through the thread's stream, not with this call's end.
    virtual asio::awaitable<void> retryBody(std::string messageID, ThreadID thread) = 0;

    // An inline image's bytes by its content id (with or without angle brackets); absent when
    // they cannot be had.
    virtual asio::awaitable<std::optional<std::vector<std::uint8_t>>> inlineImage(std::string contentID,
                                                                                  std::string messageID,
                                                                                  ThreadID thread) = 0;

    // A local file holding the attachment, fetched first when needed; `progress` gets fractions
    // from 0 to 1 (1 at once when the file is already here). Throws AttachmentFailure. A source
    // with no way to obtain files throws `unavailable`, as this default does.
    virtual asio::awaitable<std::filesystem::path> attachmentFile(AttachmentSummary attachment, ThreadID thread,
                                                                  ProgressFunction progress);
};

}  // namespace velmo
