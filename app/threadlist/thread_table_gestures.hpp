#pragma once

namespace velmo {

class ThreadTableView;

// The pointer and menu keys of the thread list, in place of the list widget's own: hover while the
// window is active, presses (select, extend, toggle, open, expand, copy a login code, archive a date
// group), drags from a row, the secondary button's row menu, and the Menu key and Shift+F10 for the
// selection's menu. Every press is decided by the table controller; the list never selects by
// itself. Main thread only.
void attachThreadTableGestures(ThreadTableView& view);

}  // namespace velmo
