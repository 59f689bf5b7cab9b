#include "app/writinghelp/rewrite_rows.hpp"

#include <gtk/gtk.h>
#include <glibmm/main.h>
#include <gtkmm/snapshot.h>

#include <optional>
#include <utility>

#include "app/design/control_state_reader.hpp"
#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/trays/tray_choice.hpp"
#include "app/writinghelp/detail/help_text.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/layout.hpp"

namespace velmo {
namespace {

constexpr int kRewriteRowInset = 12;
constexpr int kRewriteRowGap = 12;
constexpr int kRewriteRowLeastGapBeforeKey = 16;
constexpr int kRewriteRowAlternativeInsetY = 8;

void rowText(Gtk::Label& label, const TextStyle& style, double size, ColorToken color, bool wraps = false) {
    helpText(label, style, size, color, wraps);
    // The row is read through its button.
    gtk_accessible_update_state(GTK_ACCESSIBLE(label.gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
}

void speak(StyledButton& button, const std::string& label, bool selected) {
    GtkAccessible* accessible = GTK_ACCESSIBLE(button.button().gobj());
    gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
    gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED, selected ? TRUE : FALSE, -1);
}

// A button's label that draws the tray rows' ground under its child: the highlight's, else the
// press's or the hover's as the enclosing control reports them. The child is the subclass's own
// member, set and taken out by the subclass.
class GroundedFace : public SingleChildWidget {
public:
    explicit GroundedFace(double radius)
        : radius_(radius),
          reader_(*this, [this](const ControlState& state, const std::optional<Animation>&) {
              state_ = state;
              queue_draw();
          }) {
        set_size_request(-1, static_cast<int>(Layout::trayRowHeight));
        // The ground fills the row's width, whatever its texts need.
        set_hexpand(true);
    }
    ~GroundedFace() override = default;
    GroundedFace(const GroundedFace&) = delete;
    GroundedFace& operator=(const GroundedFace&) = delete;

    void setHighlighted(bool highlighted) {
        if (highlighted_ == highlighted) return;
        highlighted_ = highlighted;
        queue_draw();
    }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        if (const auto ground = RewriteTrayPlan::ground(highlighted_, state_)) {
            const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
            GskRoundedRect shape;
            gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius_));
            GtkSnapshot* raw = snapshot->gobj();
            gtk_snapshot_push_rounded_clip(raw, &shape);
            gtk_snapshot_append_color(raw, tokenColor(*ground).gobj(), &bounds);
            gtk_snapshot_pop(raw);
        }
        if (Gtk::Widget* content = child()) snapshot_child(*content, snapshot);
    }

private:
    double radius_;
    bool highlighted_ = false;
    ControlState state_{};
    ControlStateReader reader_;
};

std::unique_ptr<StyledButton> bareRowButton(Gtk::Widget& face) {
    return std::make_unique<StyledButton>(BareButtonStyle{std::nullopt, PressSize::large, 0}, face);
}

}  // namespace

class RewriteRow::Face : public GroundedFace {
public:
    explicit Face(const RewriteTrayPlan::Row& row)
        : GroundedFace(RewriteRow::radius),
          hint_(row.key ? std::make_unique<KeyHint>(*row.key, KeyHint::Style::chip) : nullptr) {
        title_.set_single_line_mode(true);
        detail_.set_single_line_mode(true);
        detail_.set_ellipsize(Pango::EllipsizeMode::END);
        rowText(detail_, TextStyle::metadata, 12, ColorToken::textTertiary);
        spacer_.set_hexpand(true);
        spacer_.set_size_request(kRewriteRowLeastGapBeforeKey, -1);
        line_.set_spacing(kRewriteRowGap);
        line_.set_margin_start(kRewriteRowInset);
        line_.set_margin_end(kRewriteRowInset);
        line_.set_valign(Gtk::Align::CENTER);
        line_.append(title_);
        line_.append(detail_);
        line_.append(spacer_);
        if (hint_) {
            hint_->set_valign(Gtk::Align::CENTER);
            line_.append(*hint_);
        }
        setChild(&line_);
        show(row);
    }
    ~Face() override { setChild(nullptr); }

    void show(const RewriteTrayPlan::Row& row) {
        title_.set_text(row.title);
        rowText(title_, row.isHighlighted ? TextStyle::rowSender : TextStyle::rowSubject, 13, ColorToken::textPrimary);
        detail_.set_text(row.detail.value_or(""));
        detail_.set_visible(row.detail.has_value());
        // Hidden, the cap keeps its room.
        if (hint_) hint_->set_opacity(row.showsKey() ? 1 : 0);
        setHighlighted(row.isHighlighted);
    }
    KeyHint* hint() noexcept { return hint_.get(); }
    const Gtk::Label& title() const noexcept { return title_; }

private:
    Gtk::Box line_{Gtk::Orientation::HORIZONTAL};
    Gtk::Label title_;
    Gtk::Label detail_;
    Gtk::Box spacer_;
    std::unique_ptr<KeyHint> hint_;
};

RewriteRow::RewriteRow(RewriteTrayPlan::Row row, std::function<void()> choose, std::function<void()> hover)
    : Glib::ObjectBase("VelmoRewriteRow"), row_(std::move(row)), face_(std::make_unique<Face>(row_)) {
    button_ = bareRowButton(*face_);
    makeTrayChoice(*this, *button_, radius, std::move(choose), std::move(hover));
    set_hexpand(true);
    setChild(button_.get());
    show(row_);
}

RewriteRow::~RewriteRow() { setChild(nullptr); }

void RewriteRow::show(RewriteTrayPlan::Row row) {
    row_ = std::move(row);
    face_->show(row_);
    speak(*button_, row_.accessibilityLabel(), row_.isHighlighted);
}

KeyHint* RewriteRow::keyHint() noexcept { return face_->hint(); }

const Gtk::Label& RewriteRow::titleLabel() const noexcept { return face_->title(); }

class AlternativeRow::Face : public GroundedFace {
public:
    explicit Face(const RewriteTrayPlan::Alternative& alternative)
        : GroundedFace(AlternativeRow::radius), hint_(RewriteTrayPlan::returnKey(), KeyHint::Style::chip) {
        rowText(caption_, TextStyle::metadata, 12, ColorToken::textTertiary);
        rowText(text_, TextStyle::rowSubject, 13, ColorToken::textPrimary, true);
        texts_.set_spacing(4);
        texts_.set_hexpand(true);
        texts_.append(caption_);
        texts_.append(text_);
        // On the first line of the wording.
        hint_.set_valign(Gtk::Align::START);
        line_.set_spacing(kRewriteRowGap);
        line_.set_margin_start(kRewriteRowInset);
        line_.set_margin_end(kRewriteRowInset);
        line_.set_margin_top(kRewriteRowAlternativeInsetY);
        line_.set_margin_bottom(kRewriteRowAlternativeInsetY);
        line_.append(texts_);
        line_.append(hint_);
        setChild(&line_);
        show(alternative);
    }
    ~Face() override {
        resize_.disconnect();
        setChild(nullptr);
    }

    void show(const RewriteTrayPlan::Alternative& alternative) {
        caption_.set_text(alternative.title.value_or(""));
        caption_.set_visible(alternative.title.has_value());
        text_.set_text(alternative.text);
        hint_.set_opacity(alternative.isHighlighted ? 1 : 0);
        setHighlighted(alternative.isHighlighted);
    }
    KeyHint& hint() noexcept { return hint_; }

protected:
    // The button around the face asks for its height without a width, so the wrapped wording is
    // measured at the width the row was last given (the column's before the first layout).
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        if (orientation == Gtk::Orientation::VERTICAL && forSize < 0) {
            forSize = width_ > 0 ? width_ : static_cast<int>(RewriteTrayPlan::width);
        }
        GroundedFace::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    }
    void size_allocate_vfunc(int width, int height, int baseline) override {
        if (width != width_) {
            width_ = width;
            resize_.disconnect();
            resize_ = Glib::signal_idle().connect([this] {
                queue_resize();
                return false;
            });
        }
        GroundedFace::size_allocate_vfunc(width, height, baseline);
    }

private:
    int width_ = 0;
    sigc::connection resize_;
    Gtk::Box line_{Gtk::Orientation::HORIZONTAL};
    Gtk::Box texts_{Gtk::Orientation::VERTICAL};
    Gtk::Label caption_;
    Gtk::Label text_;
    KeyHint hint_;
};

AlternativeRow::AlternativeRow(RewriteTrayPlan::Alternative alternative, std::function<void()> choose,
                               std::function<void()> hover)
    : Glib::ObjectBase("VelmoAlternativeRow"),
      alternative_(std::move(alternative)),
      face_(std::make_unique<Face>(alternative_)) {
    button_ = bareRowButton(*face_);
    makeTrayChoice(*this, *button_, radius, std::move(choose), std::move(hover));
    set_hexpand(true);
    setChild(button_.get());
    show(alternative_);
}

AlternativeRow::~AlternativeRow() { setChild(nullptr); }

void AlternativeRow::show(RewriteTrayPlan::Alternative alternative) {
    alternative_ = std::move(alternative);
    face_->show(alternative_);
    speak(*button_, alternative_.accessibilityLabel(), alternative_.isHighlighted);
}

KeyHint& AlternativeRow::keyHint() noexcept { return face_->hint(); }

}  // namespace velmo
