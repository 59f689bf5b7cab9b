#pragma once
// The reading pane's renderer environment without a toolkit: the page builder with its theme and
// texts, the pages built last, the measured heights of pages, the pool of prepared web views and
// the task that prepares the threads after the open one. Main thread only; the builds themselves
// run on a background executor over copies of plain values.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "ui/renderer/document_renderer.hpp"
#include "ui/renderer/mail_web_view_pool.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class ThreadRendering : public std::enable_shared_from_this<ThreadRendering> {
public:
    // A measured page at one width: the page's fingerprint and the width in whole points.
    struct HeightKey {
        std::int64_t fingerprint = 0;
        std::int64_t width = 0;

        bool operator==(const HeightKey&) const = default;
        // None for a width that is not finite or leaves the 64-bit range once rounded (halves away
        // from zero): such a width is never remembered or found.
        [[nodiscard]] static std::optional<HeightKey> make(std::int64_t fingerprint, double width);
    };
    struct HeightKeyHash {
        std::size_t operator()(const HeightKey& key) const noexcept;
    };

    // One built page and the document it was built from.
    struct Entry {
        RenderDocument source;
        RenderedDocument result;
    };

    // The documents a thread would show open, for preparing it ahead.
    using ThreadDocuments = std::function<asio::awaitable<std::vector<RenderDocument>>(ThreadSummary)>;

    static constexpr std::size_t kRenderedCapacity = 12;
    // Every page at every width a window-edge drag passes through leaves a height: the oldest
    // used ones go past this many.
    static constexpr std::size_t kHeightCapacity = 2000;
    static constexpr std::size_t kPreparedThreads = 2;
    // Paging quickly through threads builds nothing that would be thrown away.
    static constexpr std::chrono::milliseconds kPrepareSettle{250};

    struct Options {
        std::shared_ptr<MailWebViewPool> pool;
        DocumentRenderer renderer;
        asio::any_io_executor mainExecutor;
        // Where pages are built; the main executor when absent.
        asio::any_io_executor buildExecutor{};
        // The prepare-ahead's settle; a sleep on the calling executor's timer when absent.
        Sleep sleep{};
    };

    [[nodiscard]] static std::shared_ptr<ThreadRendering> make(Options options);

    ThreadRendering(const ThreadRendering&) = delete;
    ThreadRendering& operator=(const ThreadRendering&) = delete;
    ~ThreadRendering();

    [[nodiscard]] const std::shared_ptr<MailWebViewPool>& pool() const noexcept { return pool_; }
    [[nodiscard]] const RendererStrings& strings() const noexcept { return renderer_.strings; }
    [[nodiscard]] const DocumentRenderer& renderer() const noexcept { return renderer_; }
    // Set by the pane when it starts the pool's one warm-up of the process.
    bool didWarmUp = false;

    // The page of `document`: one built before and still listed, else a new build, filed once it
    // arrives even when the caller no longer waits for it.
    [[nodiscard]] asio::awaitable<RenderedDocument> render(RenderDocument document);
    [[nodiscard]] std::optional<double> height(const RenderedDocument& page, double width);
    void rememberHeight(double height, const RenderedDocument& page, double width);

    // Replaces the prepare-ahead with one for the given threads (the kPreparedThreads after the
    // open one); with none it only cancels the running one.
    void prerender(std::vector<ThreadSummary> upcoming, ThreadDocuments documents);

    // The pages built last, oldest first.
    [[nodiscard]] const std::vector<Entry>& rendered() const noexcept { return rendered_; }
    // How many builds were started.
    [[nodiscard]] std::size_t buildCount() const noexcept { return builds_; }
    [[nodiscard]] std::size_t heightCount() const noexcept { return heights_.size(); }
    [[nodiscard]] const std::optional<Task>& prerenderTask() const noexcept { return prerenderTask_; }

private:
    struct Height {
        double value = 0;
        std::list<HeightKey>::iterator use;
    };

    explicit ThreadRendering(Options options);

    [[nodiscard]] const RenderedDocument* find(const RenderDocument& document) const;
    void file(const RenderDocument& document, const RenderedDocument& page);
    static asio::awaitable<void> prepare(std::weak_ptr<ThreadRendering> weak, std::vector<ThreadSummary> upcoming,
                                         ThreadDocuments documents);

    std::shared_ptr<MailWebViewPool> pool_;
    DocumentRenderer renderer_;
    asio::any_io_executor main_;
    asio::any_io_executor build_;
    Sleep sleep_;
    std::vector<Entry> rendered_;
    std::unordered_map<HeightKey, Height, HeightKeyHash> heights_;
    // Most recently used first.
    std::list<HeightKey> heightUse_;
    std::optional<Task> prerenderTask_;
    std::size_t builds_ = 0;
};

}  // namespace velmo
