/*
 * Turns a HintLabel into a row of child widgets and lays that row out and draws it on one raised
 * surface. Setting a label rebuilds the whole row and queues a resize; measuring then sums the
 * natural widths up to a ceiling, and allocation repeats the sum to find how much the texts must
 * give up. One vector owns the children in display order, while plain pointers to the texts point
 * into it, so both are reset together.
 */
#include "app/design/hint_label_view.hpp"

#include <gtkmm/label.h>
#include <gtkmm/snapshot.h>

#include <algorithm>

#include "app/design/key_hint.hpp"
#include "app/design/raised_surface.hpp"
#include "app/design/text_fonts.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

int naturalOf(const Gtk::Widget& widget, Gtk::Orientation orientation, int forSize = -1) {
    int minimum = 0;
    int natural = 0;
    int minimumBaseline = -1;
    int naturalBaseline = -1;
    widget.measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    return natural;
}

// For an ellipsizing label this is the narrowest width it can be cut to, which bounds what
// size_allocate_vfunc may take from it.
int minimumOf(const Gtk::Widget& widget) {
    int minimum = 0;
    int natural = 0;
    int minimumBaseline = -1;
    int naturalBaseline = -1;
    widget.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, minimumBaseline, naturalBaseline);
    return minimum;
}

}  // namespace

HintLabelView::HintLabelView(const HintLabel& label) {
    set_can_target(false);
    set_can_focus(false);
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    setLabel(label);
}

HintLabelView::~HintLabelView() { clear(); }

void HintLabelView::clear() {
    // Each child leaves this widget before its owner in parts_ destroys it; the destructor relies
    // on the same order.
    for (auto& part : parts_) part->unparent();
    parts_.clear();
    title_ = detail_ = note_ = nullptr;
}

void HintLabelView::setLabel(const HintLabel& label) {
    // The empty check lets the constructor's call through: label_ is still default then, and an
    // equal label would otherwise leave the row without a title.
    if (!parts_.empty() && label == label_) return;
    clear();
    label_ = label;
    auto text = [&](const std::string& shown, ColorToken colour, bool monospacedDigits) {
        auto made = std::make_unique<Gtk::Label>(shown);
        made->set_single_line_mode(true);
        made->set_ellipsize(Pango::EllipsizeMode::END);
        applyTextStyle(*made, TextStyle::metadata, monospacedDigits);
        made->add_css_class(GtkTokenSheet::foregroundClass(colour));
        Gtk::Label* raw = made.get();
        parts_.push_back(std::move(made));
        return raw;
    };
    title_ = text(label.title, ColorToken::textPrimary, false);
    if (label.detail) detail_ = text(*label.detail, ColorToken::textTertiary, true);
    // No pointer to the key cap is kept apart from parts_, so the cutting loop never meets it.
    if (label.key) parts_.push_back(std::make_unique<KeyHint>(*label.key, KeyHint::Style::chip));
    if (label.note) note_ = text(*label.note, ColorToken::textSecondary, false);
    for (auto& part : parts_) {
        part->set_can_target(false);
        part->set_parent(*this);
    }
    queue_resize();
}

Gtk::SizeRequestMode HintLabelView::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

int HintLabelView::naturalWidth() const {
    int width = static_cast<int>(2 * HintLabel::horizontalPadding);
    for (const auto& part : parts_) width += naturalOf(*part, Gtk::Orientation::HORIZONTAL);
    // The title is made for every label, so parts_ holds at least one entry and the gap count is
    // not negative: three parts have two gaps.
    width += static_cast<int>(HintLabel::spacing) * static_cast<int>(parts_.size() - 1);
    return std::min(width, static_cast<int>(HintLabel::maximumWidth));
}

void HintLabelView::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                  int& naturalBaseline) const {
    // Fixed at its ideal size: it never shrinks below it nor grows past it.
    natural = orientation == Gtk::Orientation::HORIZONTAL ? naturalWidth() : static_cast<int>(HintLabel::height);
    minimum = natural;
    minimumBaseline = naturalBaseline = -1;
}

void HintLabelView::size_allocate_vfunc(int width, int height, int) {
    std::vector<int> widths;
    int needed = static_cast<int>(HintLabel::spacing) * static_cast<int>(parts_.size() - 1);
    for (const auto& part : parts_) {
        widths.push_back(naturalOf(*part, Gtk::Orientation::HORIZONTAL));
        needed += widths.back();
    }
    // Texts that do not fit are cut in order: the title first, then the detail, then the note;
    // the key cap keeps its size.
    int excess = needed - (width - static_cast<int>(2 * HintLabel::horizontalPadding));
    for (Gtk::Label* cut : {title_, detail_, note_}) {
        // Skips rather than stops at a null pointer, since a note can be present without a detail.
        if (excess <= 0 || cut == nullptr) continue;
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            if (parts_[i].get() != cut) continue;
            // A text gives up no more than natural less minimum. With an excess of 300, a title
            // 200 wide with a minimum of 20 gives 180, and the remaining 120 passes to the detail.
            const int taken = std::min(excess, std::max(0, widths[i] - minimumOf(*cut)));
            widths[i] -= taken;
            excess -= taken;
        }
    }
    int x = static_cast<int>(HintLabel::horizontalPadding);
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        // Height is asked for the width after cutting, and a lower part is centred: 16 in a height
        // of 28 starts at 6.
        const int partHeight = std::min(height, naturalOf(*parts_[i], Gtk::Orientation::VERTICAL, widths[i]));
        parts_[i]->size_allocate(Gtk::Allocation(x, (height - partHeight) / 2, widths[i], partHeight), -1);
        x += widths[i] + static_cast<int>(HintLabel::spacing);
    }
}

void HintLabelView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    raisedSurface(*this, snapshot, Elevation::card, HintLabel::radius, [&] {
        for (auto& part : parts_) snapshot_child(*part, snapshot);
    });
}

}  // namespace velmo
