/*
 * Carries a step from one row to another by drag and drop. The source encodes the step's id under
 * its own MIME type, and the drop side takes that type only from a drag begun in this process. The
 * payload is read asynchronously in chunks, decoded and handed to the drop callback. A read can
 * outlast the controller that began it, so the callback runs only while the controller's shared
 * flag still exists.
 */
#include "app/todos/step_drag_view.hpp"

#include <gdkmm/contentprovider.h>
#include <glibmm/bytes.h>
#include <gtk/gtk.h>
#include <gtkmm/snapshot.h>

#include <memory>
#include <utility>

#include "app/design/raised_surface.hpp"
#include "app/design/text_fonts.hpp"
#include "platform/log/logger.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/text_style.hpp"
#include "ui/todos/todo_pane_look.hpp"

namespace velmo {
namespace {

const Logger& stepDragLog() {
    static const Logger log("velmo", "Todos");
    return log;
}

// Built once on first use, so the source, the drop target and the offer check all compare the same
// string.
const std::string& stepDragMimeType() {
    static const std::string type(StepDrag::kMimeType);
    return type;
}

// One bounded read of a dropped payload, alive until its last chunk has come in.
struct StepDragReading {
    Glib::RefPtr<Gio::InputStream> stream;
    std::string bytes;
    std::function<void(std::optional<StepDrag>)> done;
};

// Reads one chunk and calls itself again until an empty chunk marks the end. The reading passes
// from call to call, and `done` runs once, on failure, at the end or when the payload is too long.
void readStepDragChunk(std::unique_ptr<StepDragReading> reading) {
    // Asks for one byte more than the limit leaves, so that a payload that is too long shows
    // itself. With a limit of 100 and 60 bytes held it asks for 41. At exactly 100 it still asks
    // for 1, since a request for 0 would look like the end of the stream.
    const std::size_t wanted = StepDrag::kMaximumBytes + 1 - reading->bytes.size();
    GInputStream* stream = reading->stream->gobj();
    g_input_stream_read_bytes_async(
        stream, wanted, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back the ownership released to the C callback, so each return below frees the
            // reading.
            std::unique_ptr<StepDragReading> reading(static_cast<StepDragReading*>(data));
            GError* error = nullptr;
            GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
            if (chunk == nullptr) {
                stepDragLog().notice("A dropped step could not be read: %{public}s", error ? error->message : "");
                if (error) g_error_free(error);
                reading->done(std::nullopt);
                return;
            }
            gsize size = 0;
            const auto* data_ = static_cast<const char*>(g_bytes_get_data(chunk, &size));
            // GLib may give a null pointer for empty bytes, which must not reach `append`.
            reading->bytes.append(data_ != nullptr ? data_ : "", size);
            g_bytes_unref(chunk);
            if (size == 0) {
                // Only a complete payload is decoded; the result is empty if it does not hold a
                // step.
                reading->done(StepDrag::decode(reading->bytes));
            } else if (reading->bytes.size() > StepDrag::kMaximumBytes) {
                stepDragLog().notice("A dropped step was longer than %zu bytes and was left", StepDrag::kMaximumBytes);
                reading->stream->close_async([](Glib::RefPtr<Gio::AsyncResult>&) {});
                reading->done(std::nullopt);
            } else {
                readStepDragChunk(std::move(reading));
            }
        },
        reading.release());
}

}  // namespace

StepDragPreview::StepDragPreview(const std::string& title)
    : Glib::ObjectBase("VelmoStepDragPreview"), label_(StepDragPreviewLook::text(title)) {
    label_.set_xalign(0);
    label_.set_single_line_mode(true);
    // Ellipsizing lets the label shrink far below its text, which is why `measure_vfunc` raises
    // the minimum width to the natural one.
    label_.set_ellipsize(Pango::EllipsizeMode::END);
    label_.set_valign(Gtk::Align::CENTER);
    applyTextStyle(label_, TextStyle::rowSubject);
    label_.add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textPrimary));
    label_.set_margin_start(static_cast<int>(StepDragPreviewLook::kPadding));
    label_.set_margin_end(static_cast<int>(StepDragPreviewLook::kPadding));
    setChild(&label_);
}

// The label is a member, so it is unparented before it is destroyed.
StepDragPreview::~StepDragPreview() { setChild(nullptr); }

void StepDragPreview::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                                    int& minimumBaseline, int& naturalBaseline) const {
    SingleChildWidget::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
    if (orientation == Gtk::Orientation::VERTICAL) {
        minimum = natural = static_cast<int>(StepDragPreviewLook::kHeight);
        minimumBaseline = naturalBaseline = -1;
    } else {
        // A drag icon takes its natural width; the title is shown whole.
        minimum = natural;
    }
}

void StepDragPreview::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    raisedSurface(*this, snapshot, Elevation::card, StepDragPreviewLook::kRadius,
                  [&] { snapshot_child(label_, snapshot); });
}

StepDragSource::StepDragSource(Gtk::Widget& row, Current current)
    : row_(row), current_(std::move(current)), source_(Gtk::DragSource::create()) {
    source_->set_actions(Gdk::DragAction::MOVE);
    // Runs ahead of the default handler so that its answer counts. An empty provider means no drag
    // starts. The title is kept here because the icon is built later, in the drag-begin handler.
    source_->signal_prepare().connect(
        [this](double, double) -> Glib::RefPtr<Gdk::ContentProvider> {
            const auto step = current_ ? current_() : std::nullopt;
            if (!step) return {};
            title_ = step->title;
            return content();
        },
        false);
    source_->signal_drag_begin().connect([this](const Glib::RefPtr<Gdk::Drag>& drag) {
        GtkWidget* icon = gtk_drag_icon_get_for_drag(drag->gobj());
        // The preview is managed, so the icon that becomes its parent owns it.
        gtk_drag_icon_set_child(GTK_DRAG_ICON(icon), Gtk::make_managed<StepDragPreview>(title_)->Gtk::Widget::gobj());
    });
    row_.add_controller(source_);
}

// The handlers use this object, so the controller leaves the row here; the row must still be
// alive.
StepDragSource::~StepDragSource() { row_.remove_controller(source_); }

Glib::RefPtr<Gdk::ContentProvider> StepDragSource::content() const {
    const auto step = current_ ? current_() : std::nullopt;
    if (!step) return {};
    const std::string json = StepDrag{step->id}.encode();
    // `Glib::Bytes` copies the text, so the local string may go out of scope.
    return Gdk::ContentProvider::create(stepDragMimeType(), Glib::Bytes::create(json.data(), json.size()));
}

// The MIME type alone is not enough: an offer of the same type from another process is refused.
bool isStepDragOffer(const Glib::RefPtr<Gdk::ContentFormats>& formats, bool beganHere) {
    return beganHere && formats && formats->contain_mime_type(stepDragMimeType());
}

bool isStepDragOffer(const Glib::RefPtr<Gdk::Drop>& drop) {
    // A drop knows its drag only when the drag began in this process.
    return drop && isStepDragOffer(drop->get_formats(), gdk_drop_get_drag(drop->gobj()) != nullptr);
}

// `done` is called later from the main loop, with the step or with nothing.
void readStepDrag(const Glib::RefPtr<Gio::InputStream>& stream, std::function<void(std::optional<StepDrag>)> done) {
    readStepDragChunk(std::make_unique<StepDragReading>(StepDragReading{stream, {}, std::move(done)}));
}

StepDropController::StepDropController(Gtk::Widget& row, Dropped dropped, Highlight highlight)
    : row_(row),
      dropped_(std::move(dropped)),
      highlight_(std::move(highlight)),
      drop_(Gtk::DropTargetAsync::create(Gdk::ContentFormats::create(stepDragMimeType()), Gdk::DragAction::MOVE)) {
    drop_->signal_accept().connect([](const Glib::RefPtr<Gdk::Drop>& drop) { return isStepDragOffer(drop); }, false);
    drop_->signal_drag_enter().connect(
        [this](const Glib::RefPtr<Gdk::Drop>&, double, double) {
            light(true);
            return Gdk::DragAction::MOVE;
        },
        false);
    drop_->signal_drag_leave().connect([this](const Glib::RefPtr<Gdk::Drop>&) { light(false); });
    drop_->signal_drop().connect(
        [this](const Glib::RefPtr<Gdk::Drop>& drop, double, double) {
            // The highlight goes off at once, since the read ends only later.
            light(false);
            if (!isStepDragOffer(drop)) return false;
            // The read may finish after this controller is gone. The weak pointer tells the
            // callbacks so, and the captured `drop` keeps the drop itself alive. Returning true
            // below promises a later `finish`, which both the failure and the success path make.
            const std::weak_ptr<bool> alive = alive_;
            drop->read_async({stepDragMimeType()}, G_PRIORITY_DEFAULT,
                             [this, alive, drop](Glib::RefPtr<Gio::AsyncResult>& result) {
                                 Glib::ustring type;
                                 Glib::RefPtr<Gio::InputStream> stream;
                                 try {
                                     stream = drop->read_finish(result, type);
                                 } catch (const Glib::Error& error) {
                                     stepDragLog().notice("A dropped step could not be read: %{public}s",
                                                          error.what());
                                     // An empty action tells the source that nothing was taken.
                                     drop->finish(Gdk::DragAction(0));
                                     return;
                                 }
                                 readStepDrag(stream, [this, alive, drop](std::optional<StepDrag> step) {
                                     // The drop is finished even when the controller is gone,
                                     // since GTK waits for an answer. Only the callback, which
                                     // belongs to this object, depends on `alive`.
                                     drop->finish(step ? Gdk::DragAction::MOVE : Gdk::DragAction(0));
                                     if (step && !alive.expired()) dropped_(*step);
                                 });
                             });
            return true;
        },
        false);
    row_.add_controller(drop_);
}

StepDropController::~StepDropController() {
    *alive_ = false;
    // Dropping the shared owner makes the weak copies held by pending reads expire, and that
    // expiry is what they test.
    alive_.reset();
    row_.remove_controller(drop_);
}

void StepDropController::light(bool on) {
    // The highlight is optional; without it the drop works unlit.
    if (highlight_) highlight_(on);
}

}  // namespace velmo
