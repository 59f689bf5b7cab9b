/*
 * Serves the two image schemes of a WebKit context by passing each request to the handler attached
 * to the view that made it. One object per context is stored on the context itself and owns a map
 * from view to handler. A request arrives in serve, is wrapped in a task that keeps it alive, and
 * goes to that handler's start. Handlers are told to stop their tasks when a load starts, or when
 * the view is detached, attached again or destroyed.
 */
#include "app/renderer/webkit_inline_image_scheme.hpp"

#include <string>
#include <utility>

namespace velmo {
namespace {

constexpr const char* kSchemeKey = "velmo-inline-image-scheme";

// One request of a page, held until it is answered or dropped.
class WebKitSchemeTask final : public URLSchemeTask {
public:
    // Takes its own reference, since the handler may answer long after WebKit's callback has
    // returned.
    explicit WebKitSchemeTask(WebKitURISchemeRequest* request)
        : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
    ~WebKitSchemeTask() override { g_object_unref(request_); }
    WebKitSchemeTask(const WebKitSchemeTask&) = delete;
    WebKitSchemeTask& operator=(const WebKitSchemeTask&) = delete;

    std::optional<std::string> url() const override {
        const char* uri = webkit_uri_scheme_request_get_uri(request_);
        if (uri == nullptr) return std::nullopt;
        return std::string(uri);
    }

    void respond(const InlineImageResponse& response) override {
        // Copies the body, so the stream stays valid after the caller's response is gone, even if
        // WebKit reads it later.
        GBytes* bytes = g_bytes_new(response.body.data(), response.body.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* answer =
            webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
        webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (const auto& [name, value] : response.headers) {
            // Replaces rather than appends, so if a name occurs twice the last value wins.
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
            if (name == "Content-Type") webkit_uri_scheme_response_set_content_type(answer, value.c_str());
        }
        webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
        webkit_uri_scheme_request_finish_with_response(request_, answer);
        // WebKit holds what it still needs by now; these three calls drop only the references
        // created here. The headers are absent because the response took them over.
        g_object_unref(answer);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }

    void fail() override {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "The image is not available.");
        webkit_uri_scheme_request_finish_error(request_, error);
        g_error_free(error);
    }

private:
    WebKitURISchemeRequest* request_;
};

}  // namespace

WebKitInlineImageScheme& WebKitInlineImageScheme::of(WebKitWebContext* context) {
    if (auto* existing = static_cast<WebKitInlineImageScheme*>(g_object_get_data(G_OBJECT(context), kSchemeKey))) {
        return *existing;
    }
    auto* scheme = new WebKitInlineImageScheme();
    // The context owns the object from here on: the destroy callback deletes it together with the
    // context. That is why the registration below passes a bare pointer and no destroy function of
    // its own.
    g_object_set_data_full(G_OBJECT(context), kSchemeKey, scheme,
                           [](gpointer data) { delete static_cast<WebKitInlineImageScheme*>(data); });
    // Served from memory or fetched over https by the application, never by the engine: no
    // mixed-content warning for either.
    for (const std::string_view served : {kInlineImageScheme, kRemoteImageScheme}) {
        // A string_view need not end in a null character, which the C calls require.
        const std::string name(served);
        webkit_web_context_register_uri_scheme(context, name.c_str(), &WebKitInlineImageScheme::serve, scheme, nullptr);
        webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                              name.c_str());
    }
    return *scheme;
}

WebKitInlineImageScheme::~WebKitInlineImageScheme() {
    for (auto& [view, attached] : views_) {
        // Views can outlive the context's data, so both callbacks carrying this pointer are
        // removed before it dangles.
        g_signal_handler_disconnect(view, attached.loadChanged);
        g_object_weak_unref(G_OBJECT(view), &WebKitInlineImageScheme::viewGone, this);
        attached.handler->stopAll();
    }
}

void WebKitInlineImageScheme::attach(WebKitWebView* view, std::shared_ptr<InlineImageSchemeHandler> handler) {
    // Leaves at most one entry, signal connection and weak reference per view. Without it, emplace
    // would keep the old handler and the new connection's id would be lost. Attaching the same
    // handler again also stops its open tasks.
    detach(view);
    Attached attached{std::move(handler), 0};
    attached.loadChanged = g_signal_connect(
        view, "load-changed", G_CALLBACK(+[](WebKitWebView* changed, WebKitLoadEvent event, gpointer self) {
            if (event != WEBKIT_LOAD_STARTED) return;
            auto& views = static_cast<WebKitInlineImageScheme*>(self)->views_;
            // A new page: the old one's requests are over.
            if (auto found = views.find(changed); found != views.end()) found->second.handler->stopAll();
        }),
        this);
    g_object_weak_ref(G_OBJECT(view), &WebKitInlineImageScheme::viewGone, this);
    views_.emplace(view, std::move(attached));
}

void WebKitInlineImageScheme::detach(WebKitWebView* view) {
    const auto found = views_.find(view);
    if (found == views_.end()) return;
    g_signal_handler_disconnect(view, found->second.loadChanged);
    g_object_weak_unref(G_OBJECT(view), &WebKitInlineImageScheme::viewGone, this);
    // The handler is moved out and the entry erased before stopAll, so the map is already
    // consistent if stopping leads back into this object, and the local pointer keeps the handler
    // alive meanwhile.
    auto handler = std::move(found->second.handler);
    views_.erase(found);
    handler->stopAll();
}

void WebKitInlineImageScheme::viewGone(gpointer self, GObject* view) {
    auto& views = static_cast<WebKitInlineImageScheme*>(self)->views_;
    // The view is being disposed of, so its pointer serves only as a map key. The weak reference
    // is already used up and needs no removal, unlike in detach.
    const auto found = views.find(reinterpret_cast<WebKitWebView*>(view));
    if (found == views.end()) return;
    auto handler = std::move(found->second.handler);
    views.erase(found);
    handler->stopAll();
}

void WebKitInlineImageScheme::serve(WebKitURISchemeRequest* request, gpointer self) {
    auto& views = static_cast<WebKitInlineImageScheme*>(self)->views_;
    auto task = std::make_shared<WebKitSchemeTask>(request);
    const auto found = views.find(webkit_uri_scheme_request_get_web_view(request));
    // A view without a handler, never attached or already detached, gets an error at once, so its
    // request is not left waiting.
    if (found == views.end()) {
        task->fail();
        return;
    }
    // A copy of the shared pointer, so the handler survives its own start even if that call
    // detaches the view.
    const auto handler = found->second.handler;
    handler->start(std::move(task));
}

}  // namespace velmo
