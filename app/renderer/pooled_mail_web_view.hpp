#pragma once
// The WebKit mail web view as the pool and the document view see it.
#include <asio/any_io_executor.hpp>

#include <memory>

#include "ui/renderer/mail_web_view_pool.hpp"
#include "ui/renderer/mail_web_viewing.hpp"

namespace Gtk {
class Widget;
}

namespace velmo {

class MailWebView;
class RendererEnvironment;

class PooledMailWebView final : public MailWebViewing {
public:
    explicit PooledMailWebView(std::shared_ptr<MailWebView> view);

    [[nodiscard]] MailWebView& mailWebView() const noexcept { return *view_; }
    // The web view's widget, to place in a container.
    [[nodiscard]] Gtk::Widget& widget() const;

    asio::awaitable<void> load(RenderedDocument document) override;
    [[nodiscard]] std::optional<std::int64_t> renderedFingerprint() const override;
    void reset() override;
    void setFrameSize(ViewportSize size) override;
    void setStrings(RendererStrings strings) override;
    void setAccessibleName(std::string name) override;
    void setOnOpenLink(OpenLink onOpenLink) override;
    void setOnHoverLink(HoverLink onHoverLink) override;
    void setOnContentHeightChange(ContentHeightChange onContentHeightChange) override;
    void setScrollsWithEnclosingView(bool scrolls) override;
    asio::awaitable<double> contentHeight() override;

private:
    std::shared_ptr<MailWebView> view_;
};

// The pool of the reading pane: its views share `environment` and wait on `mainExecutor`.
[[nodiscard]] std::shared_ptr<MailWebViewPool> makeMailWebViewPool(std::shared_ptr<RendererEnvironment> environment,
                                                                   asio::any_io_executor mainExecutor, int capacity,
                                                                   double width, double height);

// The WebKit view behind a view the pool handed out.
[[nodiscard]] PooledMailWebView& pooledMailWebView(MailWebViewing& view);

}  // namespace velmo
