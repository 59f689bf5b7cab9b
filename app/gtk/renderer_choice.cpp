#include "app/gtk/renderer_choice.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

#include "platform/log/logger.hpp"

namespace velmo {

namespace {

const Logger& rendererChoiceLog() {
    static const Logger log("velmo", "Renderer");
    return log;
}

bool containsFolded(std::string_view text, std::string_view part) {
    const auto folded = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return folded(a) == folded(b); }) != text.end();
}

// Mesa's processor drivers: llvmpipe, softpipe and the older swrast, which names itself
// "Software Rasterizer"; a hardware driver that compiles with LLVM says "LLVM", never these.
constexpr std::array<std::string_view, 4> kSoftwareRasterizers = {"llvmpipe", "softpipe", "swrast",
                                                                  "software rasterizer"};

// The display's GL renderer string, from a context GDK makes on it; none where GL cannot be had.
std::optional<std::string> displayGLRenderer(GdkDisplay* display) {
    GError* error = nullptr;
    GdkGLContext* context = gdk_display_create_gl_context(display, &error);
    if (context && !gdk_gl_context_realize(context, &error)) g_clear_object(&context);
    if (!context) {
        rendererChoiceLog().info("No GL to ask: %{public}s", std::string_view(error ? error->message : "no context"));
        g_clear_error(&error);
        return std::nullopt;
    }
    gdk_gl_context_make_current(context);
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::optional<std::string> renderer;
    if (name) renderer = name;
    gdk_gl_context_clear_current();
    g_object_unref(context);
    return renderer;
}

std::optional<std::string> variable(const char* name) {
    const char* value = g_getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

bool isSoftwareRasterizer(std::string_view glRenderer) {
    return std::any_of(kSoftwareRasterizers.begin(), kSoftwareRasterizers.end(),
                       [&](std::string_view name) { return containsFolded(glRenderer, name); });
}

std::optional<std::string> chosenRenderer(std::optional<std::string_view> userRenderer,
                                          std::optional<std::string_view> glRenderer) {
    if (userRenderer && !userRenderer->empty()) return std::nullopt;
    if (glRenderer && isSoftwareRasterizer(*glRenderer)) return std::string("cairo");
    return std::nullopt;
}

void chooseDisplayRenderer(GdkDisplay* display) {
    const char* user = g_getenv("GSK_RENDERER");
    if (user && *user) return;
    if (g_object_get_data(G_OBJECT(display), "gsk-renderer") != nullptr) return;
    const auto gl = displayGLRenderer(display);
    const auto chosen = chosenRenderer(std::nullopt, gl);
    if (!chosen) return;
    rendererChoiceLog().notice("GL draws on the processor (%{public}s): drawing with %{public}s",
                               std::string_view(*gl), std::string_view(*chosen));
    // GTK asks the display's "gsk-renderer" before its own choice; GSK_RENDERER was found unset.
    g_object_set_data_full(G_OBJECT(display), "gsk-renderer", g_strdup(chosen->c_str()), g_free);
}

bool hasRenderNode(const std::filesystem::path& driFolder) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(driFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().filename().string().starts_with("renderD")) return true;
    }
    return false;  // no folder: no DRM device at all
}

std::optional<std::string> gdkDebugWithoutGL(std::optional<std::string_view> userRenderer,
                                             std::optional<std::string_view> gdkDebug, bool renderNode) {
    if (renderNode || (userRenderer && !userRenderer->empty())) return std::nullopt;
    const std::string_view flags = gdkDebug.value_or("");
    std::string_view rest = flags;
    while (!rest.empty()) {
        const auto end = rest.find_first_of(",: ");
        if (rest.substr(0, end) == "gl-disable") return std::nullopt;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return flags.empty() ? std::string("gl-disable") : std::string(flags) + ",gl-disable";
}

ProcessorOnlyGL::ProcessorOnlyGL(const std::filesystem::path& driFolder) {
    const auto debug = gdkDebugWithoutGL(variable("GSK_RENDERER"), variable("GDK_DEBUG"), hasRenderNode(driFolder));
    if (!debug) return;
    // Before GTK starts: no other thread reads the environment yet.
    g_setenv("GDK_DEBUG", debug->c_str(), TRUE);
    // WebKit would otherwise ask GTK for GL at its first view, find it off and warn on every start;
    // without GL its pages are composited on the processor anyway. A user's own choice stays.
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
    turnedOff_ = true;
}

void ProcessorOnlyGL::displayOpened(GdkDisplay* display) const {
    if (!turnedOff_ || display == nullptr) return;
    rendererChoiceLog().notice("No GPU render node: GL is off, drawing with cairo");
    g_object_set_data_full(G_OBJECT(display), "gsk-renderer", g_strdup("cairo"), g_free);
}

}  // namespace velmo
