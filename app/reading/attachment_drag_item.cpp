#include "app/reading/attachment_drag_item.hpp"

#include <gdk/gdk.h>
#include <glib.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/async/run_on.hpp"
#include "platform/async/task.hpp"
#include "ui/reading/attachment_actions.hpp"
#include "ui/reading/attachment_saving.hpp"

namespace velmo {
namespace {

constexpr const char* kDragURIList = "text/uri-list";

struct DragItemParts {
    AttachmentDragItem item;
    asio::any_io_executor main;
    asio::any_io_executor files;
};

// The copies handed to receivers stay until the process ends: a receiver may read its file well
// after the drop.
std::vector<AttachmentSaving::TemporaryCopy>& dragHandedCopies() {
    static std::vector<AttachmentSaving::TemporaryCopy> copies;
    return copies;
}

std::mutex& dragHandedCopiesMutex() {
    static std::mutex mutex;
    return mutex;
}

asio::awaitable<std::optional<std::filesystem::path>> dragPrivateCopy(std::filesystem::path local,
                                                                      std::string filename) {
    try {
        // The private folder holds the copy under the offered name.
        AttachmentSaving::TemporaryCopy staged = AttachmentSaving::temporaryCopy(local, g_get_tmp_dir());
        std::filesystem::path named = staged.file();
        if (named.filename() != filename) {
            named = AttachmentSaving::exportFile(staged.file(), filename, std::nullopt, staged.folder());
            std::filesystem::remove(staged.file());
        }
        std::lock_guard lock(dragHandedCopiesMutex());
        dragHandedCopies().push_back(std::move(staged));
        co_return named;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}  // namespace
}  // namespace velmo

extern "C" {

struct VelmoAttachmentDragContent {
    GdkContentProvider parent;
    velmo::DragItemParts* parts;
};

struct VelmoAttachmentDragContentClass {
    GdkContentProviderClass parent;
};

G_DEFINE_TYPE(VelmoAttachmentDragContent, velmo_attachment_drag_content, GDK_TYPE_CONTENT_PROVIDER)

}

namespace velmo {
namespace {

asio::awaitable<void> dragWrite(std::shared_ptr<DragItemParts> parts, GTask* task, GOutputStream* stream) {
    std::optional<std::filesystem::path> local = co_await parts->item.fetch();
    std::optional<std::filesystem::path> handed;
    if (local) {
        auto copying = [from = *local, name = parts->item.filename] { return dragPrivateCopy(from, name); };
        handed = co_await runOn(parts->files, std::move(copying));
    }
    if (!handed) {
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "Couldn't download");
        g_object_unref(task);
        g_object_unref(stream);
        co_return;
    }
    auto* line = new std::string(attachmentFileURI(*handed) + "\r\n");
    g_task_set_task_data(task, line, [](gpointer data) { delete static_cast<std::string*>(data); });
    g_output_stream_write_all_async(
        stream, line->data(), line->size(), G_PRIORITY_DEFAULT, g_task_get_cancellable(task),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* written = static_cast<GTask*>(data);
            GError* error = nullptr;
            if (g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, &error)) {
                g_task_return_boolean(written, TRUE);
            } else {
                g_task_return_error(written, error);
            }
            g_object_unref(written);
            g_object_unref(source);
        },
        task);
}

}  // namespace
}  // namespace velmo

extern "C" {

static void velmo_attachment_drag_content_finalize(GObject* object) {
    auto* self = reinterpret_cast<VelmoAttachmentDragContent*>(object);
    delete self->parts;
    G_OBJECT_CLASS(velmo_attachment_drag_content_parent_class)->finalize(object);
}

static GdkContentFormats* velmo_attachment_drag_content_ref_formats(GdkContentProvider*) {
    const char* types[] = {velmo::kDragURIList};
    return gdk_content_formats_new(types, 1);
}

static void velmo_attachment_drag_content_write_async(GdkContentProvider* provider, const char* mimeType,
                                                      GOutputStream* stream, int, GCancellable* cancellable,
                                                      GAsyncReadyCallback callback, gpointer data) {
    GTask* task = g_task_new(provider, cancellable, callback, data);
    if (g_strcmp0(mimeType, velmo::kDragURIList) != 0) {
        g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "Only a file list is offered");
        g_object_unref(task);
        return;
    }
    auto* self = reinterpret_cast<VelmoAttachmentDragContent*>(provider);
    auto parts = std::make_shared<velmo::DragItemParts>(*self->parts);
    g_object_ref(stream);
    auto body = [parts, task, stream] { return velmo::dragWrite(parts, task, stream); };
    velmo::Task::spawn(parts->main, std::move(body));
}

static gboolean velmo_attachment_drag_content_write_finish(GdkContentProvider*, GAsyncResult* result,
                                                           GError** error) {
    return g_task_propagate_boolean(G_TASK(result), error);
}

static void velmo_attachment_drag_content_class_init(VelmoAttachmentDragContentClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = velmo_attachment_drag_content_finalize;
    auto* provider = GDK_CONTENT_PROVIDER_CLASS(klass);
    provider->ref_formats = velmo_attachment_drag_content_ref_formats;
    provider->write_mime_type_async = velmo_attachment_drag_content_write_async;
    provider->write_mime_type_finish = velmo_attachment_drag_content_write_finish;
}

static void velmo_attachment_drag_content_init(VelmoAttachmentDragContent* self) { self->parts = nullptr; }

}

namespace velmo {

Glib::RefPtr<Gdk::ContentProvider> attachmentDragContent(AttachmentDragItem item, asio::any_io_executor main,
                                                         asio::any_io_executor files) {
    auto* made = static_cast<VelmoAttachmentDragContent*>(
        g_object_new(velmo_attachment_drag_content_get_type(), nullptr));
    made->parts = new DragItemParts{std::move(item), std::move(main), std::move(files)};
    return Glib::wrap(GDK_CONTENT_PROVIDER(made), false);
}

}  // namespace velmo
