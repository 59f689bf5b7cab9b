#pragma once
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>

#include "app/gtk/single_child_widget.hpp"
#include "platform/format/number_formatter.hpp"
#include "ui/inbox/inbox_tray_option.hpp"

namespace velmo {

class KeyHint;
class StyledButton;

// One row of the sender and account choosers: the title and, when both fit side by side, the
// detail; at the trailing edge "Current", the unread count and the Enter key cap, which is seen
// only on the highlighted row but always keeps its room, so the counts stay put as the highlight
// moves. The row is a bare button that never takes the keyboard (it stays in the tray's field):
// a click chooses with animations off, the pointer entering it highlights it. Assistive
// technologies read its parts joined with ", ". Main thread only.
class TrayOptionRow : public SingleChildWidget {
public:
    static constexpr double gap = 12;           // between the parts, and the padding at each side
    static constexpr double leastDetailWidth = 96;

    TrayOptionRow(InboxTrayOption option, bool isHighlighted, double radius, bool showsReturnHint,
                  std::function<void()> choose, std::function<void()> hover, const NumberFormatter& numbers);
    ~TrayOptionRow() override;
    TrayOptionRow(const TrayOptionRow&) = delete;
    TrayOptionRow& operator=(const TrayOptionRow&) = delete;

    void setHighlighted(bool isHighlighted);
    [[nodiscard]] bool isHighlighted() const noexcept { return isHighlighted_; }
    [[nodiscard]] const InboxTrayOption& option() const noexcept { return option_; }
    [[nodiscard]] const std::string& spokenLabel() const noexcept { return spoken_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }

    // What is laid out now, for tests: whether the detail stands beside the title, the count's
    // text (empty without one), whether "Current" shows, and the Enter cap (none without it).
    [[nodiscard]] bool showsDetail() const;
    [[nodiscard]] std::string countText() const;
    [[nodiscard]] bool showsCurrent() const;
    [[nodiscard]] KeyHint* returnHint() noexcept;

private:
    class Parts;

    InboxTrayOption option_;
    bool isHighlighted_;
    std::string spoken_;
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<StyledButton> button_;
};

}  // namespace velmo
