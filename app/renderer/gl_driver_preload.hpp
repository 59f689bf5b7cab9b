#pragma once
// The GL driver WebKit's engine opens at its first page, loaded ahead on the calling thread. The
// engine initialises an EGL display on the main thread as its first view loads, even where pages
// are composited on the processor; loading and relocating Mesa's driver is most of that turn (on a
// machine without a GPU about 70 ms quiet, 150 ms loaded). Made once before, on another thread,
// the driver is found loaded.
#include <string>
#include <vector>

namespace velmo {

// Initialises a surfaceless EGL display, which loads the machine's driver as the engine's display
// will, keeps every library that brought in loaded, and lets the display go. Returns the libraries
// it kept (none where no EGL display could be had, or all were loaded already). Blocking: never on
// the main thread.
std::vector<std::string> preloadGLDriver();

}  // namespace velmo
