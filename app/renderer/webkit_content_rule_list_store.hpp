#pragma once
// The content rule lists kept by WebKitGTK's filter store, in a folder of the user's cache: a
// list compiled once is found again by its identifier at every later launch.
#include <webkit/webkit.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "ui/renderer/content_rules.hpp"

namespace velmo {

// WebKit refused a list (or could not store it): its own error, as it came.
class WebKitRuleListError : public std::runtime_error {
public:
    WebKitRuleListError(GQuark domain, int code, const std::string& message)
        : std::runtime_error(message), domain(domain), code(code) {}
    GQuark domain;
    int code;
};

class WebKitContentRuleList final : public ContentRuleList {
public:
    // Takes the reference it is given.
    WebKitContentRuleList(std::string identifier, WebKitUserContentFilter* filter);
    ~WebKitContentRuleList() override;
    WebKitContentRuleList(const WebKitContentRuleList&) = delete;
    WebKitContentRuleList& operator=(const WebKitContentRuleList&) = delete;

    [[nodiscard]] const std::string& identifier() const override { return identifier_; }
    [[nodiscard]] WebKitUserContentFilter* filter() const noexcept { return filter_; }

private:
    std::string identifier_;
    WebKitUserContentFilter* filter_;
};

class WebKitContentRuleListStore final : public ContentRuleListStore {
public:
    // "$XDG_CACHE_HOME/velmo/content-rules" (the cache folder defaults to ~/.cache).
    [[nodiscard]] static std::string defaultFolder();

    explicit WebKitContentRuleListStore(const std::string& folder = defaultFolder());
    ~WebKitContentRuleListStore() override;
    WebKitContentRuleListStore(const WebKitContentRuleListStore&) = delete;
    WebKitContentRuleListStore& operator=(const WebKitContentRuleListStore&) = delete;

    void lookUp(const std::string& identifier, Completion completion) override;
    void compile(const std::string& identifier, const std::string& json, Completion completion) override;

private:
    WebKitUserContentFilterStore* store_;
};

// Shows a view's pages under exactly this list: the lists it had are removed first.
void installContentRules(WebKitWebView* view, const ContentRuleList& list);

}  // namespace velmo
