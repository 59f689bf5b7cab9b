#include "app/composer/composer_option_row.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "app/design/control_state_reader.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/trays/tray_choice.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/layout.hpp"

namespace velmo {
namespace {

constexpr int kOptionRowPadding = 12;
constexpr int kOptionRowLeastGap = 16;

void styleOptionText(Gtk::Label& label, double size, ColorToken color) {
    applyTextStyleSized(label, TextStyle::body, size);
    label.add_css_class(GtkTokenSheet::foregroundClass(color));
    label.set_single_line_mode(true);
    label.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    label.set_xalign(0);
    // The row is read through its button.
    gtk_accessible_update_state(GTK_ACCESSIBLE(label.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

}  // namespace

// The button's label: the texts and the cap in a row, drawn over the ground the control state and
// the highlight choose.
class ComposerOptionRow::Face : public SingleChildWidget {
public:
    explicit Face(const ComposerOptionRowLook& look)
        : hint_(look.key, KeyHint::Style::chip),
          reader_(*this, [this](const ControlState& state, const std::optional<Animation>&) {
              state_ = state;
              queue_draw();
          }) {
        styleOptionText(title_, 13, ColorToken::textPrimary);
        styleOptionText(detail_, 12, ColorToken::textSecondary);
        detail_.set_margin_start(kOptionRowPadding);
        spacer_.set_hexpand(true);
        spacer_.set_size_request(kOptionRowLeastGap, -1);
        hint_.set_valign(Gtk::Align::CENTER);
        row_.set_margin_start(kOptionRowPadding);
        row_.set_margin_end(kOptionRowPadding);
        row_.set_valign(Gtk::Align::CENTER);
        row_.append(title_);
        row_.append(detail_);
        row_.append(spacer_);
        row_.append(hint_);
        set_size_request(-1, static_cast<int>(Layout::trayRowHeight));
        setChild(&row_);
        show(look);
    }
    ~Face() override { setChild(nullptr); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    void show(const ComposerOptionRowLook& look) {
        look_ = look;
        title_.set_text(look.title);
        detail_.set_text(look.detail.value_or(""));
        detail_.set_visible(look.detail.has_value());
        // Hidden, the cap keeps its room.
        hint_.set_opacity(look.showsKey() ? 1 : 0);
        queue_draw();
    }
    KeyHint& hint() noexcept { return hint_; }
    const Gtk::Label& title() const noexcept { return title_; }
    const Gtk::Label& detail() const noexcept { return detail_; }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        if (const auto ground = look_.ground(state_)) {
            const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
            GskRoundedRect shape;
            gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(ComposerOptionRow::radius));
            GtkSnapshot* raw = snapshot->gobj();
            gtk_snapshot_push_rounded_clip(raw, &shape);
            gtk_snapshot_append_color(raw, tokenColor(*ground).gobj(), &bounds);
            gtk_snapshot_pop(raw);
        }
        snapshot_child(row_, snapshot);
    }

private:
    ComposerOptionRowLook look_;
    ControlState state_{};
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL};
    Gtk::Label title_;
    Gtk::Label detail_;
    Gtk::Box spacer_;
    KeyHint hint_;
    ControlStateReader reader_;
};

ComposerOptionRow::ComposerOptionRow(ComposerOptionRowLook look, std::function<void()> choose,
                                     std::function<void()> hover)
    : Glib::ObjectBase("VelmoComposerOptionRow"),
      look_(std::move(look)),
      face_(std::make_unique<Face>(look_)) {
    button_ = std::make_unique<StyledButton>(BareButtonStyle{std::nullopt, PressSize::large, 0}, *face_);
    makeTrayChoice(*this, *button_, radius, std::move(choose), std::move(hover));
    set_hexpand(true);
    setChild(button_.get());
    setLook(look_);
}

ComposerOptionRow::~ComposerOptionRow() { setChild(nullptr); }

void ComposerOptionRow::setLook(ComposerOptionRowLook look) {
    look_ = std::move(look);
    face_->show(look_);
    const std::string spoken = look_.accessibilityLabel();
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   spoken.c_str(), -1);
    gtk_accessible_update_state(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_STATE_SELECTED,
                                look_.isHighlighted ? TRUE : FALSE, -1);
}

KeyHint& ComposerOptionRow::keyHint() noexcept { return face_->hint(); }

const Gtk::Label& ComposerOptionRow::titleLabel() const noexcept { return face_->title(); }

const Gtk::Label& ComposerOptionRow::detailLabel() const noexcept { return face_->detail(); }

void ComposerOptionRow::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                      int& minimumBaseline, int& naturalBaseline) const {
    SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        minimum = std::min(minimum, maxWidth);
        natural = std::min(natural, maxWidth);
    }
}

}  // namespace velmo
