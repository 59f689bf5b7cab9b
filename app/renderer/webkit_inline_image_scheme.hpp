#pragma once
// The "velmo-cid" and "velmo-remote" schemes on a WebKitGTK context. WebKit takes one handler per
// context and scheme and never says when a request is dropped, so each request goes to the
// handler of the view that made it, and a view's open requests end (without any answer) when it
// starts another page or goes away.
#include <webkit/webkit.h>

#include <map>
#include <memory>

#include "ui/renderer/inline_image_scheme.hpp"

namespace velmo {

class WebKitInlineImageScheme {
public:
    // The scheme of this context, registered on first use; it lives as long as the context.
    static WebKitInlineImageScheme& of(WebKitWebContext* context);

    // The view's requests go to `handler` until the view goes or is detached.
    void attach(WebKitWebView* view, std::shared_ptr<InlineImageSchemeHandler> handler);
    // Ends the view's open requests; later answers are dropped. The view's page was reset.
    void detach(WebKitWebView* view);

    ~WebKitInlineImageScheme();

private:
    struct Attached {
        std::shared_ptr<InlineImageSchemeHandler> handler;
        gulong loadChanged = 0;
    };

    WebKitInlineImageScheme() = default;
    static void serve(WebKitURISchemeRequest* request, gpointer self);
    static void viewGone(gpointer self, GObject* view);

    std::map<WebKitWebView*, Attached> views_;
};

}  // namespace velmo
