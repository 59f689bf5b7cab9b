#pragma once
// A thread row of the list: the whole row drawn with Pango and cairo into one image at the
// window's scale, kept as a texture and drawn again only when something it shows has changed.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>

#include <gdkmm/texture.h>
#include <gtkmm/widget.h>

#include "ui/design/layout.hpp"
#include "ui/design/palette.hpp"
#include "ui/threadlist/table_row_view.hpp"
#include "ui/listlayout/thread_row_presentation.hpp"

namespace velmo {

class AppearanceRedraw;
class RowDrawing;

// Thread rows drawn since the process started; the scroll benchmark reads it.
[[nodiscard]] std::int64_t& threadRowDrawCount();

// The row's picture between draws; no toolkit widget, so tests and benchmarks draw it directly.
// Main thread only.
class ThreadRowCanvas {
public:
    struct Environment {
        RowDrawing* drawing = nullptr;  // the process's when null
        std::function<ThreadRowPresentation::Date()> now = [] { return std::chrono::system_clock::now(); };
        // After every draw: the cold-start mark (the first call ends it) when empty.
        std::function<void()> drawn{};
    };

    // The rows that keep their picture from before, at most: those the pointer or the selection
    // left last. A row keeping one holds its image twice, and the list's row views each kept the
    // one of every state a move through them left, for the life of the view.
    static constexpr std::size_t kRowsKeepingPictures = 4;

    ThreadRowCanvas();
    explicit ThreadRowCanvas(Environment environment);
    ~ThreadRowCanvas();
    ThreadRowCanvas(const ThreadRowCanvas&) = delete;
    ThreadRowCanvas& operator=(const ThreadRowCanvas&) = delete;

    // Each setter marks the picture dirty only when its value changes.
    void setPresentation(std::optional<ThreadRowPresentation> presentation);
    void setDensity(Layout::RowDensity density);
    void setSelected(bool selected);
    void setHovered(bool hovered);
    void setShowsFocusRing(bool shows);
    void setCodeCopied(bool copied);
    void setAppearance(Appearance appearance);
    void setSize(Size size);
    void setScale(double scale);
    // Draw again even though nothing changed: a hovered code chip follows its expiry. A row
    // without a login code draws the same picture from the same fields, so it keeps the one it has.
    void markDirty() noexcept {
        isDirty_ = true;
        if (!presentation_ || presentation_->loginCode) contentChanged();
    }

    [[nodiscard]] const std::optional<ThreadRowPresentation>& presentation() const noexcept { return presentation_; }
    [[nodiscard]] Layout::RowDensity density() const noexcept { return density_; }
    [[nodiscard]] bool isSelected() const noexcept { return isSelected_; }
    [[nodiscard]] bool isHovered() const noexcept { return isHovered_; }
    [[nodiscard]] bool showsFocusRing() const noexcept { return showsFocusRing_; }
    [[nodiscard]] bool isCodeCopied() const noexcept { return isCodeCopied_; }
    [[nodiscard]] bool isDirty() const noexcept { return isDirty_; }
    // Whether the picture shows what the row shows now, whatever state it was drawn in.
    [[nodiscard]] bool picturesContent() const noexcept { return surface_ != nullptr && surfaceShowsContent_; }
    [[nodiscard]] Size size() const noexcept { return size_; }
    [[nodiscard]] double scale() const noexcept { return scale_; }
    // The clickable login-code chip as last drawn, in the row's points; none when no code is offered.
    [[nodiscard]] const std::optional<Rect>& codeChipRect() const noexcept { return codeChipRect_; }
    // Whether the row holds a picture from before.
    [[nodiscard]] bool keepsPicture() const noexcept { return kept_.surface != nullptr; }
    // Lets go of every picture: the row draws again when it is next shown.
    void dropPictures() noexcept;

    // Draws when dirty and of positive size; true when the picture changed. A row that cannot draw
    // yet stays dirty; one whose image cannot be made keeps its last picture. A row whose state
    // (selection, hover, focus ring, copied code) goes back to the one of its picture before takes
    // that picture again without drawing, unless what it shows changed since or a login code's
    // chip follows the clock.
    bool render();
    // The last picture: device pixels, premultiplied ARGB.
    [[nodiscard]] cairo_surface_t* surface() const noexcept { return surface_; }
    [[nodiscard]] const Glib::RefPtr<Gdk::Texture>& texture() const noexcept { return texture_; }

private:
    void drawRow(cairo_t* cr);
    void drawCard(cairo_t* cr);
    // The selected row's shadow, card and hairline.
    void drawSelectedCard(cairo_t* cr, Rect card);
    // A change of the row's state, which a picture kept from before may still show.
    template <typename T>
    void change(T& field, const T& value) {
        if (field == value) return;
        field = value;
        isDirty_ = true;
    }
    // A change of what the row shows, or how: no picture from before shows it.
    template <typename T>
    void changeContent(T& field, const T& value) {
        if (field == value) return;
        field = value;
        isDirty_ = true;
        contentChanged();
    }
    [[nodiscard]] unsigned stateBits() const noexcept;
    void contentChanged() noexcept;
    void dropKeptPicture() noexcept;
    // Lists the row as the latest to keep a picture; the earliest past the limit drops its own.
    void noteKeptPicture();

    Environment environment_;
    RowDrawing& drawing_;
    std::optional<ThreadRowPresentation> presentation_;
    Layout::RowDensity density_ = Layout::RowDensity::twoLine;
    bool isSelected_ = false;
    bool isHovered_ = false;
    bool showsFocusRing_ = false;
    bool isCodeCopied_ = false;
    bool isDirty_ = true;
    Appearance appearance_{};
    Size size_{};
    double scale_ = 1;
    std::optional<Rect> codeChipRect_;
    cairo_surface_t* surface_ = nullptr;
    Glib::RefPtr<Gdk::Texture> texture_;
    // The state bits the picture was drawn in, and the picture before it, of the same content:
    // the pointer passing over rows turns each one hovered and back.
    unsigned surfaceState_ = 0;
    bool surfaceShowsContent_ = false;
    struct KeptPicture {
        cairo_surface_t* surface = nullptr;
        Glib::RefPtr<Gdk::Texture> texture;
        std::optional<Rect> codeChipRect;
        unsigned state = 0;
    };
    KeptPicture kept_;
    // Where the row stands among those keeping a picture, while it keeps one.
    std::optional<std::list<ThreadRowCanvas*>::iterator> keptAt_;
};

// The widget: sizes and scales its canvas from its allocation and window, follows the desktop's
// appearance, and reads as its presentation's sentence, selected when it is the selected row.
class ThreadRowView final : public Gtk::Widget, public ThreadRowFace {
public:
    ThreadRowView();
    explicit ThreadRowView(ThreadRowCanvas::Environment environment);
    ~ThreadRowView() override;

    void setPresentation(std::optional<ThreadRowPresentation> presentation);
    void setDensity(Layout::RowDensity density);
    void setSelected(bool selected);
    void setHovered(bool hovered);
    void setShowsFocusRing(bool shows);
    void setCodeCopied(bool copied);
    // A fixed appearance; none follows the desktop.
    void setAppearance(std::optional<Appearance> appearance);
    void markDirty();
    // Draws now a change of state only (the selection moving on after a key), so that the frame
    // that shows it only composes the picture; anything else waits for the frame as before. For a
    // row on screen: the table calls it.
    void drawStateChangeNow();
    // Lets go of the row's pictures while the list holds it far from view.
    void dropPictures() noexcept { canvas_.dropPictures(); }
    // On the row the pointer leaves, before it is filled again: a hovered, unselected row's next
    // picture cross-fades over the old one. Hover-in has no animation.
    void fadeHoverOut() override;
    [[nodiscard]] bool isFadingOut() const noexcept { return fadeFrom_ != nullptr; }

    [[nodiscard]] ThreadRowCanvas& canvas() noexcept { return canvas_; }

    // ThreadRowFace: the swipe is the enclosing swipe frame's, the chip where the canvas drew it.
    const std::optional<ThreadRowState>& rowState() const override { return state_; }
    void showRow(const ThreadRowState& state) override;
    std::optional<ThreadID> swipeThread() const override;
    void endSwipe() override;
    std::optional<Rect> codeChipRect() const override { return canvas_.codeChipRect(); }

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    void changed();
    // Draws the canvas, if it must, at the window's scale and in the row's appearance.
    void renderCanvas();

    ThreadRowCanvas canvas_;
    std::optional<ThreadRowState> state_;
    std::optional<Appearance> fixedAppearance_;
    sigc::connection scaleChange_;
    std::unique_ptr<AppearanceRedraw> appearanceRedraw_;
    // The picture a hover-out fades from, and when the fade began (frame clock, µs; -1 before the
    // first frame).
    Glib::RefPtr<Gdk::Texture> fadeFrom_;
    std::int64_t fadeStart_ = -1;
    double fadeProgress_ = 0;
    guint fadeTick_ = 0;
};

}  // namespace velmo
