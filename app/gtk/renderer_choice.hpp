#pragma once
#include <gdk/gdk.h>

#include <filesystem>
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

// Asks the display's GL for its renderer string, only while GSK_RENDERER is unset and the display
// has no renderer handed to it yet, and hands GTK the choice as the display's renderer. Before GTK
// makes the renderer of any window on it.
void chooseDisplayRenderer(GdkDisplay* display);

// Whether `driFolder` holds a GPU render node (renderD*). Without one, Mesa's GL can only be one of
// the rasterisers above.
[[nodiscard]] bool hasRenderNode(const std::filesystem::path& driFolder);

// The GDK_DEBUG that turns GDK's GL off, given the user's GSK_RENDERER and GDK_DEBUG (none when
// unset): the user's flags with "gl-disable" added, only where no render node exists and the user
// named no renderer; none where GL is left as it is.
[[nodiscard]] std::optional<std::string> gdkDebugWithoutGL(std::optional<std::string_view> userRenderer,
                                                           std::optional<std::string_view> gdkDebug,
                                                           bool renderNode);

// GL that could only draw on the processor, turned off before GTK opens its display: GTK draws with
// cairo, as the choice above would after paying for its probe at start, and WebKit, finding no GL,
// composites mail pages on the processor. GTK reads GDK_DEBUG once at its start, in this process and
// in each of WebKit's web processes, so the variable stays set for the run; programs the run starts
// inherit it, and where no render node exists their GL could only be software as well.
class ProcessorOnlyGL {
public:
    explicit ProcessorOnlyGL(const std::filesystem::path& driFolder = "/dev/dri");

    // Cairo for `display`, once GTK has opened it (none: none was opened), where GL was turned off.
    void displayOpened(GdkDisplay* display) const;
    [[nodiscard]] bool turnedOff() const noexcept { return turnedOff_; }

private:
    bool turnedOff_ = false;
};

}  // namespace velmo
