#include "app/renderer/pooled_mail_web_view.hpp"

#include <gtkmm/widget.h>
#include <webkit/webkit.h>

#include <utility>

#include "app/renderer/mail_web_view.hpp"
#include "app/renderer/renderer_environment.hpp"

namespace velmo {

PooledMailWebView::PooledMailWebView(std::shared_ptr<MailWebView> view) : view_(std::move(view)) {}

Gtk::Widget& PooledMailWebView::widget() const { return *Glib::wrap(GTK_WIDGET(view_->webView())); }

asio::awaitable<void> PooledMailWebView::load(RenderedDocument document) {
    co_await view_->load(std::move(document));
}

std::optional<std::int64_t> PooledMailWebView::renderedFingerprint() const {
    if (!view_->rendered()) return std::nullopt;
    return view_->rendered()->fingerprint;
}

void PooledMailWebView::reset() { view_->reset(); }

void PooledMailWebView::setFrameSize(ViewportSize size) {
    // GTK sizes a widget through its parent. A spare view has none, so it is laid out at the
    // viewport's size by hand, which gives its page the width it will be shown at.
    auto* widget = GTK_WIDGET(view_->webView());
    if (gtk_widget_get_parent(widget) != nullptr) return;
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    if (width <= 0 || height <= 0) return;
    int minimum = 0;
    int natural = 0;
    gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
    gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, width, &minimum, &natural, nullptr, nullptr);
    const GtkAllocation allocation{0, 0, width, height};
    gtk_widget_size_allocate(widget, &allocation, -1);
}

void PooledMailWebView::setStrings(RendererStrings strings) { view_->strings = std::move(strings); }

void PooledMailWebView::setAccessibleName(std::string name) { view_->setAccessibleName(std::move(name)); }

void PooledMailWebView::setOnOpenLink(OpenLink onOpenLink) { view_->onOpenLink = std::move(onOpenLink); }

void PooledMailWebView::setOnHoverLink(HoverLink onHoverLink) { view_->onHoverLink = std::move(onHoverLink); }

void PooledMailWebView::setOnContentHeightChange(ContentHeightChange onContentHeightChange) {
    view_->onContentHeightChange = std::move(onContentHeightChange);
}

void PooledMailWebView::setScrollsWithEnclosingView(bool scrolls) { view_->setScrollsWithEnclosingView(scrolls); }

asio::awaitable<double> PooledMailWebView::contentHeight() { co_return co_await view_->contentHeight(); }

std::shared_ptr<MailWebViewPool> makeMailWebViewPool(std::shared_ptr<RendererEnvironment> environment,
                                                     asio::any_io_executor mainExecutor, int capacity, double width,
                                                     double height) {
    auto makeView = [environment, mainExecutor]() -> std::shared_ptr<MailWebViewing> {
        return std::make_shared<PooledMailWebView>(MailWebView::create(environment, mainExecutor));
    };
    auto compileRules = [environment]() -> asio::awaitable<void> { co_await environment->compiledRules(); };
    return MailWebViewPool::make(std::move(makeView), std::move(compileRules), capacity, width, height);
}

PooledMailWebView& pooledMailWebView(MailWebViewing& view) { return dynamic_cast<PooledMailWebView&>(view); }

}  // namespace velmo
