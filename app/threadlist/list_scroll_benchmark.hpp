#pragma once
#include <cstdint>

namespace Gtk {
class ScrolledWindow;
}

namespace velmo {

// Starts the scroll benchmark (`ScrollBenchmark`) on the thread list's scrolled window: its frame
// clock's ticks drive it, its vertical adjustment is what it scrolls, and the table's counters of
// rows made and drawn are what it counts. The application is held while it scrolls. Nothing while
// a run is under way. Held weakly: a list that goes ends the run without a report. Main thread only.
void runScrollBenchmark(Gtk::ScrolledWindow& list, std::int64_t rows);

}  // namespace velmo
