#include "app/threadlist/label_row_view.hpp"

#include <gtk/gtk.h>

#include <cmath>

#include <giomm/simpleactiongroup.h>
#include <gtkmm/snapshot.h>

#include "app/design/list_wrapper_name.hpp"
#include "app/design/token_colors.hpp"
#include "app/threadlist/row_drawing.hpp"
#include "ui/threadlist/thread_row_picture.hpp"

namespace velmo {

void drawLabelRow(const LabelRowContent& content, cairo_t* cr, Size size, double scale, Appearance appearance,
                  RowDrawing& drawing) {
    using M = LabelRowMetrics;
    if (!cr) return;
    drawing.prepare(cr);
    const double baseline =
        roundToPixel(content.isHeader ? size.height - M::kHeaderBaselineInset : M::kFooterBaseline, scale);
    RowRun run(content.text, RowFont::meta, content.key ? ColorToken::textSecondary : ColorToken::textTertiary);
    if (content.key) run.append("  " + *content.key, RowFont::key, ColorToken::textTertiary);
    const double width = size.width - M::kTextStart - M::kTrailingInset;
    if (width > 0 && !run.empty()) {
        drawing.drawLine(cr, drawing.fit(run, width, run.text.size() - 1, appearance), M::kTextStart, baseline);
    }
    if (content.action && !content.action->empty()) {
        const RowRun word(*content.action, RowFont::meta, ColorToken::textSecondary);
        const RowLine line = drawing.fit(word, M::kActionMax, word.text.size() - 1, appearance);
        if (line) drawing.drawLine(cr, line, size.width - M::kTrailingInset - line.width, baseline);
    }
}

LabelRowView::LabelRowView(LabelRowContent content, std::function<void()> activate)
    : Glib::ObjectBase("VelmoLabelRowView"),
      content_(std::move(content)),
      isButton_(content_.key.has_value()),
      activate_(std::move(activate)) {
    g_object_set(gobj(), "accessible-role", isButton_ ? GTK_ACCESSIBLE_ROLE_BUTTON : GTK_ACCESSIBLE_ROLE_LABEL,
                 nullptr);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, content_.text.c_str(), -1);
    signal_map().connect([this] { nameListWrapper(*this, &content_.text); });
    // Only a button offers a press: a screen reader lists a widget's actions as what it can do, and
    // a date header inside rows that take the keyboard would read as one more control.
    if (isButton_) {
        auto actions = Gio::SimpleActionGroup::create();
        actions->add_action("press", [this] { performPress(); });
        insert_action_group("label-row", actions);
    }
    appearanceRedraw_ = std::make_unique<AppearanceRedraw>(GTK_WIDGET(gobj()));
}

LabelRowView::~LabelRowView() = default;

void LabelRowView::setContent(LabelRowContent content) {
    if (content == content_) return;
    content_ = std::move(content);
    gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, content_.text.c_str(), -1);
    nameListWrapper(*this, &content_.text);
    queue_draw();
}

void LabelRowView::showLabel(const LabelRowContent& content, bool) {
    // The role was fixed when the view was made: the table makes a new view for another role.
    shown_ = content;
    setContent(content);
}

bool LabelRowView::performPress() {
    if (!content_.key || !activate_) return false;
    activate_();
    return true;
}

void LabelRowView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const Size size{static_cast<double>(get_width()), static_cast<double>(get_height())};
    if (size.width <= 0 || size.height <= 0) return;
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, 0, 0, static_cast<float>(size.width), static_cast<float>(size.height));
    cairo_t* cr = gtk_snapshot_append_cairo(snapshot->gobj(), &bounds);
    drawLabelRow(content_, cr, size, get_scale_factor(), currentAppearance(), RowDrawing::shared());
    cairo_destroy(cr);
}

}  // namespace velmo
