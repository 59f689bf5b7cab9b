#pragma once
// One rendered thread page in the reading pane: a container that asks the pool for a loaded web
// view whenever the page's fingerprint changes, keeps the old web view on screen until the new
// one is ready, and wires the host's callbacks into whichever view it shows.
#include <asio/any_io_executor.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/gtk/single_child_widget.hpp"
#include "ui/renderer/mail_web_view_pool.hpp"

namespace velmo {

class MailWebView;

class MailDocumentView : public SingleChildWidget {
public:
    // What to show and whom to tell; an empty callback is an absent one.
    struct Description {
        Description(RenderedDocument document, std::shared_ptr<MailWebViewPool> pool, RendererStrings strings)
            : document(std::move(document)), pool(std::move(pool)), strings(std::move(strings)) {}

        RenderedDocument document;
        std::shared_ptr<MailWebViewPool> pool;
        RendererStrings strings;
        // The shown view's accessible name (MailWebViewing::setAccessibleName).
        std::string accessibleName;
        // When absent, a shown view keeps its own (opening the link on the desktop).
        MailWebViewing::OpenLink onOpenLink;
        MailWebViewing::HoverLink onHoverLink;
        // The page is on screen.
        std::function<void(MailWebView&)> onReady;
        // The page's content height, measured before onReady; never 0.
        std::function<void(double)> onContentHeight;
        // The page could not be loaded, or its process ended and it could not be kept: the pane
        // is blank and the next update asks again.
        std::function<void(std::exception_ptr)> onFailure;
        bool scrollsWithEnclosingView = false;
    };

    // The state kept between updates.
    struct Coordinator {
        struct LoadTask {
            bool cancelled = false;
        };

        explicit Coordinator(std::shared_ptr<MailWebViewPool> pool) : pool(std::move(pool)) {}
        // Cancels the load and gives the shown view back to the pool.
        void dismantle();

        std::shared_ptr<MailWebViewing> current;
        // The fingerprint last asked for, not necessarily shown yet.
        std::optional<std::int64_t> fingerprint;
        // The load in progress. It looks at its flag only once it holds a view and once it has
        // measured it, so that a view it receives late still goes back to the pool.
        std::shared_ptr<LoadTask> task;
        std::shared_ptr<MailWebViewPool> pool;
        MailDocumentView* container = nullptr;
    };

    // Empty until the first update, which the constructor makes. Loads run on `mainExecutor`.
    MailDocumentView(Description description, asio::any_io_executor mainExecutor);
    ~MailDocumentView() override;

    // After every change of the description: refreshes the shown view's callbacks and loads the
    // document when its fingerprint differs from the last one asked for.
    void update(Description description);

    [[nodiscard]] const Coordinator& coordinator() const noexcept { return *coordinator_; }

private:
    asio::any_io_executor executor_;
    std::shared_ptr<Coordinator> coordinator_;
};

}  // namespace velmo
