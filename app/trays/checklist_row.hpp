#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>

#include "app/gtk/single_child_widget.hpp"
#include "core/rules/space_template_proposal.hpp"

namespace velmo {

class NumberFormatter;
class StyledButton;
class SymbolView;

// One option of a template's checklist: the tick (seen only when ticked, but always keeping its
// room), the title (medium while ticked), the detail truncated in the middle, and at the trailing
// edge the option's volume of mail in the locale's digits (none under 1), on the highlight's rounded
// ground. A bare button that never takes the keyboard: a press runs `toggle`, the pointer entering
// runs `hover` (leaving runs nothing). Assistive technologies read a toggle named by the title and
// detail, ticked or not, selected while highlighted. Main thread only.
class ChecklistRow : public SingleChildWidget {
public:
    ChecklistRow(SpaceTemplateProposal::Option option, bool isTicked, bool isHighlighted, double radius,
                 std::function<void()> toggle, std::function<void()> hover, const NumberFormatter& numbers);
    ~ChecklistRow() override;
    ChecklistRow(const ChecklistRow&) = delete;
    ChecklistRow& operator=(const ChecklistRow&) = delete;

    void show(bool isTicked, bool isHighlighted);
    [[nodiscard]] const SpaceTemplateProposal::Option& option() const noexcept { return option_; }
    [[nodiscard]] bool isTicked() const noexcept { return isTicked_; }
    [[nodiscard]] bool isHighlighted() const noexcept { return isHighlighted_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    // The volume as shown; empty without one.
    [[nodiscard]] std::string volumeText() const;
    [[nodiscard]] SymbolView& tick() noexcept { return *tick_; }

private:
    class Ground;

    SpaceTemplateProposal::Option option_;
    bool isTicked_ = false;
    bool isHighlighted_ = false;
    bool styled_ = false;
    std::function<void()> toggle_;
    std::function<void()> hover_;
    std::unique_ptr<SymbolView> tick_;
    Gtk::Label title_;
    std::unique_ptr<Gtk::Label> detail_;
    Gtk::Box spacer_;
    std::unique_ptr<Gtk::Label> volume_;
    Gtk::Box line_{Gtk::Orientation::HORIZONTAL, 12};
    std::unique_ptr<Ground> ground_;
    std::unique_ptr<StyledButton> button_;
};

}  // namespace velmo
