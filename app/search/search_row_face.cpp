/*
 * Paints a search row's ground behind its content and colours its text to go with it.
 * SearchRowLook picks both colours from the control state and the highlight; a change of either
 * leads to restyle(), which updates the text at once and queues a redraw that works out the ground
 * anew.
 */
#include "app/search/detail/search_row_face.hpp"

#include <gtkmm/snapshot.h>

#include "app/design/token_colors.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/search/search_row_look.hpp"

namespace velmo::detail {

// The row and the label belong to the caller and are used by reference.
SearchRowFace::SearchRowFace(Gtk::Box& row, Gtk::Label& text, double radius)
    : Glib::ObjectBase("VelmoSearchRowFace"),
      text_(text),
      radius_(radius),
      reader_(*this, [this](const ControlState&, const std::optional<Animation>&) { restyle(); }) {
    setChild(&row);
    restyle();
}

SearchRowFace::~SearchRowFace() { setChild(nullptr); }

void SearchRowFace::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    restyle();
}

std::optional<ColorToken> SearchRowFace::ground() const { return SearchRowLook::ground(reader_.state(), highlighted_); }

void SearchRowFace::restyle() {
    const ColorToken colour = SearchRowLook::text(reader_.state(), highlighted_);
    if (textColour_ != colour) {
        // Left in place, the old class would compete with the new one for the label's colour.
        if (textColour_) text_.remove_css_class(GtkTokenSheet::foregroundClass(*textColour_));
        text_.add_css_class(GtkTokenSheet::foregroundClass(colour));
        textColour_ = colour;
    }
    // Queued even when the text colour is unchanged, because the ground may differ on its own.
    queue_draw();
}

void SearchRowFace::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (const auto shown = ground()) {
        const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
        GskRoundedRect shape;
        gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(radius_));
        GtkSnapshot* raw = snapshot->gobj();
        // The colour fills a plain rectangle and the clip rounds it. The clip is popped before the
        // child is drawn, so the content is not cut at the corners.
        gtk_snapshot_push_rounded_clip(raw, &shape);
        gtk_snapshot_append_color(raw, tokenColor(*shown).gobj(), &bounds);
        gtk_snapshot_pop(raw);
    }
    if (child() != nullptr) snapshot_child(*child(), snapshot);
}

}  // namespace velmo::detail
