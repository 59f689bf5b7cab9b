#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class InboxModel;
class StyledButton;

// One round swatch of a space's colour, 26 points across: the tint's dot (for `none` an outline
// crossed by a slash), and a ring around it while it is the chosen one. Its tooltip and its name
// for assistive technologies are the tint's name. Main thread only.
class SpaceSwatch : public SingleChildWidget {
public:
    static constexpr double side = 26;
    static constexpr double dot = 14;
    static constexpr double ring = 21;
    static constexpr double line = 1.5;

    SpaceSwatch(SpaceTint tint, bool isChosen, std::function<void()> choose);
    ~SpaceSwatch() override;
    SpaceSwatch(const SpaceSwatch&) = delete;
    SpaceSwatch& operator=(const SpaceSwatch&) = delete;

    void setChosen(bool isChosen);
    [[nodiscard]] SpaceTint tint() const noexcept { return tint_; }
    [[nodiscard]] bool isChosen() const noexcept { return isChosen_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }

private:
    class Dot;

    SpaceTint tint_;
    bool isChosen_;
    std::function<void()> choose_;
    std::unique_ptr<Dot> dot_;
    std::unique_ptr<StyledButton> button_;
};

// The nine swatches of a space's icon colour, in the tints' order, one group "Icon colour" for
// assistive technologies. The chosen one is the model's (the editor's tint, or the tint of the
// space whose icon tray is open); a press hands the tint to the model. Main thread only.
class SpaceSwatchRow : public Glib::ExtraClassInit, public Gtk::Box {
public:
    explicit SpaceSwatchRow(std::shared_ptr<InboxModel> model);
    ~SpaceSwatchRow() override;
    SpaceSwatchRow(const SpaceSwatchRow&) = delete;
    SpaceSwatchRow& operator=(const SpaceSwatchRow&) = delete;

    [[nodiscard]] const std::vector<std::unique_ptr<SpaceSwatch>>& swatches() const noexcept { return swatches_; }
    // The swatch showing the ring.
    [[nodiscard]] SpaceTint chosen() const;

private:
    void refresh();

    std::shared_ptr<InboxModel> model_;
    std::vector<std::unique_ptr<SpaceSwatch>> swatches_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
