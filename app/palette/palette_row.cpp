#include "app/palette/palette_row.hpp"

#include <gtk/gtk.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/root.h>
#include <gtkmm/snapshot.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "app/design/focus_ring_drawing.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/threadlist/row_drawing.hpp"
#include "platform/text/grapheme_clusters.hpp"
#include "ui/design/gtk_token_sheet.hpp"

namespace velmo {
namespace {

constexpr int kPaletteRowPadding = 12;
constexpr int kPaletteRowSpacing = 12;
constexpr int kPaletteRowLeastGap = 16;
constexpr int kPaletteRowLeastDetail = 96;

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
// dropped before the title is cut, over the highlight's ground. The texts are Pango layouts drawn
// by the face itself rather than labels: a keystroke rebinds every row of the list in place, and
// three label widgets a row each measured, allocated and restyled again cost a widening keystroke
// more than a frame.
class PaletteRow::Face : public Gtk::Widget {
public:
    Face() : Glib::ObjectBase("VelmoPaletteRowFace") {
        // The row's button says the title, detail, "current" and key itself: a screen reader
        // entering it would otherwise meet the face and hear the toolkit's class name.
        gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        title_ = makeText(13);
        detail_ = makeText(12);
        current_ = makeText(12);
        int unused = 0;
        setText(current_, "Current", unused);
        currentWidth_ = unused;
        set_size_request(-1, static_cast<int>(PaletteRow::groundHeight));
        set_hexpand(true);
    }
    ~Face() override {
        if (hint_) hint_->unparent();
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    void show(const PaletteCommand& command, bool highlighted) {
        setText(title_, command.title, titleWidth_);
        setText(detail_, command.detail.value_or(""), detailWidth_);
        hasDetail_ = command.detail.has_value();
        showsCurrent_ = command.isCurrent;
        // The cap stays made for the next command with a key, hidden in between, so rebinding
        // a row never makes a widget or has GTK style a new one.
        if (command.key) {
            showCap(*command.key);
        } else if (hint_) {
            hint_->set_visible(false);
        }
        highlighted_ = highlighted;
        // The height is fixed and the list gives the width: only the placing changes.
        queue_allocate();
        queue_draw();
    }
    void setHighlighted(bool highlighted) {
        highlighted_ = highlighted;
        queue_draw();
    }
    // Ahead of any command: the cap is made and shown, so that laying the row out styles it.
    void showAhead() { showCap(hint_ ? hint_->key() : std::string()); }
    [[nodiscard]] bool showsDetail() const { return hasDetail_ && detailFits_; }
    [[nodiscard]] bool showsCurrent() const { return showsCurrent_; }
    [[nodiscard]] bool showsKey() const { return hasCap(); }
    [[nodiscard]] const Gtk::Widget* keyCap() const { return hint_.get(); }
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
        natural = 2 * kPaletteRowPadding + titleWidth_ + kPaletteRowSpacing + kPaletteRowLeastGap;
        if (hasDetail_) natural += kPaletteRowSpacing + std::max(detailWidth_, kPaletteRowLeastDetail);
        if (showsCurrent_) natural += kPaletteRowSpacing + currentWidth_;
        if (hasCap()) natural += kPaletteRowSpacing + paletteNaturalWidth(*hint_);
    }
    void size_allocate_vfunc(int width, int height, int) override {
        int trailing = width - kPaletteRowPadding;
        if (hasCap()) {
            const int hintWidth = paletteNaturalWidth(*hint_);
            trailing -= hintWidth;
            placePaletteRowPart(*hint_, trailing, hintWidth, height);
            trailing -= kPaletteRowSpacing;
        }
        currentX_ = 0;
        if (showsCurrent_) {
            trailing -= currentWidth_;
            currentX_ = trailing;
            trailing -= kPaletteRowSpacing;
        }
        const int room = std::max(0, trailing - kPaletteRowLeastGap - kPaletteRowSpacing - kPaletteRowPadding);
        detailFits_ = hasDetail_ && titleWidth_ + kPaletteRowSpacing + kPaletteRowLeastDetail <= room;
        // A layout is given a width only when it must be cut, so an unchanged one keeps its shaping.
        fitText(title_, detailFits_ ? titleWidth_ : std::min(titleWidth_, room), titleWidth_);
        if (detailFits_) {
            const int detailRoom = room - titleWidth_ - kPaletteRowSpacing;
            fitText(detail_, std::min(detailRoom, std::max(detailWidth_, kPaletteRowLeastDetail)), detailWidth_);
            detailX_ = kPaletteRowPadding + titleWidth_ + kPaletteRowSpacing;
        }
    }
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        const auto width = static_cast<float>(get_width());
        const auto height = static_cast<float>(get_height());
        GtkSnapshot* raw = snapshot->gobj();
        if (highlighted_) {
            const graphene_rect_t bounds{{0, 0}, {width, height}};
            GskRoundedRect shape;
            gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(PaletteRow::radius));
            gtk_snapshot_push_rounded_clip(raw, &shape);
            gtk_snapshot_append_color(raw, tokenColor(ColorToken::surfaceSelected).gobj(), &bounds);
            gtk_snapshot_pop(raw);
        }
        drawText(raw, title_, kPaletteRowPadding, ColorToken::textPrimary);
        if (detailFits_) drawText(raw, detail_, detailX_, ColorToken::textSecondary);
        if (showsCurrent_) drawText(raw, current_, currentX_, ColorToken::textTertiary);
        if (hasCap()) snapshot_child(*hint_, snapshot);
        // In standard contrast the fill alone marks the highlight.
        if (showsRing()) {
            focusRing(snapshot, width, height, FocusRing{.radius = PaletteRow::radius, .isVisible = true, .isInside = true});
        }
    }

private:
    [[nodiscard]] bool hasCap() const { return hint_ && hint_->get_visible(); }
    void showCap(std::string key) {
        if (hint_) {
            hint_->setKey(std::move(key));
            hint_->set_visible(true);
            return;
        }
        hint_ = std::make_unique<KeyHint>(std::move(key), KeyHint::Style::chip);
        hint_->set_parent(*this);
    }
    Glib::RefPtr<Pango::Layout> makeText(double size) {
        auto layout = create_pango_layout("");
        Pango::FontDescription font = fontDescription(TextStyle::body);
        font.set_absolute_size(size * PANGO_SCALE);
        layout->set_font_description(font);
        layout->set_ellipsize(Pango::EllipsizeMode::END);
        layout->set_single_paragraph_mode(true);
        return layout;
    }
    // Sets a text uncut and notes its natural width.
    static void setText(const Glib::RefPtr<Pango::Layout>& layout, const std::string& text, int& naturalWidth) {
        if (layout->get_width() == -1 && layout->get_text().raw() == text) return;
        layout->set_width(-1);
        layout->set_text(text);
        int height = 0;
        layout->get_pixel_size(naturalWidth, height);
    }
    // Cuts a text to `width`, or lets it run whole when it fits.
    static void fitText(const Glib::RefPtr<Pango::Layout>& layout, int width, int naturalWidth) {
        const int wanted = width >= naturalWidth ? -1 : width * PANGO_SCALE;
        if (layout->get_width() != wanted) layout->set_width(wanted);
    }
    // A text at `x`, centred in the row's height.
    void drawText(GtkSnapshot* snapshot, const Glib::RefPtr<Pango::Layout>& layout, int x, ColorToken color) {
        int width = 0;
        int height = 0;
        layout->get_pixel_size(width, height);
        const graphene_point_t origin{static_cast<float>(x), static_cast<float>((get_height() - height) / 2)};
        gtk_snapshot_save(snapshot);
        gtk_snapshot_translate(snapshot, &origin);
        gtk_snapshot_append_layout(snapshot, layout->gobj(), tokenColor(color).gobj());
        gtk_snapshot_restore(snapshot);
    }

    Glib::RefPtr<Pango::Layout> title_;
    Glib::RefPtr<Pango::Layout> detail_;
    Glib::RefPtr<Pango::Layout> current_;
    std::unique_ptr<KeyHint> hint_;
    // The texts' colours are read when drawn, so a change of the desktop's style redraws them.
    AppearanceRedraw appearanceRedraw_{GTK_WIDGET(gobj())};
    bool hasDetail_ = false;
    bool showsCurrent_ = false;
    bool detailFits_ = false;
    bool highlighted_ = false;
    int titleWidth_ = 0;
    int detailWidth_ = 0;
    int currentWidth_ = 0;
    int detailX_ = 0;
    int currentX_ = 0;
};

PaletteRow::PaletteRow(std::function<void()> choose, std::function<void(Point)> pointer)
    : Glib::ObjectBase("VelmoPaletteRow"),
      face_(std::make_unique<Face>()),
      choose_(std::move(choose)),
      pointer_(std::move(pointer)) {
    button_ = std::make_unique<StyledButton>(BareButtonStyle{std::nullopt, PressSize::large, 544}, *face_);
    // Focusable for the keyboard's moves alone: a click leaves the keyboard where it is, and the
    // palette keeps Tab.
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
    const bool isLong = graphemeCount(command.title) >= longTitle;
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

void PaletteRow::takeKeyboard() { button_->button().grab_focus(); }

bool PaletteRow::hasKeyboard() const { return button_->button().has_focus(); }

bool PaletteRow::showsDetail() const { return face_->showsDetail(); }
bool PaletteRow::showsCurrent() const { return face_->showsCurrent(); }
void PaletteRow::showAhead() { face_->showAhead(); }

bool PaletteRow::showsKey() const { return face_->showsKey(); }
const Gtk::Widget* PaletteRow::keyCap() const { return face_->keyCap(); }
bool PaletteRow::showsRing() const { return face_->showsRing(); }

}  // namespace velmo
