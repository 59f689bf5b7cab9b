#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// Where the test programs find what lies outside them. The locations are compiled into one small
// generated file, so that no other compile step depends on the folder the tree was cloned into
// (and the compiler cache serves a clone in another folder).

// The absolute path of `relative` inside the source tree: fixtures and the project's scripts.
[[nodiscard]] std::string sourceTreePath(std::string_view relative);

// The GMime reader built beside the tests (tools/read_mail_gmime.c); empty where GMime is absent.
[[nodiscard]] std::optional<std::string> gmimeReaderPath();

// The sync program the crash-safety rounds kill (tools/sync-kill/sync_kill_child.cpp); empty where
// it is not built.
[[nodiscard]] std::optional<std::string> syncKillChildPath();

// The action program the mail actions' crash-safety rounds kill
// (tools/action-kill/action_kill_child.cpp); empty where it is not built.
[[nodiscard]] std::optional<std::string> actionKillChildPath();

// One computer of the settings-sync pair checks (tools/settings-sync-peer); empty where it is
// not built.
[[nodiscard]] std::optional<std::string> settingsSyncPeerPath();

// The reader of the accessibility bus the window checks use (tools/atspi/accessible_reader.c);
// empty where it is not built.
[[nodiscard]] std::optional<std::string> accessibleReaderPath();

// The drop checks' source of dragged files (tools/drop-well/drag_source.c); empty where it is not
// built.
[[nodiscard]] std::optional<std::string> dragSourcePath();

}  // namespace velmo
