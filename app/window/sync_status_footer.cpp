#include "app/window/sync_status_footer.hpp"

#include <gtk/gtk.h>

#include "app/design/text_fonts.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"

namespace velmo {
namespace {

constexpr int kSyncFooterPadding = 16;

}  // namespace

SyncStatusFooter::SyncStatusFooter(const Derived<std::optional<std::string>>* line)
    : Glib::ObjectBase("VelmoSyncStatusFooter") {
    applyTextStyle(*this, TextStyle::metadata, true);
    add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textSecondary));
    set_wrap(true);
    set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    set_xalign(0);
    set_halign(Gtk::Align::FILL);
    set_hexpand(true);
    // Its natural width would be the whole line; the column decides the width and the line wraps.
    set_width_chars(1);
    set_max_width_chars(1);
    set_margin_start(kSyncFooterPadding);
    set_margin_end(kSyncFooterPadding);
    set_margin_top(kSyncFooterPadding);
    set_margin_bottom(kSyncFooterPadding);
    set_visible(false);
    if (line != nullptr) {
        // Told only while the line lives, so reading it then is safe.
        subscription_ = line->subscribe([this, line] { show(line->get()); });
        show(line->get());
    }
}

SyncStatusFooter::~SyncStatusFooter() { subscription_.cancel(); }

void SyncStatusFooter::show(std::optional<std::string> line) {
    if (line == line_) return;
    line_ = std::move(line);
    set_visible(line_.has_value());
    set_text(line_.value_or(""));
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, line_.value_or("").c_str(),
                                   -1);
}

}  // namespace velmo
