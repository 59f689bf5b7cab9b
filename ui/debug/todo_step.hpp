#pragma once
// The "todo" step of a scripted run and the to-do lines of its state dump. Main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

class AppSession;
class InboxModel;

// Fills and drives the inbox's to-do list without keys:
//   "seed"   eleven sample to-dos, some linked to the list's first threads, one to mail that is
//            gone and two done, written in a main-thread task (seeding twice gives 22);
//   "today", "todos"  opens that place; "done" shows the done to-dos;
//   "remind" one round of the to-do services; "pane" gives the keyboard to the to-do pane;
//   "select=N" the N-th to-do row (1-based), else the first whose shown title begins with the
//            value, exactly; "steps=done" three done steps under the pane's to-do, "steps=" any
//            other value five steps (two done) and a note.
// Times come from the list's clock and days from its calendar; every record gets a new
// lower-case UUID. What cannot be carried out does nothing, and nothing is reported. The records
// reach the list through its own observation of the store, after the step has returned.
void todoStep(std::string_view argument, AppSession& session);

// The dump's six to-do lines (pane, keyboard, steps, note, undo, rows); none while the inbox has
// no to-do list or neither Today nor To-dos is open.
[[nodiscard]] std::vector<std::string> todoDumpLines(const InboxModel& inbox);

}  // namespace velmo
