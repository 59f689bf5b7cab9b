/*
 * Builds the intro film's buttons, keeps them in the bottom right corner and tells the rest of the
 * program where they are. A FilmButton paints its fill from the control state and lets
 * ControlSurface draw the toolkit button over it. Clicks go to the OnboardingModel; the sound
 * button's wording comes back through a subscription to the model's state, not from the click
 * handler. Each allocation of IntroControls places the row and then publishes its frame to
 * filmControlFrames, while contains_vfunc turns down points outside the row.
 */
#include "app/onboarding/intro_controls.hpp"

#include <gtk/gtk.h>
#include <gtkmm/root.h>
#include <gtkmm/snapshot.h>
#include <pango/pango.h>

#include <algorithm>
#include <cmath>

#include "app/design/styled_button.hpp"
#include "app/design/text_fonts.hpp"
#include "app/design/token_colors.hpp"
#include "app/gtk/frame_animator.hpp"
#include "ui/onboarding/tour_veil_region.hpp"
#include "ui/design/press_size.hpp"
#include "ui/design/text_style.hpp"
#include "ui/onboarding/onboarding_model.hpp"

namespace velmo {
namespace {

// The film is dark whatever the desktop shows.
constexpr Appearance kFilmAppearance{.isDark = true, .increasedContrast = false};

// The visible text gives the present state and the accessible name what a click will do, so they
// read as opposites: with the sound on, "Sound on" and "Turn the intro sound off".
const char* soundText(bool on) { return on ? "Sound on" : "Sound off"; }
const char* soundName(bool on) { return on ? "Turn the intro sound off" : "Turn the intro sound on"; }

}  // namespace

FilmButton::FilmButton(FilmButtonStyle style, const std::string& text, const std::string& key,
                       const std::string& accessibleName)
    : Glib::ObjectBase("VelmoFilmButton"),
      ControlSurface(PressSize::regular, 0, std::nullopt),
      style_(style),
      key_(key, KeyHint::Style::chip) {
    makePlainButton(button_);
    // The film's buttons show no focus ring of their own.
    button_.set_focus_on_click(false);
    applyTextStyle(label_, TextStyle::rowSubject, false);
    // The label owns the list it returns, so the colour goes into a copy, which also keeps the
    // attributes the label already has. This must therefore follow applyTextStyle.
    PangoAttrList* attributes = pango_attr_list_copy(gtk_label_get_attributes(label_.gobj()));
    const Gdk::RGBA ink = tokenColor(style_.textColor(), kFilmAppearance);
    // Pango takes 16-bit channels, so 0 to 1 is scaled to 0 to 65535 and cut off: 0.5 gives 32767.
    // New attributes span the whole text, so the colour stays when setText changes the words.
    pango_attr_list_insert(attributes, pango_attr_foreground_new(static_cast<guint16>(ink.get_red() * 65535),
                                                                 static_cast<guint16>(ink.get_green() * 65535),
                                                                 static_cast<guint16>(ink.get_blue() * 65535)));
    // Pango's foreground colour carries no alpha, so a translucent ink needs this second
    // attribute.
    pango_attr_list_insert(attributes, pango_attr_foreground_alpha_new(static_cast<guint16>(ink.get_alpha() * 65535)));
    gtk_label_set_attributes(label_.gobj(), attributes);
    // The label holds its own reference by now and the list owns the inserted attributes, so only
    // this reference is left to drop.
    pango_attr_list_unref(attributes);
    key_.set_valign(Gtk::Align::CENTER);
    row_.append(label_);
    row_.append(key_);
    row_.set_margin_start(static_cast<int>(FilmButtonStyle::leadingPadding));
    row_.set_margin_end(static_cast<int>(FilmButtonStyle::trailingPadding));
    row_.set_valign(Gtk::Align::CENTER);
    button_.set_child(row_);
    button_.set_size_request(-1, static_cast<int>(FilmButtonStyle::height));
    setChild(&button_);
    setText(text, accessibleName);
    // The toolkit button is active while held, by pointer or key.
    button_.signal_state_flags_changed().connect([this](Gtk::StateFlags) {
        setPressed((button_.get_state_flags() & Gtk::StateFlags::ACTIVE) == Gtk::StateFlags::ACTIVE);
    });
    // The fill is worked out from the state at drawing time, so a change of state needs a new
    // drawing to show.
    signalStateChanged().connect([this](const ControlState&, const std::optional<Animation>&) { queue_draw(); });
}

// Members are destroyed before the base class, so the surface has to let go of the button while
// the button still exists.
FilmButton::~FilmButton() {
    button_.unset_child();
    setChild(nullptr);
}

void FilmButton::setText(const std::string& text, const std::string& accessibleName) {
    label_.set_text(text);
    // The name is set on the toolkit button, which has the button role, and not on the surface
    // around it. The -1 ends the variable argument list.
    gtk_accessible_update_property(GTK_ACCESSIBLE(button_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, accessibleName.c_str(), -1);
}

void FilmButton::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    if (const std::optional<ColorToken> fill = shownFill()) {
        const graphene_rect_t bounds{{0, 0}, {static_cast<float>(get_width()), static_cast<float>(get_height())}};
        GskRoundedRect shape;
        gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(FilmButtonStyle::cornerRadius));
        gtk_snapshot_push_rounded_clip(snapshot->gobj(), &shape);
        gtk_snapshot_append_color(snapshot->gobj(), tokenColor(*fill, kFilmAppearance).gobj(), &bounds);
        gtk_snapshot_pop(snapshot->gobj());
    }
    // Drawn after the fill so that the text and key cap lie on top of it.
    ControlSurface::snapshot_vfunc(snapshot);
}

IntroControls::IntroControls(OnboardingModel& onboarding, bool isSilent, bool increasesContrast)
    : Glib::ObjectBase("VelmoIntroControls"), onboarding_(onboarding) {
    const FilmButtonStyle style{increasesContrast};
    if (!isSilent) {
        const bool on = onboarding_.state->isSoundOn;
        sound_ = std::make_unique<FilmButton>(style, soundText(on), "M", soundName(on));
        sound_->button().signal_clicked().connect([this] {
            withoutAnimation([this] { onboarding_.toggleSound(); });
        });
        row_.append(*sound_);
        // The subscription is kept in a member declared after the buttons, so it is destroyed
        // before them. A silent film has no sound text to update and does not subscribe.
        stateWatch_ = onboarding_.state.subscribe([this] { refreshSound(); });
    }
    skip_ = std::make_unique<FilmButton>(style, "Skip", "Esc", "Skip intro");
    skip_->button().signal_clicked().connect([this] { withoutAnimation([this] { onboarding_.filmFinished(); }); });
    row_.append(*skip_);
    // The row is parented by hand, as a plain Gtk::Widget has no child handling of its own; the
    // destructor must unparent it.
    row_.set_parent(*this);
    set_hexpand(true);
    set_vexpand(true);
}

IntroControls::~IntroControls() {
    if (sound_) row_.remove(*sound_);
    row_.remove(*skip_);
    row_.unparent();
}

void IntroControls::refreshSound() {
    if (!sound_) return;
    // Reads the model instead of flipping the shown text, so the button agrees with the model
    // whatever changed the sound.
    const bool on = onboarding_.state->isSoundOn;
    sound_->setText(soundText(on), soundName(on));
}

// Neither dimension depends on the other, which is why measure_vfunc ignores the size it is given
// and measures the row with -1.
Gtk::SizeRequestMode IntroControls::get_request_mode_vfunc() const { return Gtk::SizeRequestMode::CONSTANT_SIZE; }

void IntroControls::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural, int& minimumBaseline,
                                  int& naturalBaseline) const {
    int rowMinimum = 0;
    int rowNatural = 0;
    int ignored = 0;
    row_.measure(orientation, -1, rowMinimum, rowNatural, ignored, ignored);
    // Room for the inset on both sides: a row 28 high asks for 28 + 48 = 76.
    minimum = rowMinimum + static_cast<int>(2 * edgeInset);
    natural = rowNatural + static_cast<int>(2 * edgeInset);
    minimumBaseline = naturalBaseline = -1;
}

void IntroControls::size_allocate_vfunc(int width, int height, int) {
    int minimum = 0;
    int rowWidth = 0;
    int rowHeight = 0;
    int ignored = 0;
    row_.measure(Gtk::Orientation::HORIZONTAL, -1, minimum, rowWidth, ignored, ignored);
    // The height is measured for the width the row is about to get, its natural one.
    row_.measure(Gtk::Orientation::VERTICAL, rowWidth, minimum, rowHeight, ignored, ignored);
    const int inset = static_cast<int>(edgeInset);
    // A row of 200 by 28 in a window of 800 by 600 lands at x = 800 - 24 - 200 = 576 and y = 600 -
    // 24 - 28 = 548. In a window too small for that, the row starts at 0 and never at a negative
    // position.
    const int x = std::max(width - inset - rowWidth, 0);
    const int y = std::max(height - inset - rowHeight, 0);
    row_.size_allocate(Gtk::Allocation(x, y, rowWidth, rowHeight), -1);
    // The controls fill the window, so the buttons' frame moves only when this allocation does.
    Gtk::Widget* root = dynamic_cast<Gtk::Widget*>(get_root());
    graphene_rect_t bounds;
    // The bounds are read after the row is allocated, since they depend on its new position.
    // Without a root or a result, the position within these controls is used, which equals the
    // window position when they fill the window from its origin.
    if (root == nullptr || !gtk_widget_compute_bounds(GTK_WIDGET(row_.gobj()), GTK_WIDGET(root->gobj()), &bounds)) {
        publish(Rect{{static_cast<double>(x), static_cast<double>(y)},
                     {static_cast<double>(rowWidth), static_cast<double>(rowHeight)}});
        return;
    }
    publish(Rect{{bounds.origin.x, bounds.origin.y}, {bounds.size.width, bounds.size.height}});
}

bool IntroControls::contains_vfunc(double x, double y) const {
    // Clicks beside the buttons belong to the film.
    const Gtk::Allocation row = row_.get_allocation();
    // The row's allocation is in this widget's coordinates, like x and y. The right and bottom
    // edges are outside, and the gap between two buttons counts as inside.
    return x >= row.get_x() && y >= row.get_y() && x < row.get_x() + row.get_width() && y < row.get_y() + row.get_height();
}

void IntroControls::publish(const Rect& frame) {
    published_ = frame;
    std::vector<Rect>& frames = filmControlFrames();
    // Compares with the shared list and not with published_, so once the list has been emptied the
    // next allocation fills it again, even with an unchanged frame.
    if (frames.size() == 1 && frames.front() == frame) return;
    // Replaces the whole list, so no frame from before a resize stays behind.
    frames = {frame};
}

}  // namespace velmo
