#pragma once
// A mail web view without an engine: loads finish, fail or wait as its script says, and it keeps
// what it was asked, so the pool's and the pane's rules can be checked without a display.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ui/renderer/mail_web_view_rules.hpp"
#include "ui/renderer/mail_web_viewing.hpp"

namespace velmo {

template <class T>
class Resumer;

class ScriptedMailWebView final : public MailWebViewing {
public:
    // A failed load fails as the engine's navigation would (MailWebViewLoadError `failed`); a
    // held one waits for finishHeld, or fails `superseded` when a newer load or a reset comes.
    enum class Outcome { finish, fail, hold };

    ~ScriptedMailWebView() override;

    asio::awaitable<void> load(RenderedDocument document) override;
    [[nodiscard]] std::optional<std::int64_t> renderedFingerprint() const override { return rendered_; }
    void reset() override;
    void setFrameSize(ViewportSize size) override { frameSize = size; }
    void setStrings(RendererStrings value) override { strings = std::move(value); }
    void setAccessibleName(std::string value) override { accessibleName = std::move(value); }
    void setOnOpenLink(OpenLink value) override { onOpenLink = std::move(value); }
    void setOnHoverLink(HoverLink value) override { onHoverLink = std::move(value); }
    void setOnContentHeightChange(ContentHeightChange value) override { onContentHeightChange = std::move(value); }
    void setScrollsWithEnclosingView(bool value) override { scrollsWithEnclosingView = value; }
    asio::awaitable<double> contentHeight() override { co_return height; }

    // Whether a held load is waiting for finishHeld.
    [[nodiscard]] bool isLoading() const noexcept { return pending_ != nullptr; }
    // Ends the held load, well or with a failure.
    void finishHeld(bool well);

    // The outcomes of the next loads, in order; a load with none left finishes at once.
    std::deque<Outcome> script;
    // The fingerprint of every load asked for, in order.
    std::vector<std::int64_t> loads;
    int resets = 0;
    ViewportSize frameSize;
    std::optional<RendererStrings> strings;
    std::string accessibleName;
    OpenLink onOpenLink;
    HoverLink onHoverLink;
    ContentHeightChange onContentHeightChange;
    bool scrollsWithEnclosingView = false;
    double height = 0;

private:
    void supersede();

    std::optional<std::int64_t> rendered_;
    std::shared_ptr<Resumer<bool>> pending_;
};

}  // namespace velmo
