#include "app/palette/palette_row.hpp"

#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/label.h>
#include <gtkmm/root.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "app/design/focus_ring_drawing.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo {
namespace {

constexpr int kPaletteRowPadding = 12;
constexpr int kPaletteRowSpacing = 12;
constexpr int kPaletteRowLeastGap = 16;
constexpr int kPaletteRowLeastDetail = 96;

void stylePaletteRowText(Gtk::Label& label, double size, ColorToken color) {
    applyTextStyleSized(label, TextStyle::body, size);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
    label.set_single_line_mode(true);
    label.set_ellipsize(Pango::EllipsizeMode::END);
    label.set_xalign(0);
    // The row is read through its button.
    gtk_accessible_update_state(GTK_ACCESSIBLE(label.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

int paletteNaturalWidth(Gtk::Widget& widget) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    widget.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, ignored, ignored);
    return natural;
}

void placePaletteRowPart(Gtk::Widget& widget, int x, int width, int height) {
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    widget.measure(Gtk::Orientation::VERTICAL, width, minimum, natural, ignored, ignored);
    const int child = std::min(height, natural);
    widget.size_allocate(Gtk::Allocation(x, (height - child) / 2, std::max(0, width), child), -1);
}

}  // namespace

// The button's label: the texts, "Current" and the cap laid out by hand, so the detail is
// dropped before the title is cut, over the highlight's ground.
class PaletteRow::Face : public Gtk::Widget {
public:
    Face() : Glib::ObjectBase("VelmoPaletteRowFace") {
        stylePaletteRowText(title_, 13, ColorToken::textPrimary);
        stylePaletteRowText(detail_, 12, ColorToken::textSecondary);
        stylePaletteRowText(current_, 12, ColorToken::textTertiary);
        current_.set_text("Current");
        current_.set_ellipsize(Pango::EllipsizeMode::NONE);
        for (Gtk::Widget* part : {static_cast<Gtk::Widget*>(&title_), static_cast<Gtk::Widget*>(&detail_),
                                  static_cast<Gtk::Widget*>(&current_)}) {
            part->set_parent(*this);
        }
        set_size_request(-1, static_cast<int>(PaletteRow::groundHeight));
        set_hexpand(true);
    }
    ~Face() override {
        title_.unparent();
        detail_.unparent();
        current_.unparent();
        if (hint_) hint_->unparent();
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    void show(const PaletteCommand& command, bool highlighted) {
        title_.set_text(command.title);
        detail_.set_text(command.detail.value_or(""));
        hasDetail_ = command.detail.has_value();
        current_.set_visible(command.isCurrent);
        if (hint_ && (!command.key || hint_->key() != *command.key)) {
            hint_->unparent();
            hint_.reset();
        }
        if (command.key && !hint_) {
            hint_ = std::make_unique<KeyHint>(*command.key, KeyHint::Style::chip);
            hint_->set_parent(*this);
        }
        highlighted_ = highlighted;
        queue_resize();
        queue_draw();
    }
    void setHighlighted(bool highlighted) {
        highlighted_ = highlighted;
        queue_draw();
    }
    [[nodiscard]] bool showsDetail() const { return hasDetail_ && detail_.get_child_visible(); }
    [[nodiscard]] bool showsCurrent() const { return current_.get_visible(); }
    [[nodiscard]] bool showsKey() const { return hint_ != nullptr; }
    [[nodiscard]] bool showsRing() const { return highlighted_ && currentAppearance().increasedContrast; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::CONSTANT_SIZE; }
    void measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        minimumBaseline = naturalBaseline = -1;
        // The height is fixed; the row asks for the width of all its parts and takes what the
        // list gives, dropping the detail first.
        minimum = 0;
        if (orientation == Gtk::Orientation::VERTICAL) {
            natural = static_cast<int>(PaletteRow::groundHeight);
            return;
        }
        auto& self = const_cast<Face&>(*this);
        natural = 2 * kPaletteRowPadding + paletteNaturalWidth(self.title_) + kPaletteRowSpacing + kPaletteRowLeastGap;
        if (hasDetail_) natural += kPaletteRowSpacing + std::max(paletteNaturalWidth(self.detail_), kPaletteRowLeastDetail);
        if (current_.get_visible()) natural += kPaletteRowSpacing + paletteNaturalWidth(self.current_);
        if (hint_) natural += kPaletteRowSpacing + paletteNaturalWidth(*hint_);
    }
    void size_allocate_vfunc(int width, int height, int) override {
        int trailing = width - kPaletteRowPadding;
        if (hint_) {
            const int hintWidth = paletteNaturalWidth(*hint_);
            trailing -= hintWidth;
            placePaletteRowPart(*hint_, trailing, hintWidth, height);
            trailing -= kPaletteRowSpacing;
        }
        if (current_.get_visible()) {
            const int currentWidth = paletteNaturalWidth(current_);
            trailing -= currentWidth;
            placePaletteRowPart(current_, trailing, currentWidth, height);
            trailing -= kPaletteRowSpacing;
        }
        const int room = std::max(0, trailing - kPaletteRowLeastGap - kPaletteRowSpacing - kPaletteRowPadding);
        const int titleWidth = paletteNaturalWidth(title_);
        const bool detailFits = hasDetail_ && titleWidth + kPaletteRowSpacing + kPaletteRowLeastDetail <= room;
        detail_.set_child_visible(detailFits);
        if (detailFits) {
            placePaletteRowPart(title_, kPaletteRowPadding, titleWidth, height);
            const int detailRoom = room - titleWidth - kPaletteRowSpacing;
            placePaletteRowPart(detail_, kPaletteRowPadding + titleWidth + kPaletteRowSpacing, std::min(detailRoom, std::max(paletteNaturalWidth(detail_), kPaletteRowLeastDetail)),
                  height);
        } else {
            placePaletteRowPart(title_, kPaletteRowPadding, std::min(titleWidth, room), height);
        }
    }
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        const auto width = static_cast<float>(get_width());
        const auto height = static_cast<float>(get_height());
        if (highlighted_) {
            const graphene_rect_t bounds{{0, 0}, {width, height}};
            GskRoundedRect shape;
            gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(PaletteRow::radius));
            gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
            gtk_snapshot_append_color(snapshot->gobj(), tokenColor(ColorToken::surfaceSelected).gobj(), &bounds);
            gtk_snapshot_pop(snapshot->gobj());
        }
        for (Gtk::Widget* part : {static_cast<Gtk::Widget*>(&title_), static_cast<Gtk::Widget*>(&detail_),
                                  static_cast<Gtk::Widget*>(&current_), static_cast<Gtk::Widget*>(hint_.get())}) {
            if (part) snapshot_child(*part, snapshot);
        }
        // In standard contrast the fill alone marks the highlight.
        if (showsRing()) {
            focusRing(snapshot, width, height, FocusRing{.radius = PaletteRow::radius, .isVisible = true, .isInside = true});
        }
    }

private:
    Gtk::Label title_;
    Gtk::Label detail_;
    Gtk::Label current_;
    std::unique_ptr<KeyHint> hint_;
    bool hasDetail_ = false;
    bool highlighted_ = false;
};

PaletteRow::PaletteRow(std::function<void()> choose, std::function<void(Point)> pointer)
    : Glib::ObjectBase("VelmoPaletteRow"),
      face_(std::make_unique<Face>()),
      choose_(std::move(choose)),
      pointer_(std::move(pointer)) {
    button_ = std::make_unique<StyledButton>(BareButtonStyle{std::nullopt, PressSize::large, 544}, *face_);
    button_->button().set_focusable(false);
    button_->button().set_focus_on_click(false);
    button_->set_valign(Gtk::Align::CENTER);
    button_->set_hexpand(true);
    button_->signalClicked().connect([this] {
        if (choose_) choose_();
    });
    // Window coordinates: rows that the keyboard scrolls under a resting pointer report the
    // same place, which the palette then tells from movement.
    auto motion = Gtk::EventControllerMotion::create();
    const auto report = [this](double x, double y) {
        if (!pointer_) return;
        auto* root = dynamic_cast<Gtk::Widget*>(get_root());
        double windowX = x;
        double windowY = y;
        if (root) translate_coordinates(*root, x, y, windowX, windowY);
        pointer_({windowX, windowY});
    };
    motion->signal_enter().connect(report);
    motion->signal_motion().connect(report);
    add_controller(motion);
    set_size_request(-1, static_cast<int>(height));
    set_hexpand(true);
    setChild(button_.get());
}

PaletteRow::~PaletteRow() { setChild(nullptr); }

void PaletteRow::show(const PaletteCommand& command, bool isHighlighted) {
    auto content = std::make_tuple(command.id, command.title, command.detail, command.key, command.isCurrent);
    if (shown_ == content) {
        setHighlighted(isHighlighted);
        return;
    }
    shown_ = std::move(content);
    isHighlighted_ = isHighlighted;
    face_->show(command, isHighlighted);
    const std::string spoken = command.accessibilityLabel();
    GtkAccessible* accessible = GTK_ACCESSIBLE(button_->button().gobj());
    gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, spoken.c_str(), -1);
    gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED, isHighlighted ? TRUE : FALSE, -1);
    // Each change of a tooltip has GTK ask the display where the pointer is (two round trips to
    // the X server), which a keystroke rebinding every row paid dozens of times: it is changed
    // only when it differs, and most rows never have one.
    const bool isLong = g_utf8_strlen(command.title.c_str(), -1) >= static_cast<glong>(longTitle);
    if (isLong && (!get_has_tooltip() || get_tooltip_text().raw() != command.title)) {
        set_tooltip_text(command.title);
    } else if (!isLong && get_has_tooltip()) {
        gtk_widget_set_tooltip_text(GTK_WIDGET(gobj()), nullptr);
    }
}

void PaletteRow::setHighlighted(bool isHighlighted) {
    if (isHighlighted == isHighlighted_) return;
    isHighlighted_ = isHighlighted;
    face_->setHighlighted(isHighlighted);
    gtk_accessible_update_state(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_STATE_SELECTED,
                                isHighlighted ? TRUE : FALSE, -1);
}

bool PaletteRow::showsDetail() const { return face_->showsDetail(); }
bool PaletteRow::showsCurrent() const { return face_->showsCurrent(); }
bool PaletteRow::showsKey() const { return face_->showsKey(); }
bool PaletteRow::showsRing() const { return face_->showsRing(); }

}  // namespace velmo
