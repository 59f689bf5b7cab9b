#pragma once
// What every mail web view of a pool shares: one data store (an ephemeral network session, so
// nothing a page might set outlives the run), one web process, the providers of inline and remote
// images, the clipboard links are copied to, and the content rule lists, compiled once on demand
// and kept while they succeed.
#include <webkit/webkit.h>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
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

    // WebKit ends this whole program (a fatal error in its launcher) when a new web process dies
    // before it reports in, as one does that cannot open the display; so a view asks for a new
    // process only where one can start. Whether one can, read before each start: by default
    // `sandboxReachesDisplay`.
    std::function<bool()> webProcessCanStart;
    // Called by a view before what starts the web process when none runs (making the view, a
    // load): true when it runs or a new one can start (it is then taken to run); false when a new
    // one would not live, and the view must not go on.
    [[nodiscard]] bool acquireWebProcess();
    // A view's web process ended: the next load starts a new one.
    void noteWebProcessEnded() noexcept { webProcessRuns_ = false; }

    // Whether the sandbox gives a new web process a way to the display: always off an X server or
    // without the sandbox; on X, through the server's socket file, which the sandbox binds in
    // (its own network namespace hides the abstract socket this process may still be using).
    [[nodiscard]] static bool sandboxReachesDisplay();
    // The X part for DISPLAY `display` and the folder of the servers' sockets: for ":N" or ":N.S",
    // a socket "XN" in it. A display named otherwise is not judged here.
    [[nodiscard]] static bool sandboxReachesX11(std::string_view display, const std::filesystem::path& socketFolder);

    // Both lists, or the compilation's error (WebKit's, ContentRules::Failure, RendererTimeout).
    [[nodiscard]] asio::awaitable<ContentRules::Compiled> compiledRules() { return compilation_.compiledRules(); }

private:
    static void forgetView(gpointer environment, GObject* view);

    WebKitNetworkSession* dataStore_;
    std::vector<WebKitWebView*> views_;  // watched, not owned
    // A load asked for the views' web process since it last ended; it goes with the last view.
    bool webProcessRuns_ = false;
    bool toldCannotStart_ = false;
    std::shared_ptr<ContentRuleListStore> store_;
    CompiledRulesCache compilation_;
};

}  // namespace velmo
