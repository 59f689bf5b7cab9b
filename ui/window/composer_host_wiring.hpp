#pragma once
// What the main window's composer host keeps the composer told of, and the hooks it hands the
// composer once per composer: the accounts and offline state of the sidebar, the account or space
// new mail starts from, the inbox's undo notices (a new one makes the inbox's action the newest
// thing to undo), announcements, the withdrawing of the inbox's notice on a send, revealing a
// thread, its writing help, the "composer" palette commands, the composer's commands in the inbox's
// command table, the inbox's tray closed when a mail opens, and the composer's start. Every hook
// holds its target weakly. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/observation/observer_list.hpp"

namespace velmo {

class AppSession;
class ComposerModel;
class InboxModel;

struct ComposerHostWiring {
    // Sets the composer from the inbox now and again at every change; the subscriptions end it.
    [[nodiscard]] static std::vector<Subscription> follow(InboxModel& inbox, const std::shared_ptr<ComposerModel>& composer);
    // The composer's hooks, the session's writing help (offered while the settings turn it on), its
    // dictation and tone hooks, its palette provider on the session's registry, then its start. The
    // signatures are their own wiring's.
    static void wire(const std::shared_ptr<ComposerModel>& composer, const std::shared_ptr<InboxModel>& inbox,
                     const std::weak_ptr<AppSession>& session, std::function<void(std::string)> announce);
};

}  // namespace velmo
