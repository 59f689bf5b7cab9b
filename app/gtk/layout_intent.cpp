#include "app/gtk/layout_intent.hpp"

#include <gtkmm/label.h>

namespace velmo {
namespace {

constexpr const char* kEllipsisKey = "velmo-ellipsis-by-design";
constexpr const char* kOverhangKey = "velmo-overhang-by-design";

}  // namespace

void ellipsizeByDesign(Gtk::Label& label, Pango::EllipsizeMode mode) {
    label.set_ellipsize(mode);
    g_object_set_data(G_OBJECT(label.gobj()), kEllipsisKey, GINT_TO_POINTER(1));
}

bool isEllipsizedByDesign(GtkWidget* label) noexcept { return g_object_get_data(G_OBJECT(label), kEllipsisKey) != nullptr; }

void overhangByDesign(GtkWidget* parent) noexcept { g_object_set_data(G_OBJECT(parent), kOverhangKey, GINT_TO_POINTER(1)); }

bool overhangsByDesign(GtkWidget* parent) noexcept { return g_object_get_data(G_OBJECT(parent), kOverhangKey) != nullptr; }

}  // namespace velmo
