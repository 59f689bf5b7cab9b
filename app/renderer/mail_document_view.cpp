#include "app/renderer/mail_document_view.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <utility>

#include "app/renderer/mail_web_view.hpp"
#include "app/renderer/pooled_mail_web_view.hpp"

namespace velmo {
namespace {

using Coordinator = MailDocumentView::Coordinator;

// Takes the shown web view out of the container and gives it back to the pool.
void unpinCurrent(Coordinator& coordinator) {
    if (!coordinator.current) return;
    if (coordinator.container) coordinator.container->setChild(nullptr);
    pooledMailWebView(*coordinator.current).mailWebView().onContentProcessFailure = nullptr;
    coordinator.pool->recycle(std::exchange(coordinator.current, nullptr));
}

// The shown page's process ended and the view could not keep the page: told as a failed load.
void watchShownPage(const std::weak_ptr<Coordinator>& weak, const std::shared_ptr<MailWebViewing>& view,
                    std::function<void(std::exception_ptr)> onFailure) {
    pooledMailWebView(*view).mailWebView().onContentProcessFailure =
        [weak, shown = std::weak_ptr(view), onFailure = std::move(onFailure)](const RenderedDocument&) {
            const auto coordinator = weak.lock();
            if (!coordinator || !coordinator->current || coordinator->current != shown.lock()) return;
            unpinCurrent(*coordinator);
            coordinator->fingerprint.reset();
            if (onFailure) {
                onFailure(std::make_exception_ptr(MailWebViewLoadError(MailWebViewLoadError::Case::contentProcessEnded)));
            }
        };
}

bool stillWanted(const std::shared_ptr<Coordinator>& coordinator, const Coordinator::LoadTask& task,
                 std::int64_t fingerprint) {
    return coordinator && !task.cancelled && coordinator->fingerprint == fingerprint;
}

asio::awaitable<void> showDocument(MailDocumentView::Description description, std::weak_ptr<Coordinator> weak,
                                   std::shared_ptr<Coordinator::LoadTask> task) {
    const auto fingerprint = description.document.fingerprint;
    std::shared_ptr<MailWebViewing> view;
    std::exception_ptr failure;
    try {
        // The page is only the pool's from here on: copying a large one would cost more than
        // handing out a prerendered view.
        view = co_await description.pool->view(std::move(description.document));
    } catch (...) {
        failure = std::current_exception();
    }
    auto coordinator = weak.lock();
    if (failure) {
        if (!stillWanted(coordinator, *task, fingerprint)) co_return;
        // The old page must not stay under the new thread with the new host's callbacks: blank
        // the pane, and forget the fingerprint so that the next update asks again.
        unpinCurrent(*coordinator);
        coordinator->fingerprint.reset();
        coordinator->task.reset();
        if (description.onFailure) description.onFailure(failure);
        co_return;
    }
    if (!stillWanted(coordinator, *task, fingerprint)) {
        description.pool->recycle(view);
        co_return;
    }
    unpinCurrent(*coordinator);
    view->setStrings(description.strings);
    view->setAccessibleName(description.accessibleName);
    if (description.onOpenLink) view->setOnOpenLink(description.onOpenLink);
    view->setOnHoverLink(description.onHoverLink);
    view->setOnContentHeightChange(description.onContentHeight);
    view->setScrollsWithEnclosingView(description.scrollsWithEnclosingView);
    coordinator->current = view;
    auto& pooled = pooledMailWebView(*view);
    coordinator->container->setChild(&pooled.widget());
    watchShownPage(weak, view, description.onFailure);

    if (description.onContentHeight) {
        coordinator.reset();  // held weakly across the measurement, as across the load
        const double height = co_await view->contentHeight();
        coordinator = weak.lock();
        if (!coordinator || task->cancelled || coordinator->current != view) co_return;
        if (height > 0) description.onContentHeight(height);
    }
    if (coordinator->task == task) coordinator->task.reset();
    if (description.onReady) description.onReady(pooled.mailWebView());
}

}  // namespace

void MailDocumentView::Coordinator::dismantle() {
    if (task) std::exchange(task, nullptr)->cancelled = true;
    unpinCurrent(*this);
}

MailDocumentView::MailDocumentView(Description description, asio::any_io_executor mainExecutor)
    : executor_(std::move(mainExecutor)), coordinator_(std::make_shared<Coordinator>(description.pool)) {
    coordinator_->container = this;
    update(std::move(description));
}

MailDocumentView::~MailDocumentView() {
    coordinator_->dismantle();
    coordinator_->container = nullptr;
}

void MailDocumentView::update(Description description) {
    auto& coordinator = *coordinator_;
    if (coordinator.current) {
        if (description.onOpenLink) coordinator.current->setOnOpenLink(description.onOpenLink);
        coordinator.current->setAccessibleName(description.accessibleName);
        coordinator.current->setOnHoverLink(description.onHoverLink);
        coordinator.current->setOnContentHeightChange(description.onContentHeight);
    }
    if (coordinator.fingerprint == description.document.fingerprint) return;
    coordinator.fingerprint = description.document.fingerprint;
    if (coordinator.task) coordinator.task->cancelled = true;
    coordinator.task = std::make_shared<Coordinator::LoadTask>();
    asio::co_spawn(executor_, showDocument(std::move(description), coordinator_, coordinator.task), asio::detached);
}

}  // namespace velmo
