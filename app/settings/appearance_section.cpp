/*
 * Draws the theme rows and icon tiles and ties them to the settings model. A click or key press
 * runs the choice's action, which stores a value in the model; the subscription to the model's
 * device value then calls `refresh`, which pushes the stored setting back into the rows and tiles,
 * so the marks follow what was stored and not what was pressed. Rows and tiles share
 * `standChoiceButton` for their nesting of ground, button and focus stop, and undo parts of it in
 * their destructors. Previews take a path of their own: they are renewed when the windows are
 * given an icon.
 */
#include "app/settings/appearance_section.hpp"

#include <gtk/gtk.h>
#include <gtkmm/overlay.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "app/design/control_state_reader.hpp"
#include "app/design/focus_stop.hpp"
#include "app/design/raised_surface.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/settings/app_icon_images.hpp"
#include "app/settings/settings_blocks.hpp"
#include "ui/design/elevation.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

// Shared by the ground's corners and the focus stop, so that both follow one outline.
constexpr float kChoiceRadius = 12;
constexpr float kMarkSide = 16;
constexpr int kPreviewSide = 56;

// `refresh` pairs the rows with this array by index, so the rows have to be made from it in this
// order.
constexpr AppearanceSetting kThemes[] = {AppearanceSetting::light, AppearanceSetting::dark, AppearanceSetting::system};
// The order the grid fills, row by row. Each tile keeps its own setting, so `refresh` does not
// depend on this order.
constexpr AppIconSetting kIcons[] = {
    AppIconSetting::light,         AppIconSetting::dark,       AppIconSetting::system, AppIconSetting::stampBrown,
    AppIconSetting::stampBurgundy, AppIconSetting::stampWhite, AppIconSetting::stampBlack, AppIconSetting::daily,
};

// The widget still draws, but it and what it holds leave the accessibility tree; otherwise a
// screen reader would meet the words once on the stop and again on the part.
void unheardChoicePart(Gtk::Widget& widget) {
    // The -1 ends the variable argument list; without it GTK would read on past the last value.
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

// Only the text style follows the choice; the color class is added once, in the constructors, and
// stays.
void styleTitle(Gtk::Label& label, bool isChosen) {
    applyTextStyle(label, isChosen ? TextStyle::rowSender : TextStyle::rowSubject);
}

// The theme row or icon tile as assistive technologies meet it: named, and selected when chosen.
// The stop is the choice a screen reader meets, one radio button of its group, checked while chosen.
void describeChoice(FocusStop& stop, const std::string& label, bool isChosen) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(stop.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
    stop.setChecked(isChosen);
}

// A vertical box that assistive technologies meet as one group under `label`.
Gtk::Box* makeGroup(const char* label) {
    // The role is given at construction because GTK fixes a widget's role early and does not let
    // it change later.
    auto* box = GTK_WIDGET(g_object_new(GTK_TYPE_BOX, "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, "orientation",
                                        GTK_ORIENTATION_VERTICAL, "spacing", 8, nullptr));
    gtk_accessible_update_property(GTK_ACCESSIBLE(box), GTK_ACCESSIBLE_PROPERTY_LABEL, label, -1);
    // Managed, so the section that appends the group owns it and can keep a plain pointer to it.
    return Gtk::manage(Glib::wrap(GTK_BOX(box)));
}

}  // namespace

namespace {

// A choice is its content on a choice ground, the label of a bare button, in one keyboard stop;
// a click and Space or Return run `act`.
void standChoiceButton(Gtk::Box& owner, Gtk::Widget& content, bool isChosen, std::optional<PressSize> press,
                       const std::function<void()>& act, std::unique_ptr<ChoiceGround>& ground,
                       std::unique_ptr<StyledButton>& button, std::unique_ptr<FocusStop>& stop) {
    // Built from the inside out: content in the ground, ground in the button, button in the stop,
    // stop in `owner`. The three pieces go back through the references, so the row or tile owns
    // them and can take them apart when it is destroyed.
    ground = std::make_unique<ChoiceGround>(isChosen);
    ground->setChild(&content);
    ground->set_hexpand(true);
    button = std::make_unique<StyledButton>(BareButtonStyle{.radius = std::nullopt, .press = press, .width = 0},
                                            *ground);
    button->set_hexpand(true);
    button->signalClicked().connect(act);
    stop = std::make_unique<FocusStop>(kChoiceRadius, true, act);
    stop->setAccessibleRole(GTK_ACCESSIBLE_ROLE_RADIO);
    stop->setChild(button.get());
    stop->set_hexpand(true);
    owner.append(*stop);
    owner.set_hexpand(true);
}

}  // namespace

// The name given to `Glib::ObjectBase` registers a GType of its own, which gtkmm needs to call the
// overridden `snapshot_vfunc`.
ChoiceGround::ChoiceGround(bool isChosen) : Glib::ObjectBase("VelmoChoiceGround"), isChosen_(isChosen) {
    reader_ = std::make_unique<ControlStateReader>(*this, [this](const ControlState& state, const auto&) {
        // The order of the tests ranks the states: disabled beats pressed, and pressed beats
        // hovered. A pressed choice under the pointer is thus strong, and a disabled one under the
        // pointer has no fill.
        const ControlState::Fill fill = !state.isEnabled ? ControlState::Fill::none
                                        : state.isPressed ? ControlState::Fill::strong
                                        : state.isHovered ? ControlState::Fill::quiet
                                                          : ControlState::Fill::none;
        if (fill == fill_) return;
        fill_ = fill;
        queue_draw();
    });
}

// The reader's callback writes `fill_` and queues a redraw, so it goes first, while the rest of
// the ground still stands.
ChoiceGround::~ChoiceGround() { reader_.reset(); }

void ChoiceGround::setChosen(bool isChosen) {
    if (isChosen == isChosen_) return;
    isChosen_ = isChosen;
    queue_draw();
}

void ChoiceGround::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const auto drawChild = [&] {
        if (child() != nullptr) snapshot_child(*child(), snapshot);
    };
    // A chosen ground ignores `fill_`, so hovering or pressing it changes nothing in sight. The
    // reader keeps the value current all the same, and the first drawing after the choice moves
    // away uses it.
    if (isChosen_) {
        raisedSurface(*this, snapshot, Elevation::card, kChoiceRadius, drawChild);
        return;
    }
    const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, kChoiceRadius);
    GtkSnapshot* raw = snapshot->gobj();
    // Without a color for the state the ground stays bare. `append_color` paints a plain
    // rectangle, so the rounded clip cuts its corners; the push needs its pop before the border
    // and child are drawn, or they would be clipped too.
    if (const auto color = ControlState::fillColor(fill_)) {
        gtk_snapshot_push_rounded_clip(raw, &shape);
        gtk_snapshot_append_color(raw, tokenColor(*color).gobj(), &bounds);
        gtk_snapshot_pop(raw);
    }
    // One device pixel, inside the edge.
    const float hairline = 1.0F / static_cast<float>(std::max(1, get_scale_factor()));
    // At scale factor 2 the width is 0.5, which covers one device pixel; at 1 it is 1.
    const float widths[4] = {hairline, hairline, hairline, hairline};
    const Gdk::RGBA separator = tokenColor(ColorToken::separator);
    const GdkRGBA colors[4] = {*separator.gobj(), *separator.gobj(), *separator.gobj(), *separator.gobj()};
    gtk_snapshot_append_border(raw, &shape, widths, colors);
    drawChild();
}

ChoiceMark::ChoiceMark(bool isChosen) : Glib::ObjectBase("VelmoChoiceMark"), isChosen_(isChosen) {
    unheardChoicePart(*this);
    // In an icon tile the mark lies over the content; this lets a click on it through to what is
    // below.
    set_can_target(false);
}

ChoiceMark::~ChoiceMark() = default;

void ChoiceMark::setChosen(bool isChosen) {
    if (isChosen == isChosen_) return;
    isChosen_ = isChosen;
    queue_draw();
}

Gtk::SizeRequestMode ChoiceMark::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

// The same answer for both orientations and any `forSize`, as the constant-size request mode
// promises. A baseline of -1 tells GTK there is none.
void ChoiceMark::measure_vfunc(Gtk::Orientation, int, int& minimum, int& natural, int& minimumBaseline,
                               int& naturalBaseline) const {
    minimum = natural = static_cast<int>(kMarkSide);
    minimumBaseline = naturalBaseline = -1;
}

void ChoiceMark::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    // Centered in whatever space is given: in a width of 20 the ring starts at (20 - 16) / 2 = 2.
    const graphene_rect_t bounds{{(static_cast<float>(get_width()) - kMarkSide) / 2,
                                  (static_cast<float>(get_height()) - kMarkSide) / 2},
                                 {kMarkSide, kMarkSide}};
    GskRoundedRect ring;
    gsk_rounded_rect_init_from_rect(&ring, &bounds, kMarkSide / 2);
    const Gdk::RGBA color = tokenColor(isChosen_ ? ColorToken::textPrimary : ColorToken::textTertiary);
    const float widths[4] = {1.5F, 1.5F, 1.5F, 1.5F};
    const GdkRGBA colors[4] = {*color.gobj(), *color.gobj(), *color.gobj(), *color.gobj()};
    GtkSnapshot* raw = snapshot->gobj();
    gtk_snapshot_append_border(raw, &ring, widths, colors);
    if (!isChosen_) return;
    graphene_rect_t dotBounds;
    graphene_rect_inset_r(&bounds, 4, 4, &dotBounds);
    GskRoundedRect dot;
    gsk_rounded_rect_init_from_rect(&dot, &dotBounds, (kMarkSide - 8) / 2);
    gtk_snapshot_push_rounded_clip(raw, &dot);
    gtk_snapshot_append_color(raw, color.gobj(), &dotBounds);
    gtk_snapshot_pop(raw);
}

// `title_` is built from `titleText_` because `title` has been moved from by then; this relies on
// `titleText_` being declared first.
ChoiceRow::ChoiceRow(std::string title, std::optional<std::string> detail, bool isChosen, std::function<void()> action)
    : titleText_(std::move(title)),
      detailText_(std::move(detail)),
      isChosen_(isChosen),
      action_(std::move(action)),
      mark_(isChosen),
      title_(titleText_) {
    const auto act = [this] {
        // The copy on the stack keeps the callable alive for the whole call, even if the call
        // leads to this row being destroyed.
        const auto action = action_;
        if (action) withoutAnimation(action);
    };
    title_.set_xalign(0);
    title_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    texts_.append(title_);
    if (detailText_) {
        detail_ = std::make_unique<Gtk::Label>(*detailText_);
        detail_->set_xalign(0);
        detail_->set_wrap(true);
        applyTextStyle(*detail_, TextStyle::metadata);
        detail_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
        texts_.append(*detail_);
    }
    // The button speaks for its texts.
    unheardChoicePart(texts_);
    texts_.set_valign(Gtk::Align::CENTER);
    mark_.set_valign(Gtk::Align::CENTER);
    // Takes the width left over, so the mark and texts keep to the start.
    spacer_.set_hexpand(true);
    content_.append(mark_);
    content_.append(texts_);
    content_.append(spacer_);
    content_.set_margin_start(16);
    content_.set_margin_end(16);
    content_.set_margin_top(8);
    content_.set_margin_bottom(8);
    // With the margins of 8 above and below, a content height of at least 28 makes the row at
    // least 44 high.
    content_.set_size_request(-1, 44 - 16);
    standChoiceButton(*this, content_, isChosen_, std::nullopt, act, ground_, button_, stop_);
    // Comes last because it uses `ground_` and `stop_`, which `standChoiceButton` has only just
    // made.
    showChosen();
}

// The stop holds the button and the ground holds `content_`, all of them owned by this row. Both
// links are cut first, so that no holder is destroyed with a child that the row destroys itself.
ChoiceRow::~ChoiceRow() {
    stop_->setChild(nullptr);
    ground_->setChild(nullptr);
}

std::string ChoiceRow::accessibilityLabel() const {
    return detailText_ ? titleText_ + ", " + *detailText_ : titleText_;
}

void ChoiceRow::setChosen(bool isChosen) {
    if (isChosen == isChosen_) return;
    isChosen_ = isChosen;
    showChosen();
}

// The one place that carries `isChosen_` to the parts. Mark, ground, title style and accessible
// state have to change together, or the row would look chosen and be announced otherwise.
void ChoiceRow::showChosen() {
    mark_.setChosen(isChosen_);
    ground_->setChosen(isChosen_);
    styleTitle(title_, isChosen_);
    describeChoice(*stop_, accessibilityLabel(), isChosen_);
}

// The preview has no image yet when this returns; it stays empty until `refreshPreview` is called,
// which the section does at the end of its own constructor.
IconChoice::IconChoice(AppIconSetting icon, bool isChosen, std::function<void()> action)
    : icon_(icon), isChosen_(isChosen), action_(std::move(action)), title_(std::string(title(icon))), mark_(isChosen) {
    const auto act = [this] {
        const auto action = action_;
        if (action) withoutAnimation(action);
    };
    preview_.set_pixel_size(kPreviewSide);
    preview_.set_size_request(kPreviewSide, kPreviewSide);
    unheardChoicePart(preview_);
    unheardChoicePart(title_);
    title_.set_single_line_mode(true);
    // An ellipsized label can shrink below its text, so a long title does not force a tile wider
    // than its column.
    title_.set_ellipsize(Pango::EllipsizeMode::END);
    title_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    content_.append(preview_);
    content_.append(title_);
    content_.set_halign(Gtk::Align::FILL);
    content_.set_hexpand(true);
    content_.set_margin_start(8);
    content_.set_margin_end(8);
    content_.set_margin_top(12);
    content_.set_margin_bottom(12);
    auto overlay = std::make_unique<Gtk::Overlay>();
    overlay->set_child(content_);
    mark_.set_halign(Gtk::Align::START);
    mark_.set_valign(Gtk::Align::START);
    mark_.set_margin_start(8);
    mark_.set_margin_top(8);
    // GTK leaves overlay children out of the measuring by default, so the mark covers the corner
    // without moving the preview or title.
    overlay->add_overlay(mark_);
    // Only lays the parts out: the stop names the choice.
    unheardChoicePart(*overlay);
    overlay_ = std::move(overlay);
    standChoiceButton(*this, *overlay_, isChosen_, PressSize::large, act, ground_, button_, stop_);
    showChosen();
}

// Here the ground's child is `overlay_`. That is declared after `content_` and `mark_`, so it is
// destroyed before the two widgets it shows.
IconChoice::~IconChoice() {
    stop_->setChild(nullptr);
    ground_->setChild(nullptr);
}

void IconChoice::refreshPreview(AppIconSetting stored) {
    preview_.set_from_icon_name(appIconPreviewName(icon_, stored));
}

void IconChoice::setChosen(bool isChosen) {
    if (isChosen == isChosen_) return;
    isChosen_ = isChosen;
    showChosen();
}

void IconChoice::showChosen() {
    mark_.setChosen(isChosen_);
    ground_->setChosen(isChosen_);
    styleTitle(title_, isChosen_);
    describeChoice(*stop_, std::string(accessibilityLabel(icon_)), isChosen_);
}

IconChoiceGrid::IconChoiceGrid() : Glib::ObjectBase("VelmoIconChoiceGrid") {}

IconChoiceGrid::~IconChoiceGrid() {
    // The grid parents the tiles but does not own them, and GTK expects a widget to have no
    // children left when it is finalized. The tiles must therefore still be alive here.
    for (Gtk::Widget* tile : tiles_) tile->unparent();
}

void IconChoiceGrid::append(Gtk::Widget& tile) {
    tile.set_parent(*this);
    tiles_.push_back(&tile);
    queue_resize();
}

// n columns need n * 88 + (n - 1) * 8, hence the spacing added to both sides of the division. A
// width of 376 gives 384 / 96 = 4 columns, 375 gives 3, and 60 gives 0, raised to 1.
int IconChoiceGrid::columns(int width) noexcept {
    return std::max(1, (width + kSpacing) / (kMinimumTileWidth + kSpacing));
}

Gtk::SizeRequestMode IconChoiceGrid::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::HEIGHT_FOR_WIDTH; }

// The natural height of the tallest tile at this width, used for all rows alike; 0 without tiles.
int IconChoiceGrid::rowHeight(int tileWidth) const {
    int tallest = 0;
    for (Gtk::Widget* tile : tiles_) {
        int minimum = 0;
        int natural = 0;
        int ignored = 0;
        tile->measure(Gtk::Orientation::VERTICAL, tileWidth, minimum, natural, ignored, ignored);
        tallest = std::max(tallest, natural);
    }
    return tallest;
}

void IconChoiceGrid::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                   int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    const int count = static_cast<int>(tiles_.size());
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // One tile wide at least; as wide as all of them side by side at best.
        minimum = count > 0 ? kMinimumTileWidth : 0;
        // Eight tiles ask for 8 * 88 + 7 * 8 = 760.
        natural = count > 0 ? count * kMinimumTileWidth + (count - 1) * kSpacing : 0;
        return;
    }
    // GTK passes -1 when no width is known; the narrowest width, which gives one column, stands
    // in. With eight tiles and a width of 400 there are 4 columns, (8 + 3) / 4 = 2 rows and tiles
    // (400 - 24) / 4 = 94 wide.
    const int width = forSize < 0 ? kMinimumTileWidth : forSize;
    const int columns = IconChoiceGrid::columns(width);
    const int rows = (count + columns - 1) / columns;
    const int tileWidth = (width - (columns - 1) * kSpacing) / columns;
    minimum = natural = rows > 0 ? rows * rowHeight(tileWidth) + (rows - 1) * kSpacing : 0;
}

// Repeats the arithmetic of `measure_vfunc`; if the two differed, the rows would not fit the
// height asked for. Tile 5 of a 400-wide grid lands in column 1, row 1, at x = 94 + 8 = 102.
// Pixels lost to the integer division stay free at the end of each row.
void IconChoiceGrid::size_allocate_vfunc(int width, int, int) {
    columns_ = columns(width);
    const int tileWidth = (width - (columns_ - 1) * kSpacing) / columns_;
    const int height = rowHeight(tileWidth);
    for (std::size_t index = 0; index < tiles_.size(); ++index) {
        const int column = static_cast<int>(index) % columns_;
        const int row = static_cast<int>(index) / columns_;
        tiles_[index]->size_allocate(
            Gtk::Allocation(column * (tileWidth + kSpacing), row * (height + kSpacing), tileWidth, height), -1);
    }
}

AppearanceSection::AppearanceSection(std::shared_ptr<SettingsModel> settings)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16),
      settings_(std::move(settings)),
      themeGroup_(makeGroup("Theme")),
      iconGroup_(makeGroup("App icon")) {
    themeLabel_ = std::make_unique<GroupLabel>("Theme");
    themeGroup_->append(*themeLabel_);
    for (const AppearanceSetting theme : kThemes) {
        std::optional<std::string> detail;
        if (const auto text = detailText(theme)) detail = std::string(*text);
        themeRows_.push_back(std::make_unique<ChoiceRow>(std::string(title(theme)), std::move(detail),
                                                         settings_->appearance() == theme,
                                                         [this, theme] { settings_->setAppearance(theme); }));
        themeGroup_->append(*themeRows_.back());
    }
    append(*themeGroup_);

    iconLabel_ = std::make_unique<GroupLabel>("App icon");
    iconGroup_->append(*iconLabel_);
    for (const AppIconSetting icon : kIcons) {
        icons_.push_back(std::make_unique<IconChoice>(icon, settings_->appIcon() == icon,
                                                      [this, icon] { settings_->setAppIcon(icon); }));
        grid_.append(*icons_.back());
    }
    grid_.set_hexpand(true);
    iconGroup_->append(grid_);
    caption_.set_text(kIconCaption);
    caption_.set_xalign(0);
    caption_.set_wrap(true);
    caption_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    applyTextStyle(caption_, TextStyle::metadata);
    caption_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    caption_.set_margin_start(16);
    caption_.set_margin_end(16);
    iconGroup_->append(caption_);
    append(*iconGroup_);
    // Each group is one Tab stop, its choice, and the arrows move the choice, as in GTK's radios.
    std::vector<FocusStop*> themes;
    for (const auto& row : themeRows_) themes.push_back(&row->stop());
    FocusStop::joinChoices(themes);
    std::vector<FocusStop*> icons;
    for (const auto& tile : icons_) icons.push_back(&tile->stop());
    FocusStop::joinChoices(icons);

    subscriptions_.push_back(settings_->device().subscribe([this] { refresh(); }));
    // Subscribed once the tiles exist, since the callback walks them.
    applied_ = appIconApplied().connect([this] { refreshPreviews(); });
    refreshPreviews();
}

// The signal comes from a free function and its slot holds a bare `this`, so it has to be cut
// before the section goes.
AppearanceSection::~AppearanceSection() { applied_.disconnect(); }

std::vector<ChoiceRow*> AppearanceSection::themeRows() const {
    std::vector<ChoiceRow*> rows;
    for (const auto& row : themeRows_) rows.push_back(row.get());
    return rows;
}

std::vector<IconChoice*> AppearanceSection::iconChoices() const {
    std::vector<IconChoice*> tiles;
    for (const auto& tile : icons_) tiles.push_back(tile.get());
    return tiles;
}

// `refresh` does not call this: a newly stored icon moves the marks, while the images wait until
// the windows have been given theirs.
void AppearanceSection::refreshPreviews() {
    for (const auto& tile : icons_) tile->refreshPreview(settings_->appIcon());
}

// Sets every row and tile, but `setChosen` returns early where nothing changed, so going from
// light to dark redraws two rows and leaves the third alone.
void AppearanceSection::refresh() {
    for (std::size_t index = 0; index < themeRows_.size(); ++index) {
        themeRows_[index]->setChosen(settings_->appearance() == kThemes[index]);
    }
    for (const auto& tile : icons_) tile->setChosen(settings_->appIcon() == tile->icon());
}

}  // namespace velmo
