#pragma once
// What every mail web view of a pool shares: one data store (an ephemeral network session, so
// nothing a page might set outlives the run), one web process, the providers of inline and remote
// images, the clipboard links are copied to, and the content rule lists, compiled once on demand
// and kept while they succeed.
#include <webkit/webkit.h>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <memory>
#include <vector>

#include "platform/async/clock.hpp"
#include "ui/renderer/compiled_rules_cache.hpp"
#include "ui/renderer/inline_image_providing.hpp"

namespace velmo {

class Clipboard;

class RendererEnvironment {
public:
    // A network session that keeps nothing on disk, for `dataStore`.
    [[nodiscard]] static WebKitNetworkSession* makeEphemeralDataStore();

    // Takes a reference to `dataStore`. The rule lists come from `store` (WebKit's filter store
    // under the cache folder unless given), raced against a wait on the clock that counts
    // through suspend.
    RendererEnvironment(std::shared_ptr<InlineImageProviding> inlineImages, WebKitNetworkSession* dataStore,
                        asio::any_io_executor mainExecutor, std::shared_ptr<ContentRuleListStore> store = nullptr,
                        Sleep sleep = nullptr);
    ~RendererEnvironment();
    RendererEnvironment(const RendererEnvironment&) = delete;
    RendererEnvironment& operator=(const RendererEnvironment&) = delete;

    [[nodiscard]] WebKitNetworkSession* dataStore() const noexcept { return dataStore_; }

    // WebKit gives each view a web process of its own unless it is made related to a live one. The
    // views show sanitised pages with page scripts off, each with its own settings and rule lists,
    // so one process serves them all. A live view of this environment for a new one to be made
    // related to; none while no view lives.
    [[nodiscard]] WebKitWebView* relatedView() const noexcept;
    // Each view made over this environment, so later ones can relate to it while it lives. The
    // first gives the views' web context the document viewer's cache model.
    void noteView(WebKitWebView* view);
    // Read by each view when it is made and at every load.
    std::shared_ptr<InlineImageProviding> inlineImages;
    // Where a page that allows remote images gets them, read at every load: a RemoteImageFetcher
    // unless replaced (a test's loopback servers).
    std::shared_ptr<RemoteImageProviding> remoteImages;
    // Where the views' "Copy link" writes, read at each copy: the session's clipboard, which the
    // window hands over, so a scripted run never copies to the desktop. Without one, a view copies
    // to its own `clipboard`.
    std::shared_ptr<Clipboard> clipboard;

    // Both lists, or the compilation's error (WebKit's, ContentRules::Failure, RendererTimeout).
    [[nodiscard]] asio::awaitable<ContentRules::Compiled> compiledRules() { return compilation_.compiledRules(); }

private:
    static void forgetView(gpointer environment, GObject* view);

    WebKitNetworkSession* dataStore_;
    std::vector<WebKitWebView*> views_;  // watched, not owned
    std::shared_ptr<ContentRuleListStore> store_;
    CompiledRulesCache compilation_;
};

}  // namespace velmo
