#include "app/renderer/renderer_environment.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "app/gtk/x11_window.hpp"
#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "platform/async/uptime_clock.hpp"
#include "platform/log/logger.hpp"
#include "ui/renderer/remote_image_fetcher.hpp"

namespace velmo {
namespace {

const Logger& environmentLog() {
    static const Logger logger("velmo", "renderer");
    return logger;
}

}  // namespace

WebKitNetworkSession* RendererEnvironment::makeEphemeralDataStore() { return webkit_network_session_new_ephemeral(); }

RendererEnvironment::RendererEnvironment(std::shared_ptr<InlineImageProviding> inlineImages,
                                         WebKitNetworkSession* dataStore, asio::any_io_executor mainExecutor,
                                         std::shared_ptr<ContentRuleListStore> store, Sleep sleep)
    : inlineImages(std::move(inlineImages)),
      remoteImages(std::make_shared<RemoteImageFetcher>()),
      dataStore_(WEBKIT_NETWORK_SESSION(g_object_ref(dataStore))),
      store_(store ? std::move(store) : std::make_shared<WebKitContentRuleListStore>()),
      compilation_(std::move(mainExecutor), [store = store_] { return ContentRules::compile(store.get()); },
                   sleep ? std::move(sleep) : systemUptimeSleep()) {}

RendererEnvironment::~RendererEnvironment() {
    // A view a container still holds may outlive the environment.
    for (WebKitWebView* view : views_) g_object_weak_unref(G_OBJECT(view), &RendererEnvironment::forgetView, this);
    g_object_unref(dataStore_);
}

WebKitWebView* RendererEnvironment::relatedView() const noexcept { return views_.empty() ? nullptr : views_.front(); }

void RendererEnvironment::noteView(WebKitWebView* view) {
    // Each view shows one page, loaded from its HTML and never gone back to: no back-forward
    // cache, and no memory cache sized for a browser, which grows with the machine's memory. Set
    // with the first view, since making the web context starts WebKit (its GL display among it).
    if (views_.empty()) {
        webkit_web_context_set_cache_model(webkit_web_view_get_context(view), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    }
    views_.push_back(view);
    g_object_weak_ref(G_OBJECT(view), &RendererEnvironment::forgetView, this);
}

void RendererEnvironment::forgetView(gpointer environment, GObject* view) {
    auto* self = static_cast<RendererEnvironment*>(environment);
    auto& views = self->views_;
    views.erase(std::remove(views.begin(), views.end(), reinterpret_cast<WebKitWebView*>(view)), views.end());
    // WebKit ends a web process that no view holds.
    if (views.empty()) self->webProcessRuns_ = false;
}

bool RendererEnvironment::acquireWebProcess() {
    if (webProcessRuns_) return true;
    const bool canStart = webProcessCanStart ? webProcessCanStart() : sandboxReachesDisplay();
    if (!canStart) {
        // Once until a process starts again: every view's load asks.
        if (!std::exchange(toldCannotStart_, true)) {
            environmentLog().error("No web process is started for the messages: it could not reach the display");
        }
        return false;
    }
    toldCannotStart_ = false;
    webProcessRuns_ = true;
    return true;
}

bool RendererEnvironment::sandboxReachesDisplay() {
    // WebKit's own switch: its web processes then share this process's network and files.
    const char* unsandboxed = g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
    if (unsandboxed != nullptr && *unsandboxed != '\0') return true;
    if (!isX11Display(gdk_display_get_default())) return true;
    // The variable the sandbox reads to choose the socket it binds, and the web process to connect.
    const char* display = g_getenv("DISPLAY");
    return sandboxReachesX11(display != nullptr ? display : "", "/tmp/.X11-unix");
}

bool RendererEnvironment::sandboxReachesX11(std::string_view display, const std::filesystem::path& socketFolder) {
    if (!display.starts_with(':')) return true;
    const std::string_view rest = display.substr(1);
    const std::string_view number = rest.substr(0, rest.find('.'));
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (number.empty() || !std::all_of(number.begin(), number.end(), isDigit)) return true;
    std::error_code error;
    return std::filesystem::is_socket(socketFolder / ("X" + std::string(number)), error);
}

}  // namespace velmo
