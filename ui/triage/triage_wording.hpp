#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/mailbox/thread_action.hpp"

namespace velmo {

class Locale;

// The words of triage's answers: the undo notice's title and the failure tray's heading and line.
// Space ids are named from `spaceNames`.
namespace TriageWording {

using SpaceNames = std::map<std::string, std::string>;

// The notice after an action, by its receipt's action and number of threads; a count other than
// exactly one is written in the locale's grouping ("Archived 1,234").
[[nodiscard]] std::string noticeTitle(const ThreadActionReceipt& receipt, const Locale& locale,
                                      const SpaceNames& spaceNames);
// "Couldn’t archive" for one failure, "3 changes didn’t go through" for more; none for none.
[[nodiscard]] std::optional<std::string> failureTitle(const std::vector<ThreadActionFailure>& failures,
                                                      const SpaceNames& spaceNames);
// Why the first failure happened, then that the threads are back; none for no failures.
[[nodiscard]] std::optional<std::string> failureDetail(const std::vector<ThreadActionFailure>& failures);

}  // namespace TriageWording

}  // namespace velmo
