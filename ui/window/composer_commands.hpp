#pragma once
// The composer's palette commands, the "composer" provider of the session's registry: a new mail,
// everything an open draft can do, sending a mail of the open or selected thread again, undoing the
// last send, the open thread's reminder, and each scheduled send and saved new draft to open. Asked
// afresh at every rebuild of the palette, so titles that follow state read the moment of asking.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/palette/command_registry.hpp"
#include "ui/palette/palette_command.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class AppSession;
class ComposerModel;
class InboxModel;

struct ComposerCommands {
    // A mail of the user's to send again: the newest of theirs in the open thread, or the selected
    // row's thread (no message named) when the user wrote in it.
    struct SendAgainTarget {
        ThreadID thread;
        std::optional<std::string> messageID{};

        bool operator==(const SendAgainTarget&) const = default;
    };

    // The commands in their listed order; each run holds the composer.
    [[nodiscard]] static std::vector<PaletteCommand> commands(const std::shared_ptr<ComposerModel>& composer,
                                                              const std::optional<ThreadID>& openThread,
                                                              const std::optional<ThreadID>& sentThread,
                                                              const std::optional<SendAgainTarget>& sendAgain);
    // The same with the inputs read from the inbox: the reading pane's thread and messages, else
    // the selected row.
    [[nodiscard]] static std::vector<PaletteCommand> commands(const std::shared_ptr<ComposerModel>& composer,
                                                              const InboxModel& inbox);
    // The registry's provider over the session, held weakly: nothing once it has gone. The
    // palette's context is not read.
    [[nodiscard]] static CommandRegistry::Provider provider(std::weak_ptr<AppSession> session);
};

}  // namespace velmo
