#pragma once
// A few configured mail web views kept ready for the reading pane: idle ones showing an empty
// page, reused last in first out, and ones already loaded with the documents the user is likely
// to open next ("prerendered"), found by the document's fingerprint. Views handed out are not
// the pool's until they come back through recycle. Main thread only; held by shared pointer, so
// a prerendering still running keeps the pool it works on.
#include <asio/awaitable.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/renderer/mail_web_viewing.hpp"

namespace velmo {

class MailWebViewPool : public std::enable_shared_from_this<MailWebViewPool> {
public:
    // Makes one configured view sharing the pool's environment; throws (a load error) where none
    // can be made.
    using MakeView = std::function<std::shared_ptr<MailWebViewing>()>;
    // Waits for the environment's content rule lists; its failure is the pool's to ignore.
    using CompileRules = std::function<asio::awaitable<void>()>;

    // A capacity below 1 is 1. Makes no view.
    [[nodiscard]] static std::shared_ptr<MailWebViewPool> make(MakeView makeView, CompileRules compileRules,
                                                               int capacity, double width, double height);

    [[nodiscard]] int capacity() const noexcept { return capacity_; }
    [[nodiscard]] ViewportSize viewportSize() const noexcept { return viewportSize_; }
    // Resizes the idle views; prerendered views and views in use keep their size.
    void setViewportSize(ViewportSize size);

    // A view showing `document`: a prerendered one without a second load once its load has
    // finished well, else an idle or a new one loaded with it. Fails with the view's load error,
    // and the view is then dropped.
    [[nodiscard]] asio::awaitable<std::shared_ptr<MailWebViewing>> view(RenderedDocument document);
    // Takes a view back, emptied and detached from its host; dropped when the pool is full.
    void recycle(const std::shared_ptr<MailWebViewing>& view);
    // Fills the pool with idle views once the rule lists are ready (or have failed), each made
    // without a page load. Never fails: it stops at a view that cannot be made.
    [[nodiscard]] asio::awaitable<void> warmUp();
    // Loads the first `capacity` documents, in order of likely use, into spare views; prerendered
    // views of other documents become idle. Never fails: a failed load frees its view.
    [[nodiscard]] asio::awaitable<void> prerender(std::vector<RenderedDocument> documents);
    // A new sized view, or nothing when the pool already holds `capacity` views; throws where
    // none can be made.
    [[nodiscard]] std::shared_ptr<MailWebViewing> makeView();

    [[nodiscard]] const std::vector<std::shared_ptr<MailWebViewing>>& idle() const noexcept { return idle_; }
    // The fingerprints of the prerendered views, in the order they were prerendered.
    [[nodiscard]] std::vector<std::int64_t> prerenderedFingerprints() const;

    struct PrerenderLoad;

private:
    struct Prerendered {
        std::int64_t fingerprint = 0;
        std::shared_ptr<MailWebViewing> view;
        std::shared_ptr<PrerenderLoad> load;
    };

    MailWebViewPool(MakeView makeView, CompileRules compileRules, int capacity, ViewportSize viewportSize);

    [[nodiscard]] std::size_t spareCount() const noexcept { return idle_.size() + prerendered_.size(); }
    [[nodiscard]] std::shared_ptr<MailWebViewing> makeSizedView();
    [[nodiscard]] std::shared_ptr<MailWebViewing> takeIdleOrMake();
    [[nodiscard]] asio::awaitable<bool> finishedWell(std::shared_ptr<PrerenderLoad> load);

    MakeView makeView_;
    CompileRules compileRules_;
    int capacity_;
    std::vector<std::shared_ptr<MailWebViewing>> idle_;
    std::vector<Prerendered> prerendered_;
    ViewportSize viewportSize_;
};

}  // namespace velmo
