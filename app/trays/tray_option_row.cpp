#include "app/trays/tray_option_row.hpp"

#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <algorithm>
#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "app/gtk/layout_intent.hpp"
#include "app/trays/detail/tray_rows.hpp"
#include "app/trays/tray_choice.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/trays/chooser_tray.hpp"

namespace velmo {
namespace {

constexpr int kOptionGap = static_cast<int>(TrayOptionRow::gap);
constexpr int kLeastDetail = static_cast<int>(TrayOptionRow::leastDetailWidth);
constexpr int kOptionRowHeight = static_cast<int>(ChooserTray::rowHeight);
// Key caps name the keys of this desktop's keyboard.
constexpr const char* kReturnCap = "Enter";

struct Measured {
    int minimum = 0;
    int natural = 0;
};

Measured measureOf(const Gtk::Widget& widget, Gtk::Orientation orientation, int forSize = -1) {
    Measured measured;
    int ignored = 0;
    widget.measure(orientation, forSize, measured.minimum, measured.natural, ignored, ignored);
    return measured;
}


}  // namespace

// The row's label: the leading title (and detail), a gap of at least 12, then the trailing parts
// at their natural widths, on the highlight's rounded ground.
class TrayOptionRow::Parts : public Gtk::Widget {
public:
    Parts(const InboxTrayOption& option, double radius, bool showsReturnHint, const NumberFormatter& numbers)
        : Glib::ObjectBase("VelmoTrayOptionParts"), radius_(radius), title_(option.title) {
        // The row's button says every part (title, detail, count, "current"): heard again, the
        // parts would come under the toolkit's class name.
        gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
        set_hexpand(true);
        tray_rows::styleRowText(title_, TextStyle::rowSubject, ColorToken::textPrimary);
        // Each text of an option row keeps to one line.
        ellipsizeByDesign(title_);
        title_.set_parent(*this);
        if (option.detail) {
            detail_ = std::make_unique<Gtk::Label>(*option.detail);
            tray_rows::styleRowText(*detail_, TextStyle::metadata, ColorToken::textSecondary);
            ellipsizeByDesign(*detail_);
            detail_->set_parent(*this);
        }
        if (option.isCurrent) {
            current_ = std::make_unique<Gtk::Label>("Current");
            tray_rows::styleRowText(*current_, TextStyle::metadata, ColorToken::textTertiary);
            trailing_.push_back(current_.get());
        }
        if (option.count > 0) {
            count_ = std::make_unique<Gtk::Label>(numbers.string(option.count));
            tray_rows::styleRowText(*count_, TextStyle::metadata, ColorToken::textTertiary, true);
            trailing_.push_back(count_.get());
        }
        if (showsReturnHint) {
            hint_ = std::make_unique<KeyHint>(kReturnCap, KeyHint::Style::chip);
            hint_->set_valign(Gtk::Align::CENTER);
            trailing_.push_back(hint_.get());
        }
        for (Gtk::Widget* part : trailing_) part->set_parent(*this);
    }
    ~Parts() override {
        for (Gtk::Widget* part : trailing_) part->unparent();
        if (detail_) detail_->unparent();
        title_.unparent();
    }
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    void setHighlighted(bool highlighted) {
        highlighted_ = highlighted;
        // Hidden, the cap keeps its room.
        if (hint_) hint_->set_opacity(highlighted ? 1 : 0);
        queue_draw();
    }
    [[nodiscard]] bool showsDetail() const { return detail_ && detail_->get_child_visible(); }
    [[nodiscard]] std::string countText() const { return count_ ? std::string(count_->get_text()) : std::string(); }
    [[nodiscard]] bool showsCurrent() const { return current_ != nullptr; }
    [[nodiscard]] KeyHint* hint() const noexcept { return hint_.get(); }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

    void measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override {
        minimumBaseline = naturalBaseline = -1;
        if (orientation == Gtk::Orientation::VERTICAL) {
            int tallest = kOptionRowHeight;
            for (const Gtk::Widget* part : parts()) tallest = std::max(tallest, measureOf(*part, orientation).natural);
            minimum = natural = tallest;
            return;
        }
        const Measured title = measureOf(title_, orientation);
        const int around = 2 * kOptionGap + kOptionGap + trailingWidth();
        minimum = around + title.minimum;
        // Ideally the detail stands beside the title at its least width.
        natural = around + title.natural + (detail_ ? kOptionGap + kLeastDetail : 0);
    }

    void size_allocate_vfunc(int width, int height, int baseline) override {
        // The trailing parts from the trailing edge back.
        int x = width - kOptionGap;
        for (auto part = trailing_.rbegin(); part != trailing_.rend(); ++part) {
            const int partWidth = measureOf(**part, Gtk::Orientation::HORIZONTAL).natural;
            const int partHeight = std::min(height, measureOf(**part, Gtk::Orientation::VERTICAL, partWidth).natural);
            x -= partWidth;
            (*part)->size_allocate(Gtk::Allocation(x, (height - partHeight) / 2, partWidth, partHeight), baseline);
            x -= kOptionGap;
        }
        const int trailingStart = trailing_.empty() ? width - kOptionGap : x + kOptionGap;
        // The leading parts end at least 12 before the trailing ones.
        const int room = std::max(0, trailingStart - kOptionGap - kOptionGap);
        const int titleNatural = measureOf(title_, Gtk::Orientation::HORIZONTAL).natural;
        const bool sideBySide = detail_ && titleNatural + kOptionGap + kLeastDetail <= room;
        const int titleWidth = std::min(titleNatural, room);
        placeCentred(title_, kOptionGap, titleWidth, height, baseline);
        if (detail_) {
            detail_->set_child_visible(sideBySide);
            if (sideBySide) {
                const int left = room - titleNatural - kOptionGap;
                const int detailNatural = measureOf(*detail_, Gtk::Orientation::HORIZONTAL).natural;
                const int detailWidth = std::max(kLeastDetail, std::min(detailNatural, left));
                placeCentred(*detail_, kOptionGap + titleNatural + kOptionGap, detailWidth, height, baseline);
            }
        }
    }

    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override {
        if (highlighted_) {
            const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
            GskRoundedRect shape;
            gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius_));
            GtkSnapshot* raw = snapshot->gobj();
            gtk_snapshot_push_rounded_clip(raw, &shape);
            gtk_snapshot_append_color(raw, tokenColor(ColorToken::surfaceSelected).gobj(), &bounds);
            gtk_snapshot_pop(raw);
        }
        for (Gtk::Widget* part : parts()) snapshot_child(*part, snapshot);
    }

private:
    [[nodiscard]] std::vector<Gtk::Widget*> parts() const {
        std::vector<Gtk::Widget*> all{const_cast<Gtk::Label*>(&title_)};
        if (detail_) all.push_back(detail_.get());
        all.insert(all.end(), trailing_.begin(), trailing_.end());
        return all;
    }
    [[nodiscard]] int trailingWidth() const {
        int width = 0;
        for (const Gtk::Widget* part : trailing_) width += measureOf(*part, Gtk::Orientation::HORIZONTAL).natural;
        if (!trailing_.empty()) width += kOptionGap * static_cast<int>(trailing_.size() - 1);
        return width;
    }
    static void placeCentred(Gtk::Widget& part, int x, int width, int height, int baseline) {
        const int partHeight = std::min(height, measureOf(part, Gtk::Orientation::VERTICAL, width).natural);
        part.size_allocate(Gtk::Allocation(x, (height - partHeight) / 2, width, partHeight), baseline);
    }

    double radius_;
    bool highlighted_ = false;
    Gtk::Label title_;
    std::unique_ptr<Gtk::Label> detail_;
    std::unique_ptr<Gtk::Label> current_;
    std::unique_ptr<Gtk::Label> count_;
    std::unique_ptr<KeyHint> hint_;
    std::vector<Gtk::Widget*> trailing_;
};

TrayOptionRow::TrayOptionRow(InboxTrayOption option, bool isHighlighted, double radius, bool showsReturnHint,
                             std::function<void()> choose, std::function<void()> hover,
                             const NumberFormatter& numbers)
    : Glib::ObjectBase("VelmoTrayOptionRow"),
      option_(std::move(option)),
      isHighlighted_(isHighlighted),
      spoken_(ChooserTray::spokenLabel(option_, numbers)),
      parts_(std::make_unique<Parts>(option_, radius, showsReturnHint, numbers)) {
    button_ = std::make_unique<StyledButton>(BareButtonStyle{std::nullopt, PressSize::large, 0}, *parts_);
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   spoken_.c_str(), -1);
    std::function<void()> chosen;
    if (choose) chosen = [choose = std::move(choose)] { withoutAnimation(choose); };
    makeTrayChoice(*this, *button_, radius, std::move(chosen), std::move(hover));
    set_hexpand(true);
    setChild(button_.get());
    setHighlighted(isHighlighted);
}

TrayOptionRow::~TrayOptionRow() { setChild(nullptr); }

void TrayOptionRow::setHighlighted(bool isHighlighted) {
    isHighlighted_ = isHighlighted;
    parts_->setHighlighted(isHighlighted);
    gtk_accessible_update_state(GTK_ACCESSIBLE(button_->button().gobj()), GTK_ACCESSIBLE_STATE_SELECTED,
                                isHighlighted ? TRUE : FALSE, -1);
}

bool TrayOptionRow::showsDetail() const { return parts_->showsDetail(); }

std::string TrayOptionRow::countText() const { return parts_->countText(); }

bool TrayOptionRow::showsCurrent() const { return parts_->showsCurrent(); }

KeyHint* TrayOptionRow::returnHint() noexcept { return parts_->hint(); }

}  // namespace velmo
