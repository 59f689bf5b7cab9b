#pragma once
#include <gdk/gdk.h>

#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// Whether a GL renderer string (GL_RENDERER) names a rasteriser that draws on the processor: there
// GTK's GL renderer costs more than cairo, a cold start 1.9 s against 0.8 s.
[[nodiscard]] bool isSoftwareRasterizer(std::string_view glRenderer);

// The renderer the application hands GTK, given the user's GSK_RENDERER (none when unset) and the
// display's GL renderer string (none without GL): cairo over a software rasteriser, else none,
// which leaves GTK its own choice. A user's GSK_RENDERER always wins.
[[nodiscard]] std::optional<std::string> chosenRenderer(std::optional<std::string_view> userRenderer,
                                                        std::optional<std::string_view> glRenderer);

// Asks the display's GL for its renderer string, only while GSK_RENDERER is unset, and hands GTK
// the choice as the display's renderer. Before GTK makes the renderer of any window on it.
void chooseDisplayRenderer(GdkDisplay* display);

}  // namespace velmo
