#include "app/gtk/main_loop_context.hpp"

#include <gdk/gdk.h>
#include <glib.h>

#include <asio/detail/reactor.hpp>
#include <asio/execution.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/prefer.hpp>
#include <asio/query.hpp>
#include <asio/require.hpp>

#include <atomic>
#include <type_traits>
#include <utility>

#include "platform/async/hooked_executor.hpp"
#include "platform/async/resumer.hpp"

namespace velmo {
namespace {

// About half a frame: most work takes microseconds, and a turn this long still leaves the frame room.
constexpr std::chrono::microseconds kTurnBudget(8000);

}  // namespace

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

// Asio names no way to its reactor's epoll descriptor, which turns readable when a timer comes due
// (through the timerfd inside it), a descriptor it watches is ready or its work is interrupted. An
// explicit instantiation may name private members, so these read the two descriptors.
static_assert(std::is_same_v<asio::detail::reactor, asio::detail::epoll_reactor>,
              "the main loop context waits on the epoll reactor's descriptor");
struct MainLoopEpollTag {};
struct MainLoopTimerTag {};
template <int asio::detail::epoll_reactor::*Member, class Tag>
struct MainLoopReactorDescriptor {
    friend int mainLoopReactorDescriptor(Tag, const asio::detail::epoll_reactor& reactor) { return reactor.*Member; }
};
int mainLoopReactorDescriptor(MainLoopEpollTag, const asio::detail::epoll_reactor& reactor);
int mainLoopReactorDescriptor(MainLoopTimerTag, const asio::detail::epoll_reactor& reactor);
template struct MainLoopReactorDescriptor<&asio::detail::epoll_reactor::epoll_fd_, MainLoopEpollTag>;
template struct MainLoopReactorDescriptor<&asio::detail::epoll_reactor::timer_fd_, MainLoopTimerTag>;

}  // namespace

struct MainLoopContext::Loop {
    Loop(asio::io_context& context, std::chrono::milliseconds interval)
        : io(&context), timerInterval(interval), keepsPolling(asio::make_work_guard(context)) {
        static GSourceFuncs funcs{};
        funcs.dispatch = [](GSource* source, GSourceFunc, gpointer) -> gboolean {
            reinterpret_cast<LoopSource*>(source)->loop->turn(source);
            return G_SOURCE_CONTINUE;
        };
        source = g_source_new(&funcs, sizeof(LoopSource));
        reinterpret_cast<LoopSource*>(source)->loop = this;
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        g_source_set_name(source, "velmo main loop context");
        // The reactor is made now, and with it the task every poll runs: that run takes what made
        // the descriptor readable, so the loop does not wake again for it. The work guard keeps a
        // context without work from stopping before its reactor runs.
        auto& reactor = asio::use_service<asio::detail::epoll_reactor>(context);
        reactor.init_task();
        g_source_add_unix_fd(source, mainLoopReactorDescriptor(MainLoopEpollTag{}, reactor), G_IO_IN);
        hasTimerDescriptor = mainLoopReactorDescriptor(MainLoopTimerTag{}, reactor) != -1;
        g_source_set_ready_time(source, nextLook());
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
        ++turns;
        pending.store(false);
        if (yielded) {
            g_source_set_priority(from, G_PRIORITY_DEFAULT);
            yielded = false;
        }
        io->restart();
        // Work that posts its next step (one media pipeline after another) would otherwise run
        // whole within one turn, however long. Past the budget, the rest waits at a priority below
        // the frame clock's, so that input, timers and the next frame come first.
        const gint64 end = g_get_monotonic_time() + kTurnBudget.count();
        while (io->poll_one() > 0) {
            if (g_get_monotonic_time() < end) continue;
            g_source_set_priority(from, GDK_PRIORITY_REDRAW + 1);
            g_source_set_ready_time(from, 0);
            yielded = true;
            return;
        }
        g_source_set_ready_time(from, nextLook());
        if (pending.load()) g_source_set_ready_time(from, 0);
    }

    // Never, while the reactor's descriptor tells of its timers; else their next look.
    [[nodiscard]] gint64 nextLook() const {
        if (hasTimerDescriptor) return -1;
        return g_get_monotonic_time() + std::chrono::duration_cast<std::chrono::microseconds>(timerInterval).count();
    }

    asio::io_context* io;  // none once the context is gone
    std::chrono::milliseconds timerInterval;
    asio::executor_work_guard<asio::io_context::executor_type> keepsPolling;
    GSource* source = nullptr;
    bool hasTimerDescriptor = false;
    std::atomic<bool> pending{false};
    std::uint64_t turns = 0;
    // Whether the last turn ran out of its budget with work left.
    bool yielded = false;
};

namespace {

// Every submission to the io_context's own executor wakes the loop.
struct WakeAfter {
    std::shared_ptr<MainLoopContext::Loop> loop;

    void before() const noexcept {}
    void after() const noexcept { loop->wake(); }
    bool operator==(const WakeAfter&) const = default;
};

}  // namespace

MainLoopContext::MainLoopContext(std::chrono::milliseconds timerInterval)
    : loop_(std::make_shared<Loop>(io_, timerInterval)) {}

// Executors still held elsewhere keep the loop's state, but the source goes with the context.
MainLoopContext::~MainLoopContext() {
    endParkedCoroutines(io_);
    g_source_destroy(loop_->source);
    loop_->io = nullptr;
    loop_->keepsPolling.reset();
}

asio::any_io_executor MainLoopContext::executor() {
    return asio::any_io_executor(detail::HookedExecutor<asio::io_context::executor_type, WakeAfter>(io_.get_executor(), {loop_}));
}

asio::io_context& MainLoopContext::context() noexcept { return io_; }

std::uint64_t MainLoopContext::turns() const noexcept { return loop_->turns; }

}  // namespace velmo
