#pragma once

namespace velmo {

// Marks every open descriptor from `lowest` up close-on-exec, so a program this process becomes
// through exec starts with only the descriptors below it (standard input, output and error). The
// libraries of a running window leave some without the flag (the web engine's sockets to its
// helper processes, files it reads now and then), which the next program would otherwise hold
// open for its whole run. Returns false when some descriptor could not be marked.
bool markDescriptorsCloseOnExec(int lowest) noexcept;

}  // namespace velmo
