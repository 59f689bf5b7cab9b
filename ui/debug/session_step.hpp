#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace velmo {

class AppSession;
class ThreadPaneModel;

// The verbs of a scripted run whose work is one call into the session's models:
//   "icon"     an app-icon setting's name: runs its palette command, as choosing it there does;
//   "update"   "check", "restart" or "whatsnew";
//   "sim"      "offline", "online", or "fail" (the practice mailbox's next call fails);
//   "settings" opens the settings window on the named section, on none for another name;
//   "archiveall" "stack": the section of the selection (else the first); another word: the
//              thread rows under the list's first header that has some;
//   "act"      "unsubscribe" (the triage threads) or "details" (the failure tray);
//   "tour"     "next", "back", "more" or "veil";
//   "drop"     a space's 1-based position: the triage threads are added to it.
// Whether the verb is one of these; an argument a verb cannot use does nothing. Main thread only.
bool performSessionStep(std::string_view verb, std::string_view argument, AppSession& session);

// The "pane" verb on the reading pane's model: "earlier", "archive", "message=N" (1-based),
// "map" with or without "=N", "hold", "quotes", "recipients", and "files" with the demonstration
// after "=" ("showcase" when none), which `files` runs. `session` may be null: "archive" then
// does nothing.
void performPaneStep(std::string_view argument, ThreadPaneModel& pane, AppSession* session,
                     const std::function<void(const std::string& demonstration)>& files);

}  // namespace velmo
