/*
 * Builds the widget that shows one message's content: text and quote blocks for a conversation, a
 * preview with a notice when the body is missing, or a rendered page. messageBody at the end picks
 * among them by the content's variant. Each body shares ownership of the pane model, subscribes to
 * its observables and changes itself in place when they fire. A page takes the longest path: the
 * model gives a request, a coroutine renders it, show hands the result to the web view, and the
 * height that view reports resizes the area around it. Destructors drop subscriptions before
 * widgets, because the callbacks capture the body.
 */
#include "app/reading/message_bodies.hpp"
#include "app/gtk/ring_focus.hpp"

#include <gtk/gtk.h>
#include <glibmm/markup.h>
#include <gtkmm/snapshot.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "app/design/inline_hint.hpp"
#include "app/design/morphing_text_view.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/renderer/mail_document_view.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/reading/message_card_layout.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/reading/thread_wording.hpp"

namespace velmo {
namespace {

// The quoted-text button's square reaches this far past the text column on its leading, top and
// bottom edges, so its icon lines up with the text.
constexpr int kQuotedTextOutset = 4;
constexpr double kQuotedTextIcon = 16;
constexpr double kQuotedTextSide = 24;
constexpr int kImagesLineSpacing = 12;
constexpr int kImagesLineInset = 24;
constexpr int kImagesLineTop = 12;

// Walks the links in order, with at marking the end of what has been written. For "see docs now"
// with a link from 4 to 8, it writes "see ", then an anchor around "docs", and the tail " now"
// after the loop. Links must come sorted by begin: one that starts before at is left as plain
// text.
std::string bodyMarkup(const LinkedText& text) {
    std::string markup;
    std::size_t at = 0;
    for (const auto& link : text.links) {
        // Rejects overlapping, empty and out-of-range links. Without the first test, link.begin -
        // at would wrap round to a huge length and repeat text already written.
        if (link.begin < at || link.end > text.text.size() || link.begin >= link.end) continue;
        // Every piece is escaped, link targets included, because the result goes to set_markup,
        // where a bare ampersand or angle bracket in a message would break parsing.
        markup += Glib::Markup::escape_text(text.text.substr(at, link.begin - at));
        markup += "<a href=\"" + Glib::Markup::escape_text(link.target) + "\">";
        markup += Glib::Markup::escape_text(text.text.substr(link.begin, link.end - link.begin));
        markup += "</a>";
        at = link.end;
    }
    markup += Glib::Markup::escape_text(text.text.substr(at));
    return markup;
}

// The body style's own line height, with its extra spacing between lines.
void applyBodyLineSpacing(Gtk::Label& label) {
    // The layout is made from the label, so it measures in the label's current font; the text
    // style has to be applied before this runs. A line measured at 20 px with an extra spacing of
    // 4.4 gives 20 + 4 = 24 px.
    const auto probe = label.create_pango_layout("Ag");
    int width = 0;
    int height = 0;
    probe->get_pixel_size(width, height);
    const int spaced = height + static_cast<int>(std::lround(TextStyle::body.lineSpacing()));
    PangoAttrList* attributes = pango_attr_list_new();
    // Pango counts in its own units, hence the scale. The list takes ownership of the attribute,
    // and the label keeps its own reference to the list, so only the local reference is released
    // below.
    pango_attr_list_insert(attributes, pango_attr_line_height_new_absolute(spaced * PANGO_SCALE));
    gtk_label_set_attributes(label.gobj(), attributes);
    pango_attr_list_unref(attributes);
}

std::unique_ptr<Gtk::Label> bodyParagraph(const LinkedText& text, ColorToken colour) {
    auto label = std::make_unique<Gtk::Label>();
    applyTextStyle(*label, TextStyle::body);
    label->add_css_class(GtkTokenSheet::foregroundClass(colour));
    // Markup rather than plain text, so that the links can be clicked.
    label->set_markup(bodyMarkup(text));
    applyBodyLineSpacing(*label);
    label->set_wrap(true);
    label->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label->set_xalign(0);
    label->set_halign(Gtk::Align::FILL);
    label->set_selectable(true);
    ringSelectableText(*label);
    return label;
}

void styleNotice(Gtk::Label& label) {
    applyTextStyle(label, TextStyle::metadata);
    label.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    label.set_wrap(true);
    label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label.set_xalign(0);
}

// The property call takes a variable argument list, which the final -1 ends.
void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
}

// Lets its child stand out past its leading, top and bottom edges: it takes that much less room
// in layout than the child draws in.
class LeadingOutset : public SingleChildWidget {
public:
    explicit LeadingOutset(int outset) : Glib::ObjectBase("VelmoLeadingOutset"), outset_(outset) {}

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
        // The trailing edge has no outset, so width loses it once and height twice. A 24 px square
        // with an outset of 4 asks for 20 by 16.
        const int less = orientation == Gtk::Orientation::HORIZONTAL ? outset_ : 2 * outset_;
        minimum = std::max(0, minimum - less);
        natural = std::max(0, natural - less);
        // Reports no baseline, since the child's own would be off by the upward shift.
        minimumBaseline = naturalBaseline = -1;
    }
    void size_allocate_vfunc(int width, int height, int baseline) override {
        if (child() == nullptr) return;
        // Undoes the subtraction made in measuring: an allocation of 20 by 16 puts the child at
        // -4, -4 with its full 24 by 24. The two formulas must change together.
        child()->size_allocate(Gtk::Allocation(-outset_, -outset_, width + outset_, height + 2 * outset_), baseline);
    }

private:
    int outset_;
};

}  // namespace

// The block owns the label through text_, while setChild is given only a raw pointer. The margin
// shifts the text to the right of the bar drawn in snapshot_vfunc.
QuoteBlock::QuoteBlock(std::unique_ptr<Gtk::Label> text) : Glib::ObjectBase("VelmoQuoteBlock"), text_(std::move(text)) {
    text_->set_margin_start(kIndent);
    setChild(text_.get());
}

// Detaches the label while it still exists; text_ is destroyed right after this body.
QuoteBlock::~QuoteBlock() { setChild(nullptr); }

void QuoteBlock::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    graphene_rect_t bar;
    graphene_rect_init(&bar, 0, 0, static_cast<float>(kBarWidth), static_cast<float>(get_height()));
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bar, static_cast<float>(kBarRadius));
    const Gdk::RGBA colour = tokenColor(ColorToken::separator);
    // The rounded clip shapes the plain colour rectangle into a bar, and each push needs its
    // matching pop before the text is drawn, or the text would be clipped too.
    gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
    gtk_snapshot_append_color(snapshot->gobj(), colour.gobj(), &bar);
    gtk_snapshot_pop(snapshot->gobj());
    // Overriding the snapshot replaces the default drawing of children, so the label appears only
    // because of this call.
    snapshot_child(*text_, snapshot);
}

BodyColumn::BodyColumn() : CappedWidth(kMaximumWidth, Placement::leading), stack_(Gtk::Orientation::VERTICAL, kSpacing) {
    set_hexpand(true);
    setChild(&stack_);
}

BodyColumn::~BodyColumn() { setChild(nullptr); }

ConversationBody::ConversationBody(ThreadMessage message, std::shared_ptr<ThreadPaneModel> pane)
    : message_(std::move(message)), pane_(std::move(pane)) {
    subscription_ = pane_->showsFullText.subscribe([this] {
        // The set covers the whole thread, so it also changes when another message is toggled.
        // Comparing with expanded_ avoids rebuilding labels, and losing a text selection, for
        // those.
        if (pane_->showsFullText->contains(message_.id) != expanded_) rebuild();
    });
    rebuild();
}

ConversationBody::~ConversationBody() {
    // The subscription goes first so that no change can call rebuild on a body being torn down.
    subscription_ = {};
    setChild(nullptr);
}

// Replaces all text blocks but keeps the button once it has been made. It runs from the
// constructor and again whenever this message's expanded state differs from the one last built.
void ConversationBody::rebuild() {
    // The box must let go of the blocks before clear destroys them.
    for (auto& block : blocks_) stack_.remove(*block);
    blocks_.clear();

    const bool expanded = pane_->showsFullText->contains(message_.id);
    expanded_ = expanded;
    for (const TextBlock& block : pane_->blocks(message_)) {
        if (block.kind == TextBlock::Kind::paragraph) {
            blocks_.push_back(bodyParagraph(block.text, ColorToken::textPrimary));
        } else {
            blocks_.push_back(std::make_unique<QuoteBlock>(bodyParagraph(block.text, ColorToken::textSecondary)));
        }
        stack_.append(*blocks_.back());
    }

    const auto* conversation = std::get_if<ThreadMessage::Conversation>(&message_.content);
    // Without a full text there is nothing to reveal, so no button is made.
    if (!conversation || !conversation->full) return;
    const std::string title(expanded ? ThreadWording::hideQuotedText : ThreadWording::showQuotedText);
    title_ = title;
    const IconButtonStyle style{.symbol = Glyph::more, .size = kQuotedTextIcon, .side = kQuotedTextSide,
                                .isActive = expanded, .isAvailable = true};
    // The button that was pressed stays, renamed in place: a new one would take the keyboard away,
    // and a screen reader would hear neither its new state nor its new name.
    if (button_) {
        button_->setStyle(style);
        hint_->setLabel(InlineHintLabel{title, std::nullopt, std::nullopt});
        // The new blocks were appended behind the button that stayed, giving button, A, B; this
        // moves it back to the end: A, B, button. With no blocks there is no sibling to place it
        // after.
        if (!blocks_.empty()) stack_.reorder_child_after(*outset_, *blocks_.back());
    } else {
        button_ = std::make_unique<StyledButton>(style, title);
        button_->signalClicked().connect([this] {
            // A local copy, so the id passed on does not depend on message_ while subscribers
            // react to the toggle.
            const std::string id = message_.id;
            withoutAnimation([&] { pane_->toggleFullText(id); });
        });
        hint_ = std::make_unique<InlineHintSource>(*button_, InlineHintLabel{title, std::nullopt, std::nullopt},
                                                   InlineHintEdge::aboveLeading, false, true);
        hint_->set_halign(Gtk::Align::START);
        outset_ = std::make_unique<LeadingOutset>(kQuotedTextOutset);
        // The nesting is outset, hint, button, and each is owned by its own member of this body
        // rather than by its parent widget.
        outset_->setChild(hint_.get());
        outset_->set_halign(Gtk::Align::START);
        stack_.append(*outset_);
    }
    // Reached on both paths, so a new button and a kept one end up with the same name and state.
    // Both are set on the inner button that StyledButton wraps.
    auto* accessible = GTK_ACCESSIBLE(button_->button().gobj());
    gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, title.c_str(), -1);
    gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_EXPANDED, expanded, -1);
}

MissingBody::MissingBody(ThreadMessage message, MessageBodyState state, std::shared_ptr<ThreadPaneModel> pane)
    : message_(std::move(message)), state_(state), pane_(std::move(pane)) {
    // Without a preview the label is never added, and the notice stands alone.
    if (!message_.preview.empty()) {
        applyTextStyle(preview_, TextStyle::body);
        preview_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
        // Plain text, so characters that mean something in markup show as they are.
        preview_.set_text(message_.preview);
        applyBodyLineSpacing(preview_);
        preview_.set_wrap(true);
        preview_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        preview_.set_xalign(0);
        preview_.set_selectable(true);
        ringSelectableText(preview_);
        stack_.append(preview_);
    }
    styleNotice(notice_);
    stack_.append(notice_);
    // The retry button exists only for a failed body; refresh relies on retry_ being null in the
    // other states.
    if (state_ == MessageBodyState::failed) {
        retryTitle_ = std::make_unique<MorphingTextView>(std::string(ThreadWording::tryAgain));
        retry_ = std::make_unique<StyledButton>(ContentButtonStyle{true}, *retryTitle_);
        retry_->set_halign(Gtk::Align::START);
        retry_->signalClicked().connect([this] { pane_->retryBody(message_.id); });
        stack_.append(*retry_);
    }
    const auto refreshed = [this] { refresh(); };
    subscriptions_.push_back(pane_->retrying.subscribe(refreshed));
    subscriptions_.push_back(pane_->isOffline.subscribe(refreshed));
    // The notice was added empty, so this first call gives it its text.
    refresh();
}

MissingBody::~MissingBody() {
    subscriptions_.clear();
    setChild(nullptr);
}

// Recomputes everything from the model, so it can run after either observable changes and in any
// order. A running retry takes precedence over both the failure and the offline wording.
void MissingBody::refresh() {
    const bool retrying = pane_->retrying->contains(message_.id);
    notice_.set_text(retrying ? std::string("Loading this message.")
                              : std::string(ThreadWording::bodyNotice(state_, pane_->isOffline.get())));
    if (!retry_) return;
    const std::string title = retrying ? std::string(kTryingAgain) : std::string(ThreadWording::tryAgain);
    retryTitle_->setText(title);
    // The name is set apart from the visible title, and both must follow the same string.
    setAccessibleName(retry_->button(), title);
    // Disabled while it runs, so one click starts at most one load.
    retry_->set_sensitive(!retrying);
}

// The page's place in the body: the full width, as tall as the body says; it tells the body the
// width it was laid out at.
class DocumentBody::PageArea : public SingleChildWidget {
public:
    explicit PageArea(DocumentBody& body) : Glib::ObjectBase("VelmoDocumentPageArea"), body_(body) {
        set_hexpand(true);
        set_overflow(Gtk::Overflow::HIDDEN);
    }

    void setHeight(double height) {
        // Rounds up so the last fraction of a pixel is not clipped: 412.2 becomes 413. A later
        // 412.8 also gives 413 and costs no new layout.
        const int rounded = static_cast<int>(std::ceil(height));
        if (rounded == height_) return;
        height_ = rounded;
        queue_resize();
    }

protected:
    // The height comes from the page's own report, not from the width offered, so GTK need not
    // measure one against the other.
    Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::CONSTANT_SIZE; }
    void measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        minimumBaseline = naturalBaseline = -1;
        // Asks for no width at all, so a wide page cannot widen the pane; the expand flag set in
        // the constructor claims the space instead.
        minimum = natural = orientation == Gtk::Orientation::VERTICAL ? height_ : 0;
    }
    void size_allocate_vfunc(int width, int height, int baseline) override {
        // This only stores the number. Queuing a resize from here would start another layout from
        // within this one.
        body_.setWidth(width);
        if (child() != nullptr && child()->get_visible()) {
            child()->size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
        }
    }

private:
    DocumentBody& body_;
    int height_ = static_cast<int>(kUnknownHeight);
};

// One render of a request; a later request or the body's end marks it dropped.
struct DocumentBody::RenderRun {
    bool dropped = false;
};

DocumentBody::DocumentBody(ThreadMessage message, std::shared_ptr<ThreadPaneModel> pane,
                           Observable<std::optional<LinkTarget>>& hoveredLink,
                           std::shared_ptr<ThreadRendering> rendering)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 0),
      message_(std::move(message)),
      pane_(std::move(pane)),
      hoveredLink_(hoveredLink),
      rendering_(std::move(rendering)),
      imagesLine_(Gtk::Orientation::HORIZONTAL, kImagesLineSpacing),
      failureLine_(Gtk::Orientation::VERTICAL, BodyColumn::kSpacing),
      area_(std::make_unique<PageArea>(*this)) {
    set_hexpand(true);
    styleNotice(imagesBlocked_);
    imagesBlocked_.set_wrap(false);
    imagesBlocked_.set_text(std::string(ThreadWording::imagesBlocked));
    imagesBlocked_.set_valign(Gtk::Align::CENTER);
    loadImages_ = std::make_unique<StyledButton>(ContentButtonStyle{true}, std::string(ThreadWording::loadImages));
    loadImages_->set_valign(Gtk::Align::CENTER);
    loadImages_->signalClicked().connect([this] { pane_->allowRemoteImages(message_.id); });
    imagesLine_.append(imagesBlocked_);
    imagesLine_.append(*loadImages_);
    imagesLine_.set_margin_start(kImagesLineInset);
    imagesLine_.set_margin_end(kImagesLineInset);
    imagesLine_.set_margin_top(kImagesLineTop);
    // Stays hidden until show finds that the rendered page has blocked images.
    imagesLine_.set_visible(false);
    append(imagesLine_);
    styleNotice(failureNotice_);
    failureNotice_.set_text(std::string(ThreadWording::cannotShowMessage));
    tryAgain_ = std::make_unique<StyledButton>(ContentButtonStyle{true}, std::string(ThreadWording::tryAgain));
    tryAgain_->set_halign(Gtk::Align::START);
    // A new request of the pool, which hands out another view: the failed one was dropped.
    tryAgain_->signalClicked().connect([this] {
        // show takes its page by value, so passing the stored one is fine although show assigns
        // rendered_ again.
        if (rendered_) show(*rendered_);
    });
    failureLine_.append(failureNotice_);
    failureLine_.append(*tryAgain_);
    failureLine_.set_margin_start(kImagesLineInset);
    failureLine_.set_margin_end(kImagesLineInset);
    failureLine_.set_margin_top(kImagesLineTop);
    failureLine_.set_visible(false);
    append(failureLine_);
    append(*area_);

    // The request changes with the message's permission for remote images.
    const auto followed = [this] { followRequest(); };
    subscriptions_.push_back(pane_->imagePermissions.subscribe(followed));
    subscriptions_.push_back(pane_->allowedImageSenders.subscribe(followed));
    subscriptions_.push_back(pane_->loadsAllRemoteImages.subscribe(followed));
    subscriptions_.push_back(pane_->thread.subscribe(followed));
    // An unmapped page may get no further pointer events, so the link last hovered would otherwise
    // stay in the observable.
    signal_unmap().connect([this] { hoveredLink_.set(std::nullopt); });
    followRequest();
}

DocumentBody::~DocumentBody() {
    subscriptions_.clear();
    // Tells a render still waiting not to touch this body when it resumes.
    if (run_) run_->dropped = true;
    // The area must release the page before the page is freed.
    if (page_) area_->setChild(nullptr);
    page_.reset();
}

void DocumentBody::followRequest() {
    std::optional<RenderDocument> request = pane_->renderDocument(message_);
    // run_ is null only before the first call, which therefore goes through even when both
    // requests are empty. After that, an equal request neither restarts nor cancels its render.
    if (request == request_ && run_) return;
    request_ = std::move(request);
    // If the request changes from A to B while A is rendering, A's run is marked here, its result
    // is discarded on arrival, and only B's is shown. A request that becomes empty also drops the
    // old run but starts none.
    if (run_) run_->dropped = true;
    run_ = std::make_shared<RenderRun>();
    if (!request_) return;
    asio::co_spawn(pane_->mainExecutor(), renderPage(this, run_, *request_), asio::detached);
}

asio::awaitable<void> DocumentBody::renderPage(DocumentBody* body, std::shared_ptr<RenderRun> run,
                                               RenderDocument request) {
    // The local copy keeps the renderer alive across the suspension below, during which the body
    // may be destroyed.
    const std::shared_ptr<ThreadRendering> rendering = body->rendering_;
    std::optional<RenderedDocument> result;
    try {
        result = co_await rendering->render(std::move(request));
    } catch (...) {
        // Only the end of the main loop's context stops a render: nothing is left to show it.
        co_return;
    }
    // The body pointer may dangle after the wait, so this test has to come before any use of it.
    // The result is set here, because a throw has already returned.
    if (run->dropped) co_return;
    body->show(std::move(*result));
}

// Puts a finished page on screen, for a new render as well as for a retry with the stored page.
void DocumentBody::show(RenderedDocument page) {
    showFailure(false);
    // A page seen before at this width opens at its remembered height.
    if (const auto remembered = rendering_->height(page, width_)) {
        // Recording the height here means that a report of the same value later causes no second
        // resize.
        height_ = remembered;
        area_->setHeight(*remembered);
    }
    rendered_ = page;
    MailDocumentView::Description description(page, rendering_->pool(), rendering_->strings());
    description.accessibleName = MessageCardRule::bodyLabel(message_);
    description.onHoverLink = [this](const std::optional<LinkTarget>& link) { hoveredLink_.set(link); };
    description.onReady = [this](MailWebView&) { pane_->documentDidRender(message_.id); };
    // The page is captured by value, so a height is filed under the page this callback was made
    // for, even if rendered_ has since changed.
    description.onContentHeight = [this, page](double height) { contentHeight(height, page); };
    description.onFailure = [this](std::exception_ptr) { showFailure(true); };
    description.scrollsWithEnclosingView = true;
    // The view is created once and then updated for later pages, so the area's child is set only
    // the first time.
    if (page_) {
        page_->update(std::move(description));
    } else {
        page_ = std::make_unique<MailDocumentView>(std::move(description), pane_->mainExecutor());
        page_->set_hexpand(true);
        area_->setChild(page_.get());
    }
    // Only the first message of the page is consulted, here and for the tracking report; a page
    // without messages hides the line and reports nothing.
    const bool blocksImages = !page.messages.empty() && page.messages.front().blockedRemoteImageCount >= 1;
    imagesLine_.set_visible(blocksImages);
    if (!page.messages.empty()) {
        const auto& first = page.messages.front();
        pane_->reportTracking(first.removedTrackerCount, first.trackedLinkCount, message_.id);
    }
}

// The notice and the page area swap places, so one of them is visible at a time. show calls this
// with false first, which brings the area back before a retry.
void DocumentBody::showFailure(bool failed) {
    failureLine_.set_visible(failed);
    area_->set_visible(!failed);
}

void DocumentBody::contentHeight(double height, const RenderedDocument& page) {
    // Every report teaches the cache, even one the body already shows.
    rendering_->rememberHeight(height, page, width_);
    // With 640 remembered, a report of 640 stops here, while 655 resizes the area. Values such as
    // 640.2 and 640.7 both pass, but PageArea rounds each to 641 and lays out once.
    if (height_ == height) return;
    height_ = height;
    withoutAnimation([&] { area_->setHeight(height); });
}

// Called during layout; show and contentHeight use the latest value as part of the key for
// remembered heights.
void DocumentBody::setWidth(double width) { width_ = width; }

std::unique_ptr<Gtk::Widget> messageBody(const ThreadMessage& message, ThreadPaneModel& pane,
                                         Observable<std::optional<LinkTarget>>& hoveredLink,
                                         const std::shared_ptr<ThreadRendering>& rendering) {
    // The bodies share ownership of the pane, so it must already be held by a shared pointer;
    // otherwise this call throws.
    const auto held = pane.shared_from_this();
    if (std::holds_alternative<ThreadMessage::Conversation>(message.content)) {
        return std::make_unique<ConversationBody>(message, held);
    }
    if (const auto* missing = std::get_if<ThreadMessage::Missing>(&message.content)) {
        return std::make_unique<MissingBody>(message, missing->state, held);
    }
    // Content that is neither a conversation nor missing needs the renderer. Without one the
    // result is null, which the caller has to handle.
    if (!rendering) return nullptr;
    return std::make_unique<DocumentBody>(message, held, hoveredLink, rendering);
}

}  // namespace velmo
