/*
 * Turns WebKitGTK's asynchronous filter store calls into completions that get either a list or an
 * exception. Looking up and compiling both put a heap-allocated Pending behind the C callback's
 * data pointer, and both end in answer, which takes it back, calls the matching finish function
 * and completes once. The resulting list owns the filter's reference, and installContentRules
 * hands that filter to a view's content manager.
 */
#include "app/renderer/webkit_content_rule_list_store.hpp"

#include <cstdlib>
#include <exception>
#include <utility>

namespace velmo {
namespace {

// What travels through WebKit's callback: the identifier and the completion, answered once.
struct Pending {
    std::string identifier;
    ContentRuleListStore::Completion completion;
};

void answer(GObject* source, GAsyncResult* result, gpointer data, bool compiling) {
    // Takes back ownership of what lookUp or compile released into the callback, so both the
    // failure and the success path free it.
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    auto* store = WEBKIT_USER_CONTENT_FILTER_STORE(source);
    GError* error = nullptr;
    WebKitUserContentFilter* filter = compiling ? webkit_user_content_filter_store_save_finish(store, result, &error)
                                                : webkit_user_content_filter_store_load_finish(store, result, &error);
    if (error != nullptr) {
        // Built before g_error_free, because the exception must hold its own copy of the message.
        auto failure = std::make_exception_ptr(WebKitRuleListError(error->domain, error->code, error->message));
        g_error_free(error);
        if (filter != nullptr) webkit_user_content_filter_unref(filter);
        pending->completion(nullptr, failure);
        return;
    }
    std::shared_ptr<const ContentRuleList> list;
    // The finish call returned a reference of its own, which the list now holds and drops in its
    // destructor, so there is no unref here.
    if (filter != nullptr) list = std::make_shared<WebKitContentRuleList>(pending->identifier, filter);
    pending->completion(std::move(list), nullptr);
}

}  // namespace

WebKitContentRuleList::WebKitContentRuleList(std::string identifier, WebKitUserContentFilter* filter)
    : identifier_(std::move(identifier)), filter_(filter) {}

WebKitContentRuleList::~WebKitContentRuleList() {
    if (filter_ != nullptr) webkit_user_content_filter_unref(filter_);
}

std::string WebKitContentRuleListStore::defaultFolder() {
    std::string cache;
    // A relative value counts as unset: "/tmp/c" gives "/tmp/c/velmo/content-rules", while "c"
    // falls back to HOME.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        cache = xdg;
    } else {
        const char* home = std::getenv("HOME");
        cache = std::string(home != nullptr ? home : "") + "/.cache";
    }
    return cache + "/velmo/content-rules";
}

WebKitContentRuleListStore::WebKitContentRuleListStore(const std::string& folder)
    : store_(webkit_user_content_filter_store_new(folder.c_str())) {}

WebKitContentRuleListStore::~WebKitContentRuleListStore() { g_object_unref(store_); }

void WebKitContentRuleListStore::lookUp(const std::string& identifier, Completion completion) {
    auto* pending = new Pending{identifier, std::move(completion)};
    webkit_user_content_filter_store_load(
        store_, identifier.c_str(), nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) { answer(source, result, data, false); }, pending);
}

void WebKitContentRuleListStore::compile(const std::string& identifier, const std::string& json, Completion completion) {
    auto* pending = new Pending{identifier, std::move(completion)};
    // g_bytes_new copies the JSON, so the caller's string need not outlive this call although the
    // save finishes later.
    GBytes* source = g_bytes_new(json.data(), json.size());
    webkit_user_content_filter_store_save(
        store_, identifier.c_str(), source, nullptr,
        [](GObject* store, GAsyncResult* result, gpointer data) { answer(store, result, data, true); }, pending);
    g_bytes_unref(source);
}

void installContentRules(WebKitWebView* view, const ContentRuleList& list) {
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
    // Filters add up on a manager, so without this the previous list would keep applying beside
    // the new one.
    webkit_user_content_manager_remove_all_filters(manager);
    // Every list here comes from the WebKit store.
    webkit_user_content_manager_add_filter(manager, static_cast<const WebKitContentRuleList&>(list).filter());
}

}  // namespace velmo
