/*
 * Builds pages away from the main executor, keeps the latest ones and their measured heights, and
 * prepares upcoming threads ahead of time. A request first looks among the filed pages; otherwise
 * a build is posted and its page comes back to the main executor, where it is filed and the waiter
 * resumed. Preparation waits for a settle, gathers each thread's documents, renders them through
 * the same path and hands all the pages to the web view pool at once.
 */
#include "ui/reading/thread_rendering.hpp"

#include <asio/post.hpp>
#include <asio/this_coro.hpp>

#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/async/resumer.hpp"
#include "platform/async/uptime_clock.hpp"
#include "platform/hash/hash_fields.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"

namespace velmo {
namespace {

const Logger& renderingLog() {
    static const Logger log("velmo", "ThreadRendering");
    return log;
}

// An awaited coroutine shares the cancellation state of the one awaiting it, so this answers for
// the caller.
asio::awaitable<bool> prepareWasCancelled() {
    const auto state = co_await asio::this_coro::cancellation_state;
    co_return cancellationArrived(state);
}

}  // namespace

std::optional<ThreadRendering::HeightKey> ThreadRendering::HeightKey::make(std::int64_t fingerprint, double width) {
    // NaN would pass the range test below, as every ordered comparison with it is false, and would
    // then reach the cast.
    if (!std::isfinite(width)) return std::nullopt;
    // std::round takes halves away from zero.
    const double rounded = std::round(width);
    // 2^63 itself does not fit; every double below it that is whole does.
    constexpr double limit = 9223372036854775808.0;
    if (rounded >= limit || rounded < -limit) return std::nullopt;
    return HeightKey{fingerprint, static_cast<std::int64_t>(rounded)};
}

std::size_t ThreadRendering::HeightKeyHash::operator()(const HeightKey& key) const noexcept {
    return hashFields(key.fingerprint, key.width);
}

std::shared_ptr<ThreadRendering> ThreadRendering::make(Options options) {
    // The constructor is private, which rules out make_shared; shared ownership is needed for
    // weak_from_this.
    return std::shared_ptr<ThreadRendering>(new ThreadRendering(std::move(options)));
}

// Members are initialised in declaration order: main_ has already taken the main executor when
// build_ falls back to it, so the fallback must read main_ and not the moved-from option.
ThreadRendering::ThreadRendering(Options options)
    : pool_(std::move(options.pool)),
      renderer_(std::move(options.renderer)),
      main_(std::move(options.mainExecutor)),
      build_(options.buildExecutor ? std::move(options.buildExecutor) : main_),
      sleep_(options.sleep ? std::move(options.sleep) : systemUptimeSleep()) {}

ThreadRendering::~ThreadRendering() {
    // The task holds only a weak pointer, so it does not keep this object alive and has to be told
    // to stop.
    if (prerenderTask_) prerenderTask_->cancel();
}

// The pointer leads into the vector and is good only until the next file() call; copy the page
// before suspending.
const RenderedDocument* ThreadRendering::find(const RenderDocument& document) const {
    for (const Entry& entry : rendered_) {
        if (entry.source == document) return &entry.result;
    }
    return nullptr;
}

void ThreadRendering::file(const RenderDocument& document, const RenderedDocument& page) {
    // An overlapping build of the same document finished first and is kept.
    if (find(document)) return;
    // Eviction goes by insertion: a page found again is not kept longer for it.
    if (rendered_.size() >= kRenderedCapacity) rendered_.erase(rendered_.begin());
    rendered_.push_back(Entry{document, page});
}

asio::awaitable<RenderedDocument> ThreadRendering::render(RenderDocument document) {
    if (const RenderedDocument* found = find(document)) co_return *found;
    // Counts builds started, not pages kept. Two requests for one document before either page is
    // filed start two builds, and each waiter gets the page of its own.
    ++builds_;
    std::weak_ptr<ThreadRendering> weak = weak_from_this();
    // The build is not the caller's: cancelling the caller leaves it running, and its page is
    // filed on the main thread before any waiter hears of it.
    std::function<void(std::shared_ptr<Resumer<RenderedDocument>>)> registration =
        [weak, renderer = renderer_, document, main = main_,
         build = build_](std::shared_ptr<Resumer<RenderedDocument>> resumer) {
            // Everything the build needs is captured by value, so the build executor touches no
            // member of this object.
            asio::post(build, [weak, renderer, document, main, resumer = std::move(resumer)]() mutable {
                RenderedDocument page = renderer.render(document);
                asio::post(main, [weak, document = std::move(document), page = std::move(page),
                                  resumer = std::move(resumer)]() mutable {
                    // If this object is gone the page is not filed, but the waiter is still
                    // resumed with it.
                    if (const auto self = weak.lock()) self->file(document, page);
                    resumer->resume(std::move(page));
                });
            });
        };
    co_return co_await park<RenderedDocument>(std::move(registration));
}

std::optional<double> ThreadRendering::height(const RenderedDocument& page, double width) {
    const auto key = HeightKey::make(page.fingerprint, width);
    if (!key) return std::nullopt;
    const auto found = heights_.find(*key);
    if (found == heights_.end()) return std::nullopt;
    // Moves the entry to the front of the use order. Splicing keeps the iterators valid, so the
    // one stored in the map still points at its entry.
    heightUse_.splice(heightUse_.begin(), heightUse_, found->second.use);
    return found->second.value;
}

void ThreadRendering::rememberHeight(double height, const RenderedDocument& page, double width) {
    const auto key = HeightKey::make(page.fingerprint, width);
    if (!key) return;
    if (const auto found = heights_.find(*key); found != heights_.end()) {
        found->second.value = height;
        heightUse_.splice(heightUse_.begin(), heightUse_, found->second.use);
        return;
    }
    if (heights_.size() >= kHeightCapacity) {
        // The map entry goes first because its key is read from the list's last element, which the
        // next line destroys.
        heights_.erase(heightUse_.back());
        heightUse_.pop_back();
    }
    // The key enters the list before the map entry is made, so that begin() is the iterator to
    // this very key.
    heightUse_.push_front(*key);
    heights_.emplace(*key, Height{height, heightUse_.begin()});
}

void ThreadRendering::prerender(std::vector<ThreadSummary> upcoming, ThreadDocuments documents) {
    // Cancelled before the empty check, so an empty list still stops the running preparation.
    if (prerenderTask_) prerenderTask_->cancel();
    if (upcoming.empty()) return;
    std::weak_ptr<ThreadRendering> weak = weak_from_this();
    prerenderTask_ = Task::spawn(main_, [weak, upcoming = std::move(upcoming), documents = std::move(documents)] {
        // The arguments are copied into the coroutine's own parameters, so it does not depend on
        // the lambda's captures.
        return prepare(weak, upcoming, documents);
    });
}

asio::awaitable<void> ThreadRendering::prepare(std::weak_ptr<ThreadRendering> weak, std::vector<ThreadSummary> upcoming,
                                               ThreadDocuments documents) {
    Sleep sleep;
    // Only the sleep is copied out; holding a strong pointer through the settle would keep this
    // object alive for it.
    if (const auto self = weak.lock()) sleep = self->sleep_;
    if (!sleep) co_return;
    // An interrupted settle is not an error: the checks below decide.
    (void)co_await sleptOut(sleep, kPrepareSettle);
    if (weak.expired()) co_return;
    if (co_await prepareWasCancelled()) co_return;
    std::vector<RenderedDocument> pages;
    for (const ThreadSummary& thread : upcoming) {
        std::vector<RenderDocument> wanted;
        try {
            wanted = co_await documents(thread);
        } catch (...) {
            const auto error = std::current_exception();
            // A cancellation ends the whole preparation, while any other failure skips just this
            // thread.
            if (isCancellation(error)) co_return;
            // A thread that cannot be read now is simply not prepared.
            const std::string kind = thrownTypeName(error);
            renderingLog().error("A thread could not be prepared: %{public}s", std::string_view(kind));
            continue;
        }
        for (RenderDocument& document : wanted) {
            if (co_await prepareWasCancelled()) co_return;
            // Locked anew for each document and held while its build is awaited, so the object may
            // go away between documents but not during a render.
            const auto self = weak.lock();
            if (!self) co_return;
            pages.push_back(co_await self->render(std::move(document)));
        }
    }
    if (pages.empty()) co_return;
    if (co_await prepareWasCancelled()) co_return;
    std::shared_ptr<MailWebViewPool> pool;
    // The pool is taken out under a short lock, so awaiting it does not hold this object.
    if (const auto self = weak.lock()) pool = self->pool_;
    if (pool) co_await pool->prerender(std::move(pages));
}

}  // namespace velmo
