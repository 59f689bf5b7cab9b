#include "app/reading/pane_rendering.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "app/gtk/after_first_row.hpp"
#include "app/renderer/gl_driver_preload.hpp"
#include "app/renderer/pooled_mail_web_view.hpp"
#include "app/renderer/renderer_environment.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/uptime_clock.hpp"
#include "ui/reading/thread_inline_images.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/reading/thread_wording.hpp"

namespace velmo {
namespace {

std::shared_ptr<RendererEnvironment> paneEnvironment(const asio::any_io_executor& main,
                                                     std::shared_ptr<ContentRuleListStore> store) {
    WebKitNetworkSession* session = RendererEnvironment::makeEphemeralDataStore();
    auto environment = std::make_shared<RendererEnvironment>(nullptr, session, main, std::move(store));
    // The environment holds its own reference.
    g_object_unref(session);
    return environment;
}

RendererStrings paneRendererStrings() {
    return RendererStrings{std::string(ThreadWording::showQuotedText), std::string(ThreadWording::hideQuotedText),
                           "Copy link"};
}

asio::awaitable<void> warmUpOnce(std::shared_ptr<ThreadRendering> rendering) {
    // A cancelled wait still warms up: the flag alone keeps it to once.
    const Sleep sleep = systemUptimeSleep();
    const auto asked = std::chrono::steady_clock::now();
    // The first view's engine then finds the GL driver loaded instead of loading it on the main
    // loop; the delay counts from the ask as before, the driver's loading within it.
    try {
        (void)co_await AsyncRuntime::shared().runBlocking([] { return preloadGLDriver(); });
    } catch (...) {
        // As the delay's: cancelled, the first view loads the driver itself.
        if (!isCancellation(std::current_exception())) throw;
    }
    const auto loading = std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - asked);
    (void)co_await sleptOut(sleep, std::max(Duration::zero(), PaneRendering::kWarmUpDelay - loading));
    if (rendering->didWarmUp) co_return;
    rendering->didWarmUp = true;
    co_await rendering->pool()->warmUp();
}

}  // namespace

std::shared_ptr<PaneRendering> PaneRendering::shared(const asio::any_io_executor& mainExecutor) {
    // The web process and the views' building are no part of the first row's frame.
    static auto* made = new std::shared_ptr<PaneRendering>(std::make_shared<PaneRendering>(
        mainExecutor, nullptr,
        [](std::function<void()> warmUp) { afterFirstRowOr(std::chrono::seconds(2), std::move(warmUp)); }));
    return *made;
}

PaneRendering::PaneRendering(asio::any_io_executor mainExecutor, std::shared_ptr<ContentRuleListStore> store,
                             Settle settle)
    : environment(paneEnvironment(mainExecutor, std::move(store))),
      rendering(ThreadRendering::make(
          {.pool = makeMailWebViewPool(environment, mainExecutor, kPoolCapacity, 0, 0),
           .renderer = DocumentRenderer{RendererTheme::standard(), paneRendererStrings()},
           .mainExecutor = mainExecutor,
           .buildExecutor = AsyncRuntime::shared().workers()})),
      main_(std::move(mainExecutor)),
      settle_(std::move(settle)) {}

PaneRendering::~PaneRendering() = default;

void PaneRendering::start(const ThreadPaneModel& pane) {
    environment->inlineImages = std::make_shared<ThreadInlineImages>(pane.source);
    if (rendering->didWarmUp || std::exchange(warmUpAsked_, true)) return;
    auto warmUp = [main = main_, rendering = rendering] { asio::co_spawn(main, warmUpOnce(rendering), asio::detached); };
    if (settle_) {
        settle_(std::move(warmUp));
    } else {
        warmUp();
    }
}

}  // namespace velmo
