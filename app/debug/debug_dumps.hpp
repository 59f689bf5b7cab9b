#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Gtk {
class Window;
}  // namespace Gtk

namespace velmo {

class AppSession;
struct SearchListView;

// The icon the windows show now (`appliedAppIconName`), drawn at 256 pixels as PNG bytes; empty
// when the display's icon theme has no such icon.
[[nodiscard]] std::string windowIconPng(Gtk::Window& window);

// What the window tells the dumps of its thread list: the list's vertical adjustment (none
// without a list), the focused widget's GTK type and whether the window is active, and a way to
// scroll the list.
[[nodiscard]] SearchListView searchListView(Gtk::Window& window);

// The lines a text dump of the kind `argument` names (state, composer, labels, accounts, palette,
// settings, onboarding, todos, jumps: see `dumpRequest`) holds now; none for another kind.
[[nodiscard]] std::optional<std::vector<std::string>> scriptDumpLines(std::string_view argument, Gtk::Window& window,
                                                                      AppSession& session);

// The "dump" step: the state dump (into the file its argument names, or nowhere for a name that
// is not one plain file name, logged), the icon dump with the window icon as PNG, the thread-open
// timer's report, or the jump timer's report. Without the session only the timer reports are
// written.
void writeScriptDump(std::string_view argument, Gtk::Window& window, AppSession* session);

}  // namespace velmo
