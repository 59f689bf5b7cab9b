#include "app/renderer/gl_driver_preload.hpp"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <link.h>

#include <set>
#include <string_view>

#include "platform/log/logger.hpp"

namespace velmo {
namespace {

const Logger& preloadLog() {
    static const Logger log("velmo", "Renderer");
    return log;
}

std::set<std::string> loadedObjects() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* names) {
            if (info->dlpi_name != nullptr && *info->dlpi_name != '\0')
                static_cast<std::set<std::string>*>(names)->insert(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

}  // namespace

std::vector<std::string> preloadGLDriver() {
    if (!epoxy_has_egl() || !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return {};
    const auto before = loadedObjects();
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return {};
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        preloadLog().info("No surfaceless EGL display to load the GL driver with (EGL error 0x%x)", eglGetError());
        return {};
    }
    std::vector<std::string> kept;
    for (const auto& name : loadedObjects()) {
        if (before.contains(name)) continue;
        // A reference of our own: the display's end unloads the driver it loaded otherwise.
        if (dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr) kept.push_back(name);
    }
    eglTerminate(display);
    eglReleaseThread();
    return kept;
}

}  // namespace velmo
