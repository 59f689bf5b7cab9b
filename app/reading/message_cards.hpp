#pragma once
#include <asio/any_io_executor.hpp>
// The items of the open thread's column: the line that reveals earlier messages, a folded
// message's one-line card and an open message's full card with its header, body and receipt
// request. They keep no state of their own: what they show comes from the item and the pane
// model, what they offer is a call on the pane model, and folding and opening run without
// animation. Main thread only.
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/capped_width.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "app/reading/thread_column.hpp"
#include "ui/design/color_token.hpp"
#include "ui/observation/observable.hpp"
#include "ui/reading/message_card_layout.hpp"
#include "ui/reading/thread_folding.hpp"
#include "ui/reading/tracking_report.hpp"
#include "ui/renderer/link_target.hpp"

namespace velmo {

class AttachmentRow;
class ControlStateReader;
class CopyableAddress;
class FlowContainer;
class InlineHintSource;
class StyledButton;
class SymbolView;
class ThreadPaneModel;
class ThreadRendering;
class ThreadWording;
class UnreadMark;

// A card's ground and shape: the well surface for the user's own mail, a raised card for
// everyone else's, or nothing; an optional fill over it (hover and press) and its content, all
// clipped to the rounded rectangle.
class CardGround : public SingleChildWidget {
public:
    enum class Surface { none, well, raised };

    CardGround(Surface surface, double radius);
    ~CardGround() override;

    void setFill(std::optional<ColorToken> fill);
    [[nodiscard]] Surface surface() const noexcept { return surface_; }
    [[nodiscard]] double radius() const noexcept { return radius_; }
    [[nodiscard]] const std::optional<ColorToken>& fill() const noexcept { return fill_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    Surface surface_;
    double radius_;
    std::optional<ColorToken> fill_;
};

// A line of round dots 1 point across every 4 points, 1 point tall, in the tertiary text colour.
class DottedDivider : public Gtk::Widget {
public:
    static constexpr double dotSize = 1;
    static constexpr double dotPitch = 4;

    DottedDivider();
    ~DottedDivider() override;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
};

// "3 earlier messages" beside a forward glyph, as a slim full-width button.
class EarlierLine : public SingleChildWidget {
public:
    EarlierLine(std::string title, std::function<void()> action);
    ~EarlierLine() override;

    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] const Gtk::Label& title() const noexcept { return title_; }
    [[nodiscard]] CardGround& ground() noexcept { return *ground_; }

private:
    Gtk::Box content_;
    std::unique_ptr<SymbolView> glyph_;
    Gtk::Label title_;
    std::unique_ptr<CardGround> ground_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<ControlStateReader> state_;
    std::function<void()> action_;
};

// A folded message's one line: sender, preview and date, the preview cut first, then the sender,
// never the date; an unread message's dot 9 points in.
class FoldedLine : public Gtk::Widget {
public:
    FoldedLine(const ThreadMessage& message, const ThreadWording& wording);
    ~FoldedLine() override;

    [[nodiscard]] Gtk::Label& sender() noexcept { return sender_; }
    [[nodiscard]] Gtk::Label& preview() noexcept { return preview_; }
    [[nodiscard]] Gtk::Label& date() noexcept { return date_; }
    [[nodiscard]] UnreadMark* unreadMark() const noexcept { return mark_.get(); }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    Gtk::Label sender_;
    Gtk::Label preview_;
    Gtk::Label date_;
    std::unique_ptr<UnreadMark> mark_;
};

// A folded message as a card that opens it on click.
class FoldedMessage : public SingleChildWidget {
public:
    FoldedMessage(const ThreadMessage& message, const ThreadWording& wording, std::function<void()> action);
    ~FoldedMessage() override;

    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] FoldedLine& line() noexcept { return line_; }
    [[nodiscard]] CardGround& ground() noexcept { return *ground_; }
    [[nodiscard]] const std::string& label() const noexcept { return label_; }

private:
    FoldedLine line_;
    std::unique_ptr<CardGround> ground_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<ControlStateReader> state_;
    std::function<void()> action_;
    std::string label_;
};

// "The sender asked for a read receipt" and its "Send receipt" button, at most 520 points wide;
// one group to assistive technologies.
class ReceiptRequestLine : public Glib::ExtraClassInit, public CappedWidth {
public:
    static constexpr double kMaximumWidth = 520;

    ReceiptRequestLine(const ThreadMessage& message, std::shared_ptr<ThreadPaneModel> pane);
    ~ReceiptRequestLine() override;

    [[nodiscard]] StyledButton& button() noexcept { return *button_; }

private:
    void refresh();

    std::string messageID_;
    std::shared_ptr<ThreadPaneModel> pane_;
    Gtk::Box stack_;
    Gtk::Label request_;
    std::unique_ptr<StyledButton> button_;
    Subscription subscription_;
};

// "Tracking blocked" with what was blocked as its hint; nothing for an empty report.
class TrackingBlockedLine : public SingleChildWidget {
public:
    TrackingBlockedLine();
    ~TrackingBlockedLine() override;

    void setReport(TrackingReport report);
    [[nodiscard]] const TrackingReport& report() const noexcept { return report_; }
    [[nodiscard]] const Gtk::Label& title() const noexcept { return title_; }
    [[nodiscard]] InlineHintSource* hint() const noexcept { return hint_.get(); }

private:
    TrackingReport report_;
    Gtk::Label title_;
    std::unique_ptr<InlineHintSource> hint_;
};

// The sender's name beside their address when both fit the width, else the name alone (or the
// address alone for a sender without a name). The address, and the name shown alone, copy the
// address on a click; the timer of their confirmation runs on `mainExecutor`.
class SenderBlock : public Gtk::Widget {
public:
    SenderBlock(const MessageSummary& summary, bool isUnread, asio::any_io_executor mainExecutor);
    ~SenderBlock() override;

    // Whether the last allocation stood name and address side by side.
    [[nodiscard]] bool showsAddress() const noexcept { return showsFull_; }
    // The text shown when name and address do not stand side by side.
    [[nodiscard]] std::string compactText() const;
    // The copyable name or address shown alone; none for an unknown sender.
    [[nodiscard]] CopyableAddress* compactAddress() const noexcept { return compactAddress_.get(); }
    [[nodiscard]] const Gtk::Label& name() const noexcept { return name_; }
    // The copyable address beside the name; none for a sender without a name.
    [[nodiscard]] CopyableAddress* address() const noexcept { return address_.get(); }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void choose(bool full);

    bool hasFull_ = false;
    bool showsFull_ = false;
    Gtk::Box full_;
    Gtk::Label name_;
    std::unique_ptr<CopyableAddress> address_;
    Gtk::Label unknown_;
    std::unique_ptr<CopyableAddress> compactAddress_;
    Gtk::Widget* compact_ = nullptr;
};

// The top of an open card: sender, date and Reply; the recipients line that unfolds into every
// recipient with their address; the tracking note.
class MessageHeader : public Gtk::Box {
public:
    MessageHeader(const ThreadMessage& message, std::shared_ptr<ThreadPaneModel> pane, const ThreadWording& wording);
    ~MessageHeader() override;

    [[nodiscard]] SenderBlock& sender() noexcept { return *sender_; }
    [[nodiscard]] UnreadMark* unreadMark() const noexcept { return mark_.get(); }
    [[nodiscard]] const Gtk::Label& date() const noexcept { return date_; }
    [[nodiscard]] StyledButton& replyButton() noexcept { return *reply_; }
    [[nodiscard]] InlineHintSource& replyHint() noexcept { return *replyHint_; }
    [[nodiscard]] StyledButton& recipientsButton() noexcept { return *recipientsButton_; }
    [[nodiscard]] const Gtk::Label& recipientsLine() const noexcept { return recipientsLine_; }
    [[nodiscard]] SymbolView& recipientsGlyph() noexcept { return *recipientsGlyph_; }
    // Present while the recipients are unfolded.
    [[nodiscard]] Gtk::Box* recipientList() const noexcept { return list_.get(); }
    // Every address of the unfolded list, group by group.
    [[nodiscard]] std::vector<std::string> listedAddresses() const;
    [[nodiscard]] TrackingBlockedLine& tracking() noexcept { return tracking_; }

private:
    struct ListGroup;

    void refreshReply();
    void refreshRecipients();
    void refreshTracking();

    ThreadMessage message_;
    std::shared_ptr<ThreadPaneModel> pane_;
    std::string recipientsText_;
    std::vector<ThreadWording::RecipientList> lists_;
    Gtk::Box senderRow_;
    Gtk::Overlay senderOverlay_;
    std::unique_ptr<SenderBlock> sender_;
    std::unique_ptr<UnreadMark> mark_;
    Gtk::Box senderSpacer_;
    Gtk::Label date_;
    std::unique_ptr<StyledButton> reply_;
    std::unique_ptr<InlineHintSource> replyHint_;
    Gtk::Box recipientsRow_;
    Gtk::Box recipientsLabel_;
    Gtk::Label recipientsLine_;
    std::unique_ptr<SymbolView> recipientsGlyph_;
    std::unique_ptr<SingleChildWidget> recipientsOutset_;
    std::unique_ptr<StyledButton> recipientsButton_;
    std::unique_ptr<ControlStateReader> recipientsState_;
    Gtk::Box recipientsSpacer_;
    TrackingBlockedLine tracking_;
    std::unique_ptr<Gtk::Box> list_;
    std::vector<std::unique_ptr<ListGroup>> groups_;
    std::optional<bool> expanded_;
    std::vector<Subscription> subscriptions_;
};

// An open message's card: header, dotted divider, body and receipt request, each padded as the
// card's layout says, on the well surface for the user's own mail and as a raised card otherwise.
class OpenMessage : public Glib::ExtraClassInit, public SingleChildWidget {
public:
    OpenMessage(const ThreadMessage& message, bool showsHeader, ThreadPaneModel& pane, const ThreadWording& wording,
                Observable<std::optional<LinkTarget>>& hoveredLink, const std::shared_ptr<ThreadRendering>& rendering);
    ~OpenMessage() override;

    [[nodiscard]] const OpenCardParts& parts() const noexcept { return parts_; }
    [[nodiscard]] const std::string& label() const noexcept { return label_; }
    [[nodiscard]] CardGround& ground() noexcept { return *ground_; }
    [[nodiscard]] MessageHeader* header() const noexcept { return header_.get(); }
    [[nodiscard]] DottedDivider* divider() const noexcept { return divider_.get(); }
    [[nodiscard]] Gtk::Widget* body() const noexcept { return body_.get(); }
    [[nodiscard]] ReceiptRequestLine* receiptLine() const noexcept { return receipt_.get(); }

private:
    OpenCardParts parts_;
    std::string label_;
    Gtk::Box stack_;
    std::unique_ptr<CardGround> ground_;
    std::unique_ptr<MessageHeader> header_;
    std::unique_ptr<DottedDivider> divider_;
    std::unique_ptr<Gtk::Widget> body_;
    std::unique_ptr<ReceiptRequestLine> receipt_;
    std::unique_ptr<AttachmentRow> attachments_;
};

// One item of the column: the earlier line, a folded card or an open card; the user's own
// messages start 32 points further in.
class ThreadItemView : public SingleChildWidget {
public:
    ThreadItemView(const ThreadItem& item, ThreadPaneModel& pane, const ThreadWording& wording,
                   Observable<std::optional<LinkTarget>>& hoveredLink, const std::shared_ptr<ThreadRendering>& rendering);
    ~ThreadItemView() override;

    [[nodiscard]] EarlierLine* earlier() const noexcept { return earlier_.get(); }
    [[nodiscard]] FoldedMessage* folded() const noexcept { return folded_.get(); }
    [[nodiscard]] OpenMessage* open() const noexcept { return open_.get(); }

private:
    std::unique_ptr<EarlierLine> earlier_;
    std::unique_ptr<FoldedMessage> folded_;
    std::unique_ptr<OpenMessage> open_;
};

// What the column shows per item: the message cards.
[[nodiscard]] ThreadCardMaker messageCards(std::shared_ptr<ThreadRendering> rendering);

}  // namespace velmo
