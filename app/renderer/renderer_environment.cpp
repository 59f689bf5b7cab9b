#include "app/renderer/renderer_environment.hpp"

#include <algorithm>
#include <utility>

#include "app/renderer/webkit_content_rule_list_store.hpp"
#include "platform/async/uptime_clock.hpp"
#include "ui/renderer/remote_image_fetcher.hpp"

namespace velmo {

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
    auto& views = static_cast<RendererEnvironment*>(environment)->views_;
    views.erase(std::remove(views.begin(), views.end(), reinterpret_cast<WebKitWebView*>(view)), views.end());
}

}  // namespace velmo
