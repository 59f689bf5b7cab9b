#pragma once
// One rendered thread page in a locked-down WebKit view. Nothing but the view's own loads and
// jumps to anchors of its page navigates it; page scripts are off (only the view's own scripts,
// in their own world, run), and the view tells its host about clicked and hovered links, the
// page's height and a page process that would not stay alive.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/async/resumer.hpp"
#include "platform/async/task.hpp"
#include "ui/renderer/document_renderer.hpp"
#include "ui/renderer/mail_web_view_rules.hpp"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitContextMenu WebKitContextMenu;
typedef struct _GSimpleAction GSimpleAction;
typedef struct _GtkEventController GtkEventController;
typedef struct _GdkEvent GdkEvent;
typedef struct _GtkWidget GtkWidget;

namespace velmo {

class Clipboard;
class InlineImageSchemeHandler;
class RendererEnvironment;

class MailWebView : public std::enable_shared_from_this<MailWebView> {
public:
    using LoadError = MailWebViewLoadError;

    // Builds the web view with its scripts. Loads wait, and their time-outs run, on `mainExecutor`
    // (the GLib main loop's); time-outs sleep on the clock that counts through suspend unless given.
    // Throws LoadError contentProcessCannotStart where the environment could start no web process.
    [[nodiscard]] static std::shared_ptr<MailWebView> create(std::shared_ptr<RendererEnvironment> environment,
                                                             asio::any_io_executor mainExecutor,
                                                             Sleep sleep = nullptr);
    ~MailWebView();
    MailWebView(const MailWebView&) = delete;
    MailWebView& operator=(const MailWebView&) = delete;

    Duration loadTimeout = std::chrono::seconds(15);
    Duration scriptTimeout = std::chrono::seconds(10);

    // The widget the host shows; the view keeps a reference for its own life.
    [[nodiscard]] WebKitWebView* webView() const noexcept { return webView_; }

    // A link the user activated that the shown page knows. Opens it with the desktop's default
    // handler unless replaced.
    std::function<void(const LinkTarget&)> onOpenLink;
    std::function<void(const std::optional<LinkTarget>&)> onHoverLink;
    std::function<void(double)> onContentHeightChange;
    // The page that could not be kept on screen: its process ended twice since its `load`, or
    // ended once and no new one could start.
    std::function<void(const RenderedDocument&)> onContentProcessFailure;
    // Only its "Copy link" text is used.
    std::optional<RendererStrings> strings;
    // Where "Copy link" writes while the environment names no clipboard; the desktop's unless
    // replaced.
    std::shared_ptr<Clipboard> clipboard;

    [[nodiscard]] const std::optional<RenderedDocument>& rendered() const noexcept { return rendered_; }
    [[nodiscard]] const std::optional<LinkTarget>& hoveredLink() const noexcept { return hoveredLink_; }
    // The page's control that holds the keyboard, which the view's accessible node names.
    [[nodiscard]] const std::optional<MailWebViewRules::PageControl>& pageControl() const noexcept {
        return pageControl_;
    }

    // The view's accessible name while none of the page's controls holds the keyboard; without
    // one, the toolkit would name it by its class.
    void setAccessibleName(std::string name);
    [[nodiscard]] const std::string& accessibleName() const noexcept { return accessibleName_; }

    // Vertical scrolling goes to the enclosing scrolled window instead of the page.
    [[nodiscard]] bool scrollsWithEnclosingView() const noexcept { return scrollsWithEnclosingView_; }
    void setScrollsWithEnclosingView(bool forwards) noexcept { scrollsWithEnclosingView_ = forwards; }

    // The host's way in: a page shown by `load` survives one end of its page process.
    [[nodiscard]] asio::awaitable<void> load(RenderedDocument document);
    // Shows the page and waits until it has finished; fails with LoadError or the rule lists' error,
    // at once with contentProcessCannotStart where the environment admits no load.
    [[nodiscard]] asio::awaitable<void> performLoad(RenderedDocument document);
    // Drops the page and shows an empty one.
    void reset();

    // Runs a script in the view's own world; its value (nothing for undefined or null), or its
    // error, or RendererTimeout after `scriptTimeout`.
    [[nodiscard]] asio::awaitable<std::optional<ScriptValue>> evaluate(std::string script);
    // The page queries: 0, a zero size or no frames on any failure.
    [[nodiscard]] asio::awaitable<double> contentHeight();
    [[nodiscard]] asio::awaitable<ContentSize> contentSize();
    [[nodiscard]] asio::awaitable<std::vector<MessageFrame>> messageFrames();
    void scrollToMessage(const std::string& messageID, bool animated);

    // Puts the hovered link's address on the clipboard; nothing without one.
    void copyHoveredLink();

private:
    MailWebView(std::shared_ptr<RendererEnvironment> environment, asio::any_io_executor mainExecutor, Sleep sleep);
    void build();

    static asio::awaitable<void> expireLoad(std::weak_ptr<MailWebView> view, Sleep sleep, Duration limit,
                                            long long generation);
    static asio::awaitable<void> recover(std::shared_ptr<MailWebView> view, RenderedDocument document);

    void finishPendingLoad();
    void failPendingLoad(LoadError::Case which, std::string engineError = {});
    void endLoadTimer();
    void updateHoveredLink(std::optional<LinkTarget> link);
    void handleContentProcessTermination();
    // Empties the view and gives its page to onContentProcessFailure.
    void handBackLostPage();
    void handleSize(const ScriptValue& body);
    void handleHover(const ScriptValue& body);
    void handleFocus(const ScriptValue& body);
    void decide(WebKitPolicyDecision* decision, int type);
    void customizeMenu(WebKitContextMenu* menu);
    void copyLink(const LinkTarget& link) const;
    bool handleScroll(GtkEventController* controller, double dx, double dy);
    void noteTab(GdkEvent* event);
    bool swallowsHandedOnTab(GdkEvent* event) const;
    void watchRoot();
    void unwatchRoot();

    std::shared_ptr<RendererEnvironment> environment_;
    asio::any_io_executor executor_;
    Sleep sleep_;
    std::shared_ptr<InlineImageSchemeHandler> schemeHandler_;
    WebKitWebView* webView_ = nullptr;
    WebKitUserContentManager* contentManager_ = nullptr;
    GtkEventController* scrollController_ = nullptr;
    GtkEventController* tabController_ = nullptr;
    GSimpleAction* copyLinkAction_ = nullptr;
    // The last Tab the page was given. When Tab runs off the page, the engine moves the keyboard
    // on itself and then also reports the key unhandled and puts that same event back to the
    // window, which would move the keyboard a second time: the window's watch drops it there.
    GdkEvent* lastTab_ = nullptr;
    GtkWidget* watchedRoot_ = nullptr;  // weak
    GtkEventController* rootWatch_ = nullptr;

    std::optional<RenderedDocument> rendered_;
    std::optional<LinkTarget> hoveredLink_;
    std::optional<MailWebViewRules::PageControl> pageControl_;
    std::string accessibleName_;
    void showAccessibleName();
    // The link of the open context menu: the pointer leaves the page for the menu, and the
    // hovered link with it, before "Copy link" is chosen.
    std::optional<LinkTarget> menuLink_;
    bool scrollsWithEnclosingView_ = false;
    int expectedLoads_ = 0;
    std::shared_ptr<Resumer<bool>> pendingLoad_;
    std::optional<Task> loadTimer_;  // the pending load's time-out
    long long loadGeneration_ = 0;
    int recoveries_ = 0;
    // The engine's load events of an older page can arrive after a newer page was asked for:
    // only a finish or failure after the current page's own start counts.
    bool pageStarted_ = false;
    bool swallowFinish_ = false;
};

}  // namespace velmo
