#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class AppSession;

// The composer's lines of the state dump, read from the session now: the open draft field by
// field ("composer: closed" or "composer: opening" without one), the send button, tray, note,
// failure, outgoing mail, kept drafts and discarded draft; the open thread's outgoing, reply-field
// and reminder lines, the open time tray's options and the scheduled mail; the writing help's and
// dictation's lines when the composer has them; the reading pane's messages; and how many mails the
// practice mailbox's simulated Gmail took, with the headers of the last one. Main thread only.
[[nodiscard]] std::vector<std::string> composerDumpLines(AppSession& session);

// The dump lines of one sent mail's kept text: "  " and each To, Cc, Subject, In-Reply-To,
// References and Content-Type header of its header block (up to the blank line), folded lines
// unfolded, in the mail's order. When the kept text ends inside the header block, the header the
// cut runs through is left out: only whole headers are listed.
[[nodiscard]] std::vector<std::string> sentHeaderLines(std::string_view sent);

}  // namespace velmo
