#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/gtk/single_child_widget.hpp"

namespace Gtk {
class Box;
class Label;
}

namespace velmo {

class StyledButton;

// The floating card that tells of a situation (a sync failure, an account that needs signing in
// again, the offer to turn on notifications) with up to two actions at its trailing edge, the
// primary one last. Its texts are the caller's finished text, shown verbatim.
class NoticeCard : public SingleChildWidget {
public:
    struct Action {
        std::string title;
        std::function<void()> perform;
    };

    NoticeCard(std::string title, std::string detail, std::optional<Action> primary, std::optional<Action> secondary);
    ~NoticeCard() override;

    [[nodiscard]] Gtk::Box& textBlock() noexcept { return *textBlock_; }
    // Absent when the card has no actions, and so no row for them.
    [[nodiscard]] Gtk::Box* buttonRow() noexcept { return buttonRow_.get(); }
    [[nodiscard]] StyledButton* primaryButton() noexcept { return primaryButton_.get(); }
    [[nodiscard]] StyledButton* secondaryButton() noexcept { return secondaryButton_.get(); }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    std::optional<Action> primary_;
    std::optional<Action> secondary_;
    std::unique_ptr<Gtk::Box> column_;
    std::unique_ptr<Gtk::Box> textBlock_;
    std::unique_ptr<Gtk::Label> title_;
    std::unique_ptr<Gtk::Label> detail_;
    std::unique_ptr<Gtk::Box> buttonRow_;
    std::unique_ptr<Gtk::Widget> spacer_;
    std::unique_ptr<StyledButton> secondaryButton_;
    std::unique_ptr<StyledButton> primaryButton_;
};

}  // namespace velmo
