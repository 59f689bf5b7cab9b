#pragma once
#include <gtkmm/box.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "ui/design/icon.hpp"
#include "ui/observation/observable.hpp"

namespace velmo {

class InboxModel;
class KeyHint;
class SpaceSwatchRow;
class StyledButton;

// One icon of the grid: the outlined icon, 20 points in a 36-point square, bright on the rounded
// ground of the highlight, dimmer otherwise. A bare button that never takes the keyboard; its
// tooltip and its name for assistive technologies are the icon's name ("mail read").
class IconPickerCell : public SingleChildWidget {
public:
    static constexpr double side = 36;
    static constexpr double iconSize = 20;
    static constexpr double radius = 8;

    IconPickerCell(Icon icon, bool isHighlighted, std::function<void()> choose, std::function<void()> hover);
    ~IconPickerCell() override;
    IconPickerCell(const IconPickerCell&) = delete;
    IconPickerCell& operator=(const IconPickerCell&) = delete;

    void setHighlighted(bool isHighlighted);
    [[nodiscard]] Icon icon() const noexcept { return icon_; }
    [[nodiscard]] bool isHighlighted() const noexcept { return isHighlighted_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }

private:
    class Face;

    Icon icon_;
    bool isHighlighted_;
    std::unique_ptr<Face> face_;
    std::unique_ptr<StyledButton> button_;
};

// The body of every icon choice for a space: the icons whose names hold the typed text, six to a
// row with 4 between cells, the space's colour swatches under them and a footer saying what
// Enter does. With no icon matching, a line says so over the swatches. What is offered,
// highlighted and chosen is the inbox model's. Main thread only.
class IconPickerGrid : public Gtk::Box {
public:
    static constexpr int columns = 6;
    static constexpr double spacing = 4;

    explicit IconPickerGrid(std::shared_ptr<InboxModel> model);
    ~IconPickerGrid() override;
    IconPickerGrid(const IconPickerGrid&) = delete;
    IconPickerGrid& operator=(const IconPickerGrid&) = delete;

    [[nodiscard]] const std::vector<std::unique_ptr<IconPickerCell>>& cells() const noexcept { return cells_; }
    [[nodiscard]] Gtk::Grid& grid() noexcept { return grid_; }
    [[nodiscard]] Gtk::Label& emptyText() noexcept { return empty_; }
    [[nodiscard]] Gtk::Box& footer() noexcept { return footer_; }
    [[nodiscard]] Gtk::Label& footerText() noexcept { return footerText_; }
    [[nodiscard]] SpaceSwatchRow& swatches() noexcept { return *swatches_; }

private:
    void refresh();

    std::shared_ptr<InboxModel> model_;
    std::vector<Icon> shown_;
    Gtk::Label empty_;
    Gtk::Grid grid_;
    std::vector<std::unique_ptr<IconPickerCell>> cells_;
    std::unique_ptr<SpaceSwatchRow> swatches_;
    Gtk::Box footer_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<KeyHint> returnCap_;
    Gtk::Label footerText_;
    Gtk::Box footerSpacer_;
    std::unique_ptr<KeyHint> escapeCap_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
