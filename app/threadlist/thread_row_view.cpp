/*
 * Paints a thread row into a cairo image and shows that image as a GTK widget. The canvas holds
 * the row's content and state, draws only when something is dirty, and keeps the picture of the
 * previous state so that a return to it, such as the pointer leaving, costs no drawing. The view
 * passes changes to the canvas, queues a redraw, and in its snapshot brings scale and appearance
 * up to date before it renders. A hover fade blends the old texture into the new one. The list of
 * rows that keep a second picture is shared by all canvases, which bounds the memory they use.
 */
#include "app/threadlist/thread_row_view.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <gdkmm/frameclock.h>
#include <gtkmm/snapshot.h>

#include "app/design/list_wrapper_name.hpp"
#include "app/design/token_colors.hpp"
#include "app/threadlist/row_drawing.hpp"
#include "app/threadlist/row_swipe_frame.hpp"
#include "ui/debug/cold_start_timing.hpp"
#include "ui/design/spacing.hpp"
#include "ui/design/timing_curve.hpp"
#include "ui/threadlist/thread_row_picture.hpp"
#include "ui/listlayout/login_code_wording.hpp"

namespace velmo {
namespace {

constexpr double kRowCardRadius = 12;
constexpr double kRowFocusRadius = 11;
constexpr double kRowDotSide = 6;
constexpr double kRowDotX = 17;
constexpr double kRowChipMinSubject = 140;
// The hover-out cross-fade.
constexpr double kRowHoverOutDuration = 0.12;
constexpr TimingCurve kRowHoverOutCurve{0, 0, 0.58, 1};
// Cairo's image surfaces stop at this side.
constexpr double kRowMaxPixels = 32767;

// A rounded rectangle whose corners may be elliptical: rx across, ry down.
void rowRoundedRect(cairo_t* cr, Rect rect, double rx, double ry) {
    const double x = rect.origin.x;
    const double y = rect.origin.y;
    const double w = rect.size.width;
    const double h = rect.size.height;
    cairo_new_path(cr);
    // A zero radius would scale cairo by zero, which puts the context into an error state, so
    // square corners take a path of their own.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Draws a unit circle's arc under a scaled transform, which makes it elliptical. The restore
    // leaves the finished path as it is but brings the old transform back, so a later stroke has
    // an even width.
    const auto corner = [cr, rx, ry](double cx, double cy, double from, double to) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, to);
        cairo_restore(cr);
    };
    // Clockwise from the top right. cairo_arc joins each arc to the end of the one before with a
    // straight line, and these lines are the sides.
    corner(x + w - rx, y + ry, -M_PI / 2, 0);
    corner(x + w - rx, y + h - ry, 0, M_PI / 2);
    corner(x + rx, y + h - ry, M_PI / 2, M_PI);
    corner(x + rx, y + ry, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Moves each side in by the given amount. A rectangle 4 wide inset by 3 gets width 0 rather than
// -2.
Rect rowInset(Rect rect, double by) {
    return {{rect.origin.x + by, rect.origin.y + by},
            {std::max(0.0, rect.size.width - 2 * by), std::max(0.0, rect.size.height - 2 * by)}};
}

// Each axis is limited separately: radius 12 on a card 100 by 16 gives corners 12 across and 8
// down.
void rowCardPath(cairo_t* cr, Rect rect, double radius) {
    rowRoundedRect(cr, rect, std::min(radius, rect.size.width / 2), std::min(radius, rect.size.height / 2));
}

// Unlike the card, a chip takes one radius for both axes, so its corners stay circular.
void rowChipPath(cairo_t* cr, Rect rect) {
    const double radius = std::min({Radius::chip, rect.size.width / 2, rect.size.height / 2});
    rowRoundedRect(cr, rect, radius, radius);
}

}  // namespace

// Counts pictures really drawn; a render() that reuses a picture doesn't add to it. It returns a
// reference, so a caller can also set it.
std::int64_t& threadRowDrawCount() {
    static std::int64_t count = 0;
    return count;
}

ThreadRowCanvas::ThreadRowCanvas() : ThreadRowCanvas(Environment{}) {}

// The drawing is picked from the member, not the parameter, which has been moved from by then.
// This needs environment_ to be declared before drawing_.
ThreadRowCanvas::ThreadRowCanvas(Environment environment)
    : environment_(std::move(environment)),
      drawing_(environment_.drawing ? *environment_.drawing : RowDrawing::shared()) {}

// The kept picture has to go through dropKeptPicture(), as the shared list would otherwise still
// point at this canvas.
ThreadRowCanvas::~ThreadRowCanvas() {
    if (surface_) cairo_surface_destroy(surface_);
    dropKeptPicture();
}

void ThreadRowCanvas::setPresentation(std::optional<ThreadRowPresentation> presentation) {
    changeContent(presentation_, presentation);
}
void ThreadRowCanvas::setDensity(Layout::RowDensity density) { changeContent(density_, density); }
void ThreadRowCanvas::setSelected(bool selected) { change(isSelected_, selected); }
void ThreadRowCanvas::setHovered(bool hovered) { change(isHovered_, hovered); }
void ThreadRowCanvas::setShowsFocusRing(bool shows) { change(showsFocusRing_, shows); }
void ThreadRowCanvas::setCodeCopied(bool copied) { change(isCodeCopied_, copied); }
void ThreadRowCanvas::setAppearance(Appearance appearance) { changeContent(appearance_, appearance); }
void ThreadRowCanvas::setSize(Size size) { changeContent(size_, size); }
// Zero, negative and NaN scales all fail the comparison and become 1, so later divisions by the
// scale are sound.
void ThreadRowCanvas::setScale(double scale) { changeContent(scale_, scale > 0 ? scale : 1.0); }

// Packs the four states that change the look without changing the content. Selected with a focus
// ring is 1 + 4 = 5; two pictures of the same content are interchangeable when these numbers
// match.
unsigned ThreadRowCanvas::stateBits() const noexcept {
    return (isSelected_ ? 1U : 0U) | (isHovered_ ? 2U : 0U) | (showsFocusRing_ ? 4U : 0U) | (isCodeCopied_ ? 8U : 0U);
}

// The current image stays, so the row still has something to show until the next render, but it
// may no longer be reused or kept as a picture of the content.
void ThreadRowCanvas::contentChanged() noexcept {
    dropKeptPicture();
    surfaceShowsContent_ = false;
}

namespace {

// The rows keeping a picture from before, the one that kept it last at the back. Main thread only.
std::list<ThreadRowCanvas*>& rowsKeepingPictures() {
    static std::list<ThreadRowCanvas*> rows;
    return rows;
}

}  // namespace

// Releases the image and the texture and takes the row off the shared list. It does nothing
// harmful when no picture is kept, so callers needn't check.
void ThreadRowCanvas::dropKeptPicture() noexcept {
    if (kept_.surface) cairo_surface_destroy(kept_.surface);
    kept_ = {};
    if (keptAt_) rowsKeepingPictures().erase(*std::exchange(keptAt_, std::nullopt));
}

// Gives up the shown picture too and marks the canvas dirty, so the next render() with a usable
// size draws from nothing.
void ThreadRowCanvas::dropPictures() noexcept {
    dropKeptPicture();
    if (surface_) cairo_surface_destroy(std::exchange(surface_, nullptr));
    texture_.reset();
    surfaceShowsContent_ = false;
    isDirty_ = true;
}

// Moves this row to the back as the latest keeper, then drops pictures from the front until the
// limit holds. The loop ends because dropKeptPicture() erases the row's own entry, which is why
// keptAt_ must be set before it runs.
void ThreadRowCanvas::noteKeptPicture() {
    auto& rows = rowsKeepingPictures();
    if (keptAt_) rows.erase(*keptAt_);
    keptAt_ = rows.insert(rows.end(), this);
    while (rows.size() > kRowsKeepingPictures) rows.front()->dropKeptPicture();
}

// Tries the cheapest way first: nothing dirty, then the shown picture still right, then the kept
// picture swapped in, and only then a new drawing. Returns true when the shown picture has
// changed. The dirty flag is cleared before the image is made, so a failed attempt isn't repeated
// until something marks the canvas dirty again.
bool ThreadRowCanvas::render() {
    if (!isDirty_ || !(size_.width > 0) || !(size_.height > 0)) return false;
    isDirty_ = false;
    // A login code's chip shows or hides by the clock, so its pictures are never taken again.
    const bool keepsPictures = presentation_ && !presentation_->loginCode;
    const unsigned state = stateBits();
    if (keepsPictures && surface_ && surfaceShowsContent_ && surfaceState_ == state) return false;
    if (keepsPictures && kept_.surface && kept_.state == state) {
        // Image, texture, chip rectangle and state describe one picture and must be swapped
        // together. The picture shown until now becomes the kept one, so hovering in and out can
        // go on without drawing.
        std::swap(surface_, kept_.surface);
        std::swap(texture_, kept_.texture);
        std::swap(codeChipRect_, kept_.codeChipRect);
        std::swap(surfaceState_, kept_.state);
        noteKeptPicture();
        return true;
    }
    // The image is in device pixels: a row of 500 by 72 at scale 2 becomes 1000 by 144.
    const double width = std::round(size_.width * scale_);
    const double height = std::round(size_.height * scale_);
    // A size no image can hold keeps the last picture, like an image that cannot be made.
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1 || height < 1 || width > kRowMaxPixels ||
        height > kRowMaxPixels) {
        return false;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    // drawRow() overwrites the chip rectangle, so the one that belongs to the old picture is saved
    // first.
    const std::optional<Rect> shownChip = codeChipRect_;
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale_, scale_);
    drawing_.prepare(cr);
    drawRow(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // The picture before stays for a return to its state; none is kept across a change of content.
    dropKeptPicture();
    // Only a picture of the present content may be kept. Its image reference passes to kept_,
    // while in the other case it is released here; a texture made from it holds a reference of its
    // own.
    if (surface_ && keepsPictures && surfaceShowsContent_) {
        kept_ = {surface_, std::move(texture_), shownChip, surfaceState_};
        noteKeptPicture();
    } else if (surface_) {
        cairo_surface_destroy(surface_);
    }
    surface_ = surface;
    surfaceState_ = state;
    surfaceShowsContent_ = true;

    // The byte length follows the stride, not the width, as image rows may be padded. With a
    // stride of 4000 and 144 rows it is 576000 bytes.
    const int stride = cairo_image_surface_get_stride(surface_);
    // The texture shares the image's pixels, which no later draw touches: each draw makes a new one.
    GBytes* bytes = g_bytes_new_with_free_func(
        cairo_image_surface_get_data(surface_), static_cast<gsize>(stride) * static_cast<gsize>(height),
        [](gpointer image) { cairo_surface_destroy(static_cast<cairo_surface_t*>(image)); },
        cairo_surface_reference(surface_));
    // cairo's ARGB32 is premultiplied, in native byte order.
    const auto format =
        G_BYTE_ORDER == G_LITTLE_ENDIAN ? GDK_MEMORY_B8G8R8A8_PREMULTIPLIED : GDK_MEMORY_A8R8G8B8_PREMULTIPLIED;
    texture_ = Glib::wrap(gdk_memory_texture_new(static_cast<int>(width), static_cast<int>(height), format, bytes,
                                                 static_cast<gsize>(stride)));
    // The texture holds its own reference to the bytes, and the bytes hold one to the image. The
    // pixels therefore live as long as the texture, even after the canvas has let go of the
    // surface.
    g_bytes_unref(bytes);
    if (environment_.drawn) {
        environment_.drawn();
    } else {
        noteFirstRowDrawn();
    }
    ++threadRowDrawCount();
    return true;
}

void ThreadRowCanvas::drawCard(cairo_t* cr) {
    const Rect card = ThreadRowGeometry::card(size_);
    if (isSelected_) {
        // Draws in row coordinates and works on any context, so it can fill the kept image or
        // paint straight into the row.
        const auto drawSelected = [this, card](cairo_t* into) { drawSelectedCard(into, card); };
        // Drawn once into the kept image unless the row's size is not whole device pixels.
        const double width = size_.width * scale_;
        // At scale 1.5 a height of 72 gives 108 whole pixels and can use the kept image; 71 gives
        // 106.5 and is drawn directly.
        const double height = size_.height * scale_;
        cairo_surface_t* ground = width == std::round(width) && height == std::round(height)
                                      ? drawing_.keptGround(size_, scale_, appearance_, drawSelected)
                                      : nullptr;
        if (ground != nullptr) {
            cairo_save(cr);
            // The kept ground is in device pixels while the context is scaled, so the scale is
            // undone to paint it pixel for pixel.
            cairo_scale(cr, 1 / scale_, 1 / scale_);
            cairo_set_source_surface(cr, ground, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        } else {
            drawSelected(cr);
        }
    } else if (isHovered_) {
        rowCardPath(cr, card, kRowCardRadius);
        drawing_.setSource(cr, ColorToken::fillHover, appearance_);
        cairo_fill(cr);
    }
    if (showsFocusRing_) {
        // A 2-point line centred 1 point inside the card ends exactly at the card's edge. The
        // radius is 1 smaller than the card's, which keeps the curves parallel.
        rowCardPath(cr, rowInset(card, 1), kRowFocusRadius);
        drawing_.setSource(cr, ColorToken::accent, appearance_);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

void ThreadRowCanvas::drawSelectedCard(cairo_t* cr, Rect card) {
    if (!appearance_.isDark) {
        // A soft shadow one point down: cairo has no blur, so rings of fading black stand in for
        // a 3-point blur.
        constexpr int kRings = 6;
        cairo_save(cr);
        cairo_translate(cr, 0, 1);
        for (int ring = kRings; ring >= 1; --ring) {
            // The spread runs from 3 down to 0.5, so the rings reach 1.5 to 0.25 points beyond
            // each side. Each adds 0.01 of black; where all six overlap it comes to nearly 0.06,
            // and it thins outwards.
            const double spread = 3.0 * ring / kRings;
            Rect grown{{card.origin.x - spread / 2, card.origin.y - spread / 2},
                       {card.size.width + spread, card.size.height + spread}};
            rowCardPath(cr, grown, kRowCardRadius + spread / 2);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.06 / kRings);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    rowCardPath(cr, card, kRowCardRadius);
    drawing_.setSource(cr, ColorToken::surfaceRaised, appearance_);
    cairo_fill(cr);
    // A line one device pixel wide, set half a pixel in, covers exactly the outermost pixel. At
    // scale 2 that is an inset of 0.25 and a width of 0.5.
    rowCardPath(cr, rowInset(card, 0.5 / scale_), kRowCardRadius);
    drawing_.setSource(cr, ColorToken::separator, appearance_);
    cairo_set_line_width(cr, 1 / scale_);
    cairo_stroke(cr);
}

// Lays the second line out from the right: the login-code chip sets a limit, the trailing marks
// start from it and set their own, and the subject gets what remains. This order must hold, since
// each step needs the limit of the one before. The chip rectangle is cleared first, so a row
// without a presentation has none.
void ThreadRowCanvas::drawRow(cairo_t* cr) {
    codeChipRect_.reset();
    if (!presentation_) return;
    const ThreadRowPresentation& p = *presentation_;
    drawCard(cr);

    const ThreadRowRuns runs(p);
    const RowLine trailing = drawing_.line(runs.trailing, appearance_);
    // The columns are given the trailing width rounded up, for example 48 for 47.3, while the text
    // is placed by its exact width and so ends at the column's right edge.
    const ThreadRowGeometry geometry(size_, density_, std::ceil(trailing.width));
    const double capHeight = drawing_.subjectCapHeight();
    const ThreadRowLines lines(density_, size_.height, capHeight, scale_);
    const double s0 = geometry.subjectLine.minX;
    const double s1 = geometry.subjectLine.maxX;
    const auto measure = drawing_.measurer();

    if (p.isUnread) {
        // The new path stops cairo from joining the dot to a point left by earlier drawing. The
        // dot spans 17 to 23, centred at 20.
        cairo_new_path(cr);
        cairo_arc(cr, kRowDotX + kRowDotSide / 2, lines.firstCenter, kRowDotSide / 2, 0, 2 * M_PI);
        drawing_.setSource(cr, ColorToken::accent, appearance_);
        cairo_fill(cr);
    }
    // The trailing text is never cut: a long failure narrows the columns instead.
    drawing_.drawLineWhole(cr, trailing, geometry.time.maxX - trailing.width, lines.firstBaseline);

    const bool twoLine = density_ == Layout::RowDensity::twoLine;
    const auto drawSender = [&] {
        const RowLine sender = drawing_.fitWithSuffix(runs.sender, geometry.sender.width(), appearance_);
        drawing_.drawLine(cr, sender, geometry.sender.minX, lines.firstBaseline);
    };
    if (twoLine) drawSender();

    // The login-code chip, then the labels, the attachment and the space chips, right to left.
    const double baseline = lines.secondBaseline;
    const double center = lines.secondCenter;
    const CodeChipPlan chip =
        planLoginCode(p, s0, s1, center, isHovered_, isCodeCopied_, environment_.now(), measure);
    if (chip.rect && chip.shown != CodeChipPlan::Shown::hidden) {
        rowChipPath(cr, *chip.rect);
        drawing_.setSource(cr, isSelected_ ? ColorToken::surfaceSelected : ColorToken::fillQuiet, appearance_);
        cairo_fill(cr);
        const double chipCenter = chip.rect->origin.x + chip.rect->size.width / 2;
        if (chip.shown == CodeChipPlan::Shown::copied) {
            // Icon and word are centred as one group: the icon begins at x and the word follows
            // after the icon's width and gap.
            const double x = chipCenter - chip.copiedWidth / 2;
            drawing_.drawIcon(cr, Icon::done, false, scale_, {x, center - 8}, ColorToken::textSecondary, appearance_);
            const RowLine copied = drawing_.line(
                RowRun(LoginCodeWording::copied, RowFont::metaDigits, ColorToken::textSecondary), appearance_);
            drawing_.drawLine(cr, copied, x + CodeChipPlan::kIconAndGap, baseline);
        } else {
            const RowLine code =
                drawing_.line(RowRun(chip.codeText, RowFont::metaDigits, ColorToken::textSecondary), appearance_);
            drawing_.drawLine(cr, code, chipCenter - chip.codeWidth / 2, baseline);
        }
    }
    // Set even when no chip was painted, so the rectangle always belongs to the picture just
    // drawn.
    codeChipRect_ = chip.clickTarget();

    const TrailingMarksPlan marks = planTrailingMarks(p, chip.limit, s0, s0 + kRowChipMinSubject, center, measure);
    for (const auto& label : marks.labels) {
        const RowRun run(label.text, RowFont::meta, ColorToken::textTertiary);
        drawing_.drawLine(cr, drawing_.fitMiddle(run, label.width, appearance_), label.x, baseline);
    }
    if (marks.attachment) {
        drawing_.drawIcon(cr, Icon::attachment, false, scale_, marks.attachment->origin, ColorToken::textTertiary,
                          appearance_);
    }
    for (const auto& spaceChip : marks.chips) {
        rowChipPath(cr, spaceChip.rect);
        drawing_.setSource(cr, ColorToken::fillQuiet, appearance_);
        cairo_fill(cr);
        const RowRun run(spaceChip.text, spaceChip.isOverflow ? RowFont::metaDigits : RowFont::meta,
                         ColorToken::textSecondary);
        // The text loses the whole padding in width and starts half of it in, which leaves equal
        // room on both sides.
        const double room = spaceChip.rect.size.width - TrailingMarksPlan::kChipPadding;
        drawing_.drawLine(cr, drawing_.fit(run, room, run.text.size() - 1, appearance_),
                          spaceChip.rect.origin.x + TrailingMarksPlan::kChipPadding / 2, baseline);
    }

    if (!twoLine) drawSender();
    // Never negative: with the subject at 200 to 480, a limit of 380 leaves 180, and a limit of
    // 150 leaves 0, so nothing is drawn.
    const double subjectWidth = std::max(std::min(s1, marks.limit), s0) - s0;
    if (subjectWidth > 0) {
        drawing_.drawLine(cr, drawing_.fitWithSuffix(runs.subject, subjectWidth, appearance_), s0, baseline);
    }
}

ThreadRowView::ThreadRowView() : ThreadRowView(ThreadRowCanvas::Environment{}) {}

ThreadRowView::ThreadRowView(ThreadRowCanvas::Environment environment)
    : Glib::ObjectBase("VelmoThreadRowView"), canvas_(std::move(environment)) {
    set_overflow(Gtk::Overflow::HIDDEN);
    // A redraw is enough here, because renderCanvas() reads the new scale factor itself.
    scaleChange_ = property_scale_factor().signal_changed().connect([this] { queue_draw(); });
    appearanceRedraw_ = std::make_unique<AppearanceRedraw>(GTK_WIDGET(gobj()));
    g_object_set(gobj(), "accessible-role", GTK_ACCESSIBLE_ROLE_LIST_ITEM, nullptr);
    gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_SELECTED, FALSE, -1);
    // A row the list moves into another wrapper is shown there again: that wrapper takes its name.
    signal_map().connect([this] {
        const auto& presentation = canvas_.presentation();
        const std::string label = presentation ? presentation->accessibilityLabel() : std::string();
        nameListWrapper(*this, presentation ? &label : nullptr);
    });
}

ThreadRowView::~ThreadRowView() {
    scaleChange_.disconnect();
    // A row the toolkit finalized (the list let go of it mid-fade) took its tick callback with it.
    if (fadeTick_ != 0 && gobj()) remove_tick_callback(fadeTick_);
}

// The accessible label and the wrapper's name are set from the argument before it is moved into
// the canvas. An equal presentation returns early and leaves both untouched.
void ThreadRowView::setPresentation(std::optional<ThreadRowPresentation> presentation) {
    if (presentation == canvas_.presentation()) return;
    if (presentation) {
        const std::string label = presentation->accessibilityLabel();
        gtk_accessible_update_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str(), -1);
        nameListWrapper(*this, &label);
    } else {
        gtk_accessible_reset_property(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL);
        nameListWrapper(*this, nullptr);
    }
    canvas_.setPresentation(std::move(presentation));
    changed();
}

void ThreadRowView::setDensity(Layout::RowDensity density) {
    canvas_.setDensity(density);
    changed();
}

void ThreadRowView::setSelected(bool selected) {
    // Compared before the canvas takes the new value; afterwards the two would be equal and the
    // change would not be announced.
    if (selected != canvas_.isSelected()) {
        gtk_accessible_update_state(GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_STATE_SELECTED, selected ? TRUE : FALSE, -1);
    }
    canvas_.setSelected(selected);
    changed();
}

void ThreadRowView::setHovered(bool hovered) {
    canvas_.setHovered(hovered);
    changed();
}

void ThreadRowView::setShowsFocusRing(bool shows) {
    canvas_.setShowsFocusRing(shows);
    changed();
}

void ThreadRowView::setCodeCopied(bool copied) {
    canvas_.setCodeCopied(copied);
    changed();
}

void ThreadRowView::showRow(const ThreadRowState& state) {
    state_ = state;
    setPresentation(state.presentation);
    setDensity(state.density);
    setSelected(state.isSelectedRow);
    setHovered(state.isHovered);
    setShowsFocusRing(state.showsFocusRing);
    setCodeCopied(state.isCodeCopied);
    // Asked again with the same state (a hovered code chip), the row still draws afresh.
    markDirty();
}

namespace {

// Walks up from the parent to the nearest swipe frame, or returns null when the row isn't inside
// one. The cast lets the const swipeThread() share this with endSwipe(), which needs a frame it
// can change.
RowSwipeFrame* enclosingSwipeFrame(const Gtk::Widget& view) {
    for (auto* at = const_cast<Gtk::Widget&>(view).get_parent(); at != nullptr; at = at->get_parent()) {
        if (auto* frame = dynamic_cast<RowSwipeFrame*>(at)) return frame;
    }
    return nullptr;
}

}  // namespace

std::optional<ThreadID> ThreadRowView::swipeThread() const {
    const auto* frame = enclosingSwipeFrame(*this);
    if (!frame || !frame->swipe()) return std::nullopt;
    return frame->swipe()->swipeThread();
}

void ThreadRowView::endSwipe() {
    if (auto* frame = enclosingSwipeFrame(*this); frame && frame->swipe()) frame->swipe()->endSwipe();
}

void ThreadRowView::setAppearance(std::optional<Appearance> appearance) {
    fixedAppearance_ = appearance;
    changed();
}

void ThreadRowView::markDirty() {
    canvas_.markDirty();
    queue_draw();
}

// Must be called while the canvas still counts as hovered, since it takes the current texture as
// the picture to fade from. Selected rows don't fade. A call during a fade starts it again on the
// tick callback already running.
void ThreadRowView::fadeHoverOut() {
    if (!canvas_.isHovered() || canvas_.isSelected() || !canvas_.texture()) return;
    fadeFrom_ = canvas_.texture();
    fadeStart_ = -1;
    fadeProgress_ = 0;
    if (fadeTick_ != 0) return;
    fadeTick_ = add_tick_callback([this](const Glib::RefPtr<Gdk::FrameClock>& clock) {
        // The start is taken from the first frame, so a late first frame doesn't skip part of the
        // fade. Frame times are in microseconds: 60000 later is 0.06 s, half of the 0.12 s, so the
        // curve is asked for 0.5.
        if (fadeStart_ < 0) fadeStart_ = clock->get_frame_time();
        const double elapsed = static_cast<double>(clock->get_frame_time() - fadeStart_) / 1e6;
        fadeProgress_ = kRowHoverOutCurve.value(elapsed / kRowHoverOutDuration);
        queue_draw();
        if (elapsed < kRowHoverOutDuration) return true;
        fadeFrom_.reset();
        // Returning false makes GTK remove the callback, so the id is cleared first and the
        // destructor won't remove it a second time.
        fadeTick_ = 0;
        return false;
    });
}

// Draws ahead of the next snapshot, which then finds the canvas clean unless something has changed
// since. An unmapped row is left alone, as nobody sees it.
void ThreadRowView::drawStateChangeNow() {
    if (!canvas_.isDirty() || !canvas_.picturesContent() || !get_mapped()) return;
    renderCanvas();
}

// Scale and appearance are set before rendering because either can make the present picture
// outdated. A fixed appearance takes precedence over the current one.
void ThreadRowView::renderCanvas() {
    canvas_.setScale(get_scale_factor());
    canvas_.setAppearance(fixedAppearance_ ? *fixedAppearance_ : currentAppearance());
    canvas_.render();
}

void ThreadRowView::changed() {
    if (canvas_.isDirty()) queue_draw();
}

void ThreadRowView::size_allocate_vfunc(int width, int height, int) {
    canvas_.setSize({static_cast<double>(width), static_cast<double>(height)});
}

void ThreadRowView::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    renderCanvas();
    const auto& texture = canvas_.texture();
    if (!texture) return;
    const Size size = canvas_.size();
    graphene_rect_t bounds;
    graphene_rect_init(&bounds, 0, 0, static_cast<float>(size.width), static_cast<float>(size.height));
    // While the new state isn't drawn yet, or the hovered picture has come back, both textures are
    // the same and there is nothing to blend.
    if (fadeFrom_ && fadeFrom_ != texture) {
        // The first pop closes the picture faded from and the second the one faded to, so both are
        // needed. Progress 0 shows the old picture, 1 the new.
        gtk_snapshot_push_cross_fade(snapshot->gobj(), fadeProgress_);
        gtk_snapshot_append_texture(snapshot->gobj(), fadeFrom_->gobj(), &bounds);
        gtk_snapshot_pop(snapshot->gobj());
        gtk_snapshot_append_texture(snapshot->gobj(), texture->gobj(), &bounds);
        gtk_snapshot_pop(snapshot->gobj());
        return;
    }
    // The software renderer turns a texture into a new image on every frame that shows it, so a
    // frame that redraws the list would copy every row; a cairo node paints the row's image as is.
    // The other renderers keep a texture on the graphics card between frames.
    GtkNative* native = gtk_widget_get_native(gobj());
    // A widget outside any window has no native and so no renderer; it falls through to the plain
    // texture.
    GskRenderer* renderer = native != nullptr ? gtk_native_get_renderer(native) : nullptr;
    cairo_surface_t* image = canvas_.surface();
    if (renderer != nullptr && GSK_IS_CAIRO_RENDERER(renderer) && image != nullptr) {
        const int imageWidth = cairo_image_surface_get_width(image);
        const int imageHeight = cairo_image_surface_get_height(image);
        if (imageWidth > 0 && imageHeight > 0) {
            cairo_t* cr = gtk_snapshot_append_cairo(snapshot->gobj(), &bounds);
            // The image is in device pixels and may be from before a resize: it fills the bounds,
            // as the texture would.
            cairo_scale(cr, size.width / imageWidth, size.height / imageHeight);
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            return;
        }
    }
    gtk_snapshot_append_texture(snapshot->gobj(), texture->gobj(), &bounds);
}

}  // namespace velmo
