#include "ui/renderer/mail_web_view_pool.hpp"

#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include "platform/async/cancellation.hpp"
#include "platform/async/resumer.hpp"

namespace velmo {

// The load of one prerendered view, which a caller of view(for:) that took the view meanwhile
// waits for.
struct MailWebViewPool::PrerenderLoad {
    bool finished = false;
    bool failed = false;
    // The caller that took the view stopped waiting: nobody owns the view once the load ends.
    bool abandoned = false;
    std::vector<std::shared_ptr<Resumer<bool>>> waiters;
};

std::shared_ptr<MailWebViewPool> MailWebViewPool::make(MakeView makeView, CompileRules compileRules, int capacity,
                                                       double width, double height) {
    return std::shared_ptr<MailWebViewPool>(
        new MailWebViewPool(std::move(makeView), std::move(compileRules), capacity, ViewportSize{width, height}));
}

MailWebViewPool::MailWebViewPool(MakeView makeView, CompileRules compileRules, int capacity,
                                 ViewportSize viewportSize)
    : makeView_(std::move(makeView)),
      compileRules_(std::move(compileRules)),
      capacity_(std::max(capacity, 1)),
      viewportSize_(viewportSize) {}

void MailWebViewPool::setViewportSize(ViewportSize size) {
    viewportSize_ = size;
    for (const auto& view : idle_) view->setFrameSize(size);
}

std::vector<std::int64_t> MailWebViewPool::prerenderedFingerprints() const {
    std::vector<std::int64_t> fingerprints;
    for (const auto& entry : prerendered_) fingerprints.push_back(entry.fingerprint);
    return fingerprints;
}

std::shared_ptr<MailWebViewing> MailWebViewPool::makeSizedView() {
    auto view = makeView_();
    view->setFrameSize(viewportSize_);
    return view;
}

std::shared_ptr<MailWebViewing> MailWebViewPool::takeIdleOrMake() {
    if (idle_.empty()) return makeSizedView();
    auto view = std::move(idle_.back());
    idle_.pop_back();
    return view;
}

std::shared_ptr<MailWebViewing> MailWebViewPool::makeView() {
    if (spareCount() >= static_cast<std::size_t>(capacity_)) return nullptr;
    return makeSizedView();
}

asio::awaitable<bool> MailWebViewPool::finishedWell(std::shared_ptr<PrerenderLoad> load) {
    if (load->finished) co_return !load->failed;
    std::function<void(std::shared_ptr<Resumer<bool>>)> registration = [load](std::shared_ptr<Resumer<bool>> waiter) {
        load->waiters.push_back(std::move(waiter));
    };
    try {
        co_return co_await park<bool>(std::move(registration));
    } catch (...) {
        load->abandoned = true;
        throw;
    }
}

asio::awaitable<std::shared_ptr<MailWebViewing>> MailWebViewPool::view(RenderedDocument document) {
    const auto self = shared_from_this();
    std::shared_ptr<MailWebViewing> view;
    const auto match = std::find_if(prerendered_.begin(), prerendered_.end(), [&](const Prerendered& entry) {
        return entry.fingerprint == document.fingerprint;
    });
    if (match != prerendered_.end()) {
        Prerendered entry = std::move(*match);
        prerendered_.erase(match);
        // A view whose prerender load still runs would report ready before its page is, and a
        // later failure of that load would reach nobody: it is handed out only once it is done.
        const bool loaded = co_await finishedWell(entry.load);
        if (loaded && entry.view->renderedFingerprint() == document.fingerprint) co_return entry.view;
        if (loaded) {
            view = std::move(entry.view);
        } else {
            recycle(entry.view);
        }
    }
    if (!view) view = takeIdleOrMake();
    // A failed load drops the view: it returns to neither list.
    co_await view->load(std::move(document));
    co_return view;
}

void MailWebViewPool::recycle(const std::shared_ptr<MailWebViewing>& view) {
    view->reset();
    view->setOnHoverLink(nullptr);
    view->setOnContentHeightChange(nullptr);
    view->setScrollsWithEnclosingView(false);
    view->setFrameSize(viewportSize_);
    // A view is never both prerendered and idle.
    std::erase_if(prerendered_, [&](const Prerendered& entry) { return entry.view == view; });
    if (spareCount() >= static_cast<std::size_t>(capacity_)) return;
    if (std::find(idle_.begin(), idle_.end(), view) != idle_.end()) return;
    idle_.push_back(view);
}

asio::awaitable<void> MailWebViewPool::warmUp() {
    const auto self = shared_from_this();
    try {
        co_await compileRules_();
    } catch (...) {
        // A failed compilation leaves every load to ask for the lists again.
        if (isCancellation(std::current_exception())) throw;
    }
    const auto main = co_await asio::this_coro::executor;
    while (spareCount() < static_cast<std::size_t>(capacity_)) {
        std::shared_ptr<MailWebViewing> view;
        try {
            view = makeSizedView();
        } catch (...) {
            // Nothing is warmed up that cannot be made; a view asked for later tries again.
            co_return;
        }
        // The first view starts the engine and the web process, tens of milliseconds: a turn
        // apiece, so the window reads its input between them. A new view shows nothing, so none
        // is given a page: even an empty page kept the hidden page's timers ticking for seconds,
        // and its load and its scripts' first report left both processes timers and garbage that
        // woke them for a minute after, while no thread was open.
        idle_.push_back(std::move(view));
        co_await asio::post(main, asio::use_awaitable);
    }
}

asio::awaitable<void> MailWebViewPool::prerender(std::vector<RenderedDocument> documents) {
    const auto self = shared_from_this();
    if (documents.size() > static_cast<std::size_t>(capacity_)) documents.resize(capacity_);
    std::set<std::int64_t> wanted;
    for (const auto& document : documents) wanted.insert(document.fingerprint);

    std::erase_if(prerendered_, [&](Prerendered& entry) {
        if (wanted.contains(entry.fingerprint)) return false;
        entry.view->reset();
        idle_.push_back(std::move(entry.view));
        return true;
    });

    for (auto& document : documents) {
        const bool already = std::any_of(prerendered_.begin(), prerendered_.end(), [&](const Prerendered& entry) {
            return entry.fingerprint == document.fingerprint;
        });
        if (already) continue;
        std::shared_ptr<MailWebViewing> view;
        if (!idle_.empty()) {
            view = std::move(idle_.back());
            idle_.pop_back();
        } else {
            try {
                view = makeView();
            } catch (...) {
                // Prerendering is a head start only: the view asked for later tries again.
                break;
            }
        }
        if (!view) break;
        auto load = std::make_shared<PrerenderLoad>();
        // Listed before the load is awaited, so that view(for:) finds it (and waits for it).
        prerendered_.push_back(Prerendered{document.fingerprint, view, load});
        std::exception_ptr error;
        try {
            co_await view->load(std::move(document));
        } catch (...) {
            error = std::current_exception();
        }
        load->finished = true;
        load->failed = error != nullptr;
        for (auto& waiter : std::exchange(load->waiters, {})) waiter->resume(!load->failed);
        // Found by its load, not its view: the view may have been emptied and listed again for
        // another document meanwhile, and that newer load is not this one's to end.
        const auto entry = std::find_if(prerendered_.begin(), prerendered_.end(),
                                        [&](const Prerendered& listed) { return listed.load == load; });
        if (entry != prerendered_.end()) {
            if (load->failed) {
                prerendered_.erase(entry);
                recycle(view);
            }
        } else if (load->abandoned) {
            recycle(view);
        }
        if (error && isCancellation(error)) std::rethrow_exception(error);
    }
}

}  // namespace velmo
