#include "app/gtk/main_loop_context.hpp"

#include <glib.h>

#include <asio/execution.hpp>
#include <asio/prefer.hpp>
#include <asio/query.hpp>
#include <asio/require.hpp>

#include <atomic>
#include <utility>

#include "platform/async/resumer.hpp"

namespace velmo {

void endParkedCoroutines(asio::io_context& io) {
    auto& parked = asio::use_service<detail::ParkedWaiters>(io);
    // A cancelled coroutine may park again on its way out; the rounds are bounded so that one
    // parking for ever cannot keep the context from going.
    for (int round = 0; round < 100; ++round) {
        const std::size_t cancelled = parked.cancelAll();
        io.restart();
        const std::size_t ran = io.poll();
        if (cancelled == 0 && ran == 0) return;
    }
}

namespace {

struct LoopSource {
    GSource base;
    MainLoopContext::Loop* loop;
};

}  // namespace

struct MainLoopContext::Loop {
    Loop(asio::io_context& context, std::chrono::milliseconds interval) : io(&context), timerInterval(interval) {
        static GSourceFuncs funcs{};
        funcs.dispatch = [](GSource* source, GSourceFunc, gpointer) -> gboolean {
            reinterpret_cast<LoopSource*>(source)->loop->turn(source);
            return G_SOURCE_CONTINUE;
        };
        source = g_source_new(&funcs, sizeof(LoopSource));
        reinterpret_cast<LoopSource*>(source)->loop = this;
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_name(source, "velmo main loop context");
        g_source_set_ready_time(source, g_get_monotonic_time() + intervalMicroseconds());
        g_source_attach(source, nullptr);
    }

    ~Loop() {
        g_source_destroy(source);
        g_source_unref(source);
    }

    // Any thread, after the work is queued. Only the first post after a turn began touches the
    // source; the turn's end looks at the flag again, so a post racing with it is never left waiting.
    void wake() {
        if (!pending.exchange(true)) g_source_set_ready_time(source, 0);
    }

    void turn(GSource* from) {
        if (io == nullptr) return;
        pending.store(false);
        io->restart();
        io->poll();
        g_source_set_ready_time(from, g_get_monotonic_time() + intervalMicroseconds());
        if (pending.load()) g_source_set_ready_time(from, 0);
    }

    [[nodiscard]] gint64 intervalMicroseconds() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(timerInterval).count();
    }

    asio::io_context* io;  // none once the context is gone
    std::chrono::milliseconds timerInterval;
    GSource* source = nullptr;
    std::atomic<bool> pending{false};
};

namespace {

// The io_context's own executor, with every submission waking the loop. Properties pass through to
// the wrapped executor, so blocking, work tracking and allocators behave as the io_context's do.
template <class Inner>
class WakingExecutor {
public:
    WakingExecutor(Inner inner, std::shared_ptr<MainLoopContext::Loop> loop)
        : inner_(std::move(inner)), loop_(std::move(loop)) {}

    template <class Function>
    void execute(Function&& function) const {
        asio::execution::execute(inner_, std::forward<Function>(function));
        loop_->wake();
    }

    template <class Property>
    auto query(const Property& property) const -> decltype(asio::query(std::declval<const Inner&>(), property)) {
        return asio::query(inner_, property);
    }

    template <class Property>
    auto require(const Property& property) const
        -> WakingExecutor<std::decay_t<decltype(asio::require(std::declval<const Inner&>(), property))>> {
        return {asio::require(inner_, property), loop_};
    }

    template <class Property>
    auto prefer(const Property& property) const
        -> WakingExecutor<std::decay_t<decltype(asio::prefer(std::declval<const Inner&>(), property))>> {
        return {asio::prefer(inner_, property), loop_};
    }

    friend bool operator==(const WakingExecutor& a, const WakingExecutor& b) noexcept {
        return a.inner_ == b.inner_ && a.loop_ == b.loop_;
    }
    friend bool operator!=(const WakingExecutor& a, const WakingExecutor& b) noexcept { return !(a == b); }

private:
    Inner inner_;
    std::shared_ptr<MainLoopContext::Loop> loop_;
};

}  // namespace

MainLoopContext::MainLoopContext(std::chrono::milliseconds timerInterval)
    : loop_(std::make_shared<Loop>(io_, timerInterval)) {}

// Executors still held elsewhere keep the loop's state, but the source goes with the context.
MainLoopContext::~MainLoopContext() {
    endParkedCoroutines(io_);
    g_source_destroy(loop_->source);
    loop_->io = nullptr;
}

asio::any_io_executor MainLoopContext::executor() {
    return asio::any_io_executor(WakingExecutor<asio::io_context::executor_type>(io_.get_executor(), loop_));
}

asio::io_context& MainLoopContext::context() noexcept { return io_; }

}  // namespace velmo
