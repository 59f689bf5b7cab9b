#pragma once
// The Appearance section: the window theme (light, dark, or following this computer) and the
// application's icon, which shows as the windows' icon. It keeps nothing of its own: each choice
// shows the model's setting and stores a new one through it. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gtk/single_child_widget.hpp"
#include "ui/design/control_state.hpp"
#include "ui/observation/observable.hpp"
#include "ui/settings/app_icon_setting.hpp"
#include "ui/settings/appearance_setting.hpp"

namespace velmo {

class ControlStateReader;
class FocusStop;
class GroupLabel;
class SettingsModel;
class StyledButton;

// The ground of a choice: the raised card surface when chosen, else the control's fill for its
// state over a one-pixel separator outline; radius 12.
class ChoiceGround : public SingleChildWidget {
public:
    explicit ChoiceGround(bool isChosen);
    ~ChoiceGround() override;

    void setChosen(bool isChosen);
    [[nodiscard]] bool isChosen() const noexcept { return isChosen_; }
    // The fill drawn while not chosen.
    [[nodiscard]] ControlState::Fill fill() const noexcept { return fill_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    bool isChosen_;
    ControlState::Fill fill_ = ControlState::Fill::none;
    std::unique_ptr<ControlStateReader> reader_;
};

// A 16-point ring, primary with a filled dot when chosen, tertiary and empty otherwise. Unheard:
// the choice says whether it is chosen.
class ChoiceMark : public Gtk::Widget {
public:
    explicit ChoiceMark(bool isChosen);
    ~ChoiceMark() override;

    void setChosen(bool isChosen);
    [[nodiscard]] bool isChosen() const noexcept { return isChosen_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    bool isChosen_;
};

// One theme choice: its mark, title and optional detail on a choice ground, one keyboard stop.
class ChoiceRow : public Gtk::Box {
public:
    ChoiceRow(std::string title, std::optional<std::string> detail, bool isChosen, std::function<void()> action);
    ~ChoiceRow() override;

    void setChosen(bool isChosen);
    [[nodiscard]] bool isChosen() const noexcept { return isChosen_; }
    // The title, then ", " and the detail when there is one.
    [[nodiscard]] std::string accessibilityLabel() const;
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    // The keyboard stop, which assistive technologies meet as the choice.
    [[nodiscard]] FocusStop& stop() noexcept { return *stop_; }
    [[nodiscard]] Gtk::Label& titleLabel() noexcept { return title_; }
    [[nodiscard]] Gtk::Label* detailLabel() noexcept { return detail_.get(); }
    [[nodiscard]] ChoiceMark& mark() noexcept { return mark_; }

private:
    void showChosen();

    std::string titleText_;
    std::optional<std::string> detailText_;
    bool isChosen_;
    std::function<void()> action_;
    Gtk::Box content_{Gtk::Orientation::HORIZONTAL, 12};
    ChoiceMark mark_;
    Gtk::Box texts_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Label title_;
    std::unique_ptr<Gtk::Label> detail_;
    Gtk::Box spacer_;
    std::unique_ptr<ChoiceGround> ground_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<FocusStop> stop_;
};

// One icon choice: its 56-point preview over its title, the mark at the top-leading corner.
class IconChoice : public Gtk::Box {
public:
    IconChoice(AppIconSetting icon, bool isChosen, std::function<void()> action);
    ~IconChoice() override;

    void setChosen(bool isChosen);
    [[nodiscard]] AppIconSetting icon() const noexcept { return icon_; }
    [[nodiscard]] bool isChosen() const noexcept { return isChosen_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] Gtk::Image& preview() noexcept { return preview_; }
    [[nodiscard]] ChoiceMark& mark() noexcept { return mark_; }
    // The keyboard stop, which assistive technologies meet as the choice.
    [[nodiscard]] FocusStop& stop() noexcept { return *stop_; }
    // Shows the preview the choice means now (a daily one changes at midnight), given the stored
    // choice.
    void refreshPreview(AppIconSetting stored);

private:
    void showChosen();

    AppIconSetting icon_;
    bool isChosen_;
    std::function<void()> action_;
    Gtk::Box content_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Image preview_;
    Gtk::Label title_;
    ChoiceMark mark_;
    std::unique_ptr<Gtk::Widget> overlay_;
    std::unique_ptr<ChoiceGround> ground_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<FocusStop> stop_;
};

// The icon tiles in as many columns of at least 88 points as the width holds, never fewer than one.
class IconChoiceGrid : public Gtk::Widget {
public:
    static constexpr int kMinimumTileWidth = 88;
    static constexpr int kSpacing = 8;

    IconChoiceGrid();
    ~IconChoiceGrid() override;
    void append(Gtk::Widget& tile);
    [[nodiscard]] int columns() const noexcept { return columns_; }
    [[nodiscard]] static int columns(int width) noexcept;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    [[nodiscard]] int rowHeight(int tileWidth) const;
    std::vector<Gtk::Widget*> tiles_;
    int columns_ = 1;
};

class AppearanceSection : public Gtk::Box {
public:
    static constexpr const char* kIconCaption =
        "Shows as the window icon while Velmo is open; some desktops, such as GNOME on Wayland, show only the "
        "installed icon. Automatic follows the setting of this computer. Daily shows a different one every day.";

    explicit AppearanceSection(std::shared_ptr<SettingsModel> settings);
    ~AppearanceSection() override;

    [[nodiscard]] Gtk::Box& themeGroup() noexcept { return *themeGroup_; }
    [[nodiscard]] std::vector<ChoiceRow*> themeRows() const;
    [[nodiscard]] Gtk::Box& iconGroup() noexcept { return *iconGroup_; }
    [[nodiscard]] IconChoiceGrid& iconGrid() noexcept { return grid_; }
    [[nodiscard]] std::vector<IconChoice*> iconChoices() const;
    [[nodiscard]] Gtk::Label& caption() noexcept { return caption_; }
    // Each tile shows its preview anew; done whenever the windows are given an icon.
    void refreshPreviews();

private:
    void refresh();

    std::shared_ptr<SettingsModel> settings_;
    Gtk::Box* themeGroup_;
    std::unique_ptr<GroupLabel> themeLabel_;
    std::vector<std::unique_ptr<ChoiceRow>> themeRows_;
    Gtk::Box* iconGroup_;
    std::unique_ptr<GroupLabel> iconLabel_;
    // Before the grid, which lets go of them first.
    std::vector<std::unique_ptr<IconChoice>> icons_;
    IconChoiceGrid grid_;
    Gtk::Label caption_;
    std::vector<Subscription> subscriptions_;
    sigc::connection applied_;
};

}  // namespace velmo
