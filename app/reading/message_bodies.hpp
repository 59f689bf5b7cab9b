#pragma once
// The body of an open message in one of its three forms: a conversation's own text as paragraphs
// and quote blocks, a document's rendered page in a pooled web view, or what is known of a message
// whose body is not here. The per-message switches (quoted text shown, images allowed, a retry
// running) live in the pane model, so a body made again looks the same. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/capped_width.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "app/reading/thread_column.hpp"
#include "ui/observation/observable.hpp"
#include "ui/reading/thread_message.hpp"
#include "ui/reading/thread_rendering.hpp"
#include "ui/renderer/link_target.hpp"

namespace velmo {

class InlineHintSource;
class MailDocumentView;
class MorphingTextView;
class StyledButton;
class ThreadPaneModel;

// Lines quoted from earlier mail: the text indented 12 points with a 2-point bar in the separator
// colour along its leading edge.
class QuoteBlock : public SingleChildWidget {
public:
    static constexpr int kIndent = 12;
    static constexpr double kBarWidth = 2;
    static constexpr double kBarRadius = 1;

    explicit QuoteBlock(std::unique_ptr<Gtk::Label> text);
    ~QuoteBlock() override;

    [[nodiscard]] Gtk::Label& text() noexcept { return *text_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    std::unique_ptr<Gtk::Label> text_;
};

// Shared by the conversation and missing bodies: a stack at most 520 points wide, 12 apart.
class BodyColumn : public CappedWidth {
public:
    static constexpr double kMaximumWidth = 520;
    static constexpr int kSpacing = 12;

    BodyColumn();
    ~BodyColumn() override;

protected:
    Gtk::Box stack_;
};

// A conversation message's own blocks, or its full text while the reader asked for it, with the
// button that shows or hides the quoted part when there is a full text.
class ConversationBody : public BodyColumn {
public:
    ConversationBody(ThreadMessage message, std::shared_ptr<ThreadPaneModel> pane);
    ~ConversationBody() override;

    [[nodiscard]] const std::vector<std::unique_ptr<Gtk::Widget>>& blocks() const noexcept { return blocks_; }
    // None when the message has no full text.
    [[nodiscard]] StyledButton* quotedTextButton() const noexcept { return button_.get(); }
    // Its title, which its hint and accessible name carry.
    [[nodiscard]] const std::optional<std::string>& quotedTextTitle() const noexcept { return title_; }

private:
    void rebuild();

    ThreadMessage message_;
    std::shared_ptr<ThreadPaneModel> pane_;
    std::optional<bool> expanded_;
    std::optional<std::string> title_;
    std::vector<std::unique_ptr<Gtk::Widget>> blocks_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<InlineHintSource> hint_;
    std::unique_ptr<SingleChildWidget> outset_;
    Subscription subscription_;
};

// The preview of a message without its body and why the rest is missing; after a failed load a
// button to try again, disabled while it runs.
class MissingBody : public BodyColumn {
public:
    static constexpr const char* kTryingAgain = "Trying again";

    MissingBody(ThreadMessage message, MessageBodyState state, std::shared_ptr<ThreadPaneModel> pane);
    ~MissingBody() override;

    // Empty when there is no preview.
    [[nodiscard]] const Gtk::Label& preview() const noexcept { return preview_; }
    [[nodiscard]] const Gtk::Label& notice() const noexcept { return notice_; }
    // Only after a failed load.
    [[nodiscard]] StyledButton* retryButton() const noexcept { return retry_.get(); }
    [[nodiscard]] const MorphingTextView* retryTitle() const noexcept { return retryTitle_.get(); }

private:
    void refresh();

    ThreadMessage message_;
    MessageBodyState state_;
    std::shared_ptr<ThreadPaneModel> pane_;
    Gtk::Label preview_;
    Gtk::Label notice_;
    std::unique_ptr<MorphingTextView> retryTitle_;
    std::unique_ptr<StyledButton> retry_;
    std::vector<Subscription> subscriptions_;
};

// A document message's page: built by the pane's renderer environment, shown in a web view from
// its pool, as tall as the page reports (240 points until it does, or a height remembered for the
// page at this width), under a line that offers to load blocked remote images. A page that could
// not be shown, or whose web process ended for good, gives way to a notice with a button that
// asks for a web view again.
class DocumentBody : public Gtk::Box {
public:
    static constexpr double kUnknownHeight = 240;

    DocumentBody(ThreadMessage message, std::shared_ptr<ThreadPaneModel> pane,
                 Observable<std::optional<LinkTarget>>& hoveredLink, std::shared_ptr<ThreadRendering> rendering);
    ~DocumentBody() override;

    [[nodiscard]] const std::optional<RenderedDocument>& rendered() const noexcept { return rendered_; }
    [[nodiscard]] const std::optional<double>& height() const noexcept { return height_; }
    [[nodiscard]] double width() const noexcept { return width_; }
    [[nodiscard]] const Gtk::Box& imagesLine() const noexcept { return imagesLine_; }
    [[nodiscard]] StyledButton& loadImagesButton() noexcept { return *loadImages_; }
    // Shown while the page could not be shown.
    [[nodiscard]] const Gtk::Box& failureLine() const noexcept { return failureLine_; }
    [[nodiscard]] StyledButton& tryAgainButton() noexcept { return *tryAgain_; }
    // Present once a page was rendered.
    [[nodiscard]] MailDocumentView* page() const noexcept { return page_.get(); }

private:
    class PageArea;
    struct RenderRun;

    void followRequest();
    static asio::awaitable<void> renderPage(DocumentBody* body, std::shared_ptr<RenderRun> run, RenderDocument request);
    void show(RenderedDocument page);
    void showFailure(bool failed);
    void contentHeight(double height, const RenderedDocument& page);
    void setWidth(double width);

    ThreadMessage message_;
    std::shared_ptr<ThreadPaneModel> pane_;
    Observable<std::optional<LinkTarget>>& hoveredLink_;
    std::shared_ptr<ThreadRendering> rendering_;
    std::optional<RenderDocument> request_;
    std::shared_ptr<RenderRun> run_;
    std::optional<RenderedDocument> rendered_;
    std::optional<double> height_;
    double width_ = 0;
    Gtk::Box imagesLine_;
    Gtk::Label imagesBlocked_;
    std::unique_ptr<StyledButton> loadImages_;
    Gtk::Box failureLine_;
    Gtk::Label failureNotice_;
    std::unique_ptr<StyledButton> tryAgain_;
    std::unique_ptr<PageArea> area_;
    std::unique_ptr<MailDocumentView> page_;
    std::vector<Subscription> subscriptions_;
};

// The body of an open message, by its content.
[[nodiscard]] std::unique_ptr<Gtk::Widget> messageBody(const ThreadMessage& message, ThreadPaneModel& pane,
                                                       Observable<std::optional<LinkTarget>>& hoveredLink,
                                                       const std::shared_ptr<ThreadRendering>& rendering);

}  // namespace velmo
