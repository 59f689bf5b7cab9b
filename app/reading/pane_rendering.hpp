#pragma once
// The reading pane's one renderer environment: the web views' shared ephemeral network session
// with the content rule lists and the inline-image provider, a pool of three prepared web views,
// and the page builder with the standard theme and the pane's texts.
#include <asio/any_io_executor.hpp>

#include <functional>
#include <memory>

#include "ui/reading/thread_rendering.hpp"

namespace velmo {

class ContentRuleListStore;
class RendererEnvironment;
class ThreadPaneModel;

class PaneRendering {
public:
    static constexpr int kPoolCapacity = 3;
    // The height of the pool's idle views; their width follows the thread column.
    static constexpr double kIdleViewHeight = 240;
    static constexpr std::chrono::milliseconds kWarmUpDelay{400};

    // The process's one, made on first use over the main thread's executor and never released.
    [[nodiscard]] static std::shared_ptr<PaneRendering> shared(const asio::any_io_executor& mainExecutor);

    // Called with the warm-up when the pane is first shown; it lets it go when the main loop may
    // take it (the process's waits for the first thread row).
    using Settle = std::function<void(std::function<void()> warmUp)>;

    // Builds run on the runtime's workers; the rule lists come from `store` (WebKit's filter store
    // under the cache folder unless given); the warm-up waits for `settle` when one is given.
    explicit PaneRendering(asio::any_io_executor mainExecutor, std::shared_ptr<ContentRuleListStore> store = nullptr,
                           Settle settle = nullptr);
    ~PaneRendering();
    PaneRendering(const PaneRendering&) = delete;
    PaneRendering& operator=(const PaneRendering&) = delete;

    // What the pane does each time it is shown: rendered pages take the inline images of the
    // pane's mail, and 0.4 s later (after the settle) the pool is warmed up, once for the life of
    // this environment: its first view starts the web process.
    void start(const ThreadPaneModel& pane);

    const std::shared_ptr<RendererEnvironment> environment;
    const std::shared_ptr<ThreadRendering> rendering;

private:
    asio::any_io_executor main_;
    Settle settle_;
    bool warmUpAsked_ = false;
};

}  // namespace velmo
