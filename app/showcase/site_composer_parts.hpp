#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "ui/observation/observer_list.hpp"
#include "ui/showcase/site_parts.hpp"

namespace velmo {

class ComposerRow;
class FlowContainer;
class KeyHint;
class RecipientChip;
class SendButton;
class SiteFieldText;
class StyledButton;
class TrayPanel;
namespace detail {
class SiteCommands;
class SiteGround;
class SiteHairline;
}  // namespace detail

// The pictures of the composer's parts for the product site; none of their buttons does anything
// and no view of the application makes them. Main thread only.

// The rewrite tray: the instruction field's prompt, one row per alternative with the first
// highlighted and alone showing its opaque "Enter" cap, and the notes in force when there are.
class SiteRewriteTray : public SingleChildWidget {
public:
    static constexpr int width = 384;

    SiteRewriteTray(std::vector<SiteParts::Alternative> alternatives, std::optional<std::string> notes);
    ~SiteRewriteTray() override;

    struct Row {
        std::unique_ptr<Gtk::Box> line;
        std::unique_ptr<Gtk::Box> texts;
        std::unique_ptr<Gtk::Label> title;
        std::unique_ptr<Gtk::Label> text;
        std::unique_ptr<KeyHint> cap;
        std::unique_ptr<detail::SiteGround> ground;
        bool isHighlighted = false;
    };
    [[nodiscard]] const std::vector<Row>& rows() const noexcept { return rows_; }
    // The notes line; none without notes.
    [[nodiscard]] const Gtk::Box* notesLine() const noexcept { return notes_ ? &notesLine_ : nullptr; }
    [[nodiscard]] TrayPanel& panel() noexcept { return *panel_; }

private:
    std::optional<std::string> notes_;
    std::unique_ptr<SiteFieldText> field_;
    std::unique_ptr<detail::SiteGround> fieldGround_;
    std::vector<Row> rows_;
    Gtk::Box notesLine_{Gtk::Orientation::HORIZONTAL, 12};
    Gtk::Label notesTitle_;
    Gtk::Label notesText_;
    Gtk::Box notesSpacer_;
    std::unique_ptr<TrayPanel> panel_;
};

// The reply card: the To row with the draft's recipients (live from the model) and the Cc and Bcc
// buttons for the fields the session hides, a hairline, the body or its prompt, the quote line of
// a reply, and the action bar with the widest draft commands that fit and the send button in the
// model's send state. The session is the copy the card was made with.
class SiteReplyCard : public SingleChildWidget {
public:
    explicit SiteReplyCard(SiteParts::ReplyCard card);
    ~SiteReplyCard() override;

    [[nodiscard]] const ComposerSession& session() const noexcept { return card_.session; }
    [[nodiscard]] const std::vector<std::unique_ptr<StyledButton>>& fieldButtons() const noexcept {
        return fieldButtons_;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<RecipientChip>>& chips() const noexcept { return chips_; }
    [[nodiscard]] SiteFieldText& body() noexcept { return *body_; }
    // The quote line; none where the card shows none.
    [[nodiscard]] const Gtk::Label* quoteLine() const noexcept;
    // The position in `SiteParts::commandVariants` of the draft commands shown at the last layout.
    [[nodiscard]] std::size_t shownCommands() const noexcept;
    [[nodiscard]] SendButton& sendButton() noexcept { return *send_; }

private:
    void refresh();

    SiteParts::ReplyCard card_;
    Gtk::Box column_{Gtk::Orientation::VERTICAL, 0};
    Gtk::Box recipientsLine_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<FlowContainer> flow_;
    std::vector<std::unique_ptr<RecipientChip>> chips_;
    Gtk::Box buttonsBox_{Gtk::Orientation::HORIZONTAL, 0};
    std::vector<std::unique_ptr<StyledButton>> fieldButtons_;
    std::unique_ptr<ComposerRow> toRow_;
    std::unique_ptr<detail::SiteHairline> hairline_;
    std::unique_ptr<SiteFieldText> body_;
    Gtk::Label quote_;
    Gtk::Box bar_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<StyledButton> attach_;
    std::unique_ptr<detail::SiteCommands> commands_;
    Gtk::Box barSpacer_;
    std::unique_ptr<StyledButton> remind_;
    std::unique_ptr<StyledButton> later_;
    std::unique_ptr<SendButton> send_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
