#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// GTK's warning that it draws a widget "without a current allocation" names only that widget,
// whose resize was lost while an ancestor was in its own allocation; which view it belongs to is
// read from its parents. With VELMO_DEBUG_LAYOUT set in the environment each such warning is
// followed on standard error by the widget's parent chain (installAllocationWarningChains, once,
// before the toolkit starts; a test program keeps its own log writer). Main thread only.
void installAllocationWarningChains();

// The lines that describe the widget a GTK snapshot warning names and each of its parents up to
// its window (type, CSS name and classes, allocated size, a label's text); empty for any other
// message. Only while that widget lives: GTK logs the warning as it draws the widget.
[[nodiscard]] std::vector<std::string> unallocatedWidgetChain(std::string_view message);

}  // namespace velmo
