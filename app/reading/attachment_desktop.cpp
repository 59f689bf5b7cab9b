#include "app/reading/attachment_desktop.hpp"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "app/reading/attachment_sniffing.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/resumer.hpp"
#include "ui/reading/address_copy.hpp"
#include "ui/reading/attachment_wording.hpp"
#include "ui/reading/thread_pane_model.hpp"

namespace velmo {

namespace {

constexpr const char* kSaveHereTitle = "Save here";
constexpr const char* kChooseFolderMessage = "Choose where the files go.";
constexpr const char* kSaveTitle = "Save";

using ChosenPath = std::shared_ptr<Resumer<std::optional<std::filesystem::path>>>;

GtkWindow* attachmentDialogParent() {
    GApplication* application = g_application_get_default();
    if (application == nullptr || !GTK_IS_APPLICATION(application)) return nullptr;
    return gtk_application_get_active_window(GTK_APPLICATION(application));
}

// Shows the chooser and resumes the waiting caller once, with the chosen path or none.
void attachmentRunChooser(GtkFileChooserNative* chooser, ChosenPath answer) {
    auto* held = new ChosenPath(std::move(answer));
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                         std::unique_ptr<ChosenPath> answer(static_cast<ChosenPath*>(data));
                         std::optional<std::filesystem::path> chosen;
                         if (response == GTK_RESPONSE_ACCEPT) {
                             if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog))) {
                                 if (char* path = g_file_get_path(file)) {
                                     chosen = std::filesystem::path(path);
                                     g_free(path);
                                 }
                                 g_object_unref(file);
                             }
                         }
                         (*answer)->resume(std::move(chosen));
                         gtk_native_dialog_destroy(dialog);
                         g_object_unref(dialog);
                     }),
                     held);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

asio::awaitable<std::optional<std::filesystem::path>> attachmentChooseFile(std::string name) {
    auto registration = [name](ChosenPath answer) {
        GtkFileChooserNative* chooser =
            gtk_file_chooser_native_new(std::string(AttachmentWording::save).c_str(), attachmentDialogParent(),
                                        GTK_FILE_CHOOSER_ACTION_SAVE, kSaveTitle, nullptr);
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name.c_str());
        gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(chooser), TRUE);
        attachmentRunChooser(chooser, std::move(answer));
    };
    co_return co_await park<std::optional<std::filesystem::path>>(std::move(registration));
}

asio::awaitable<std::optional<std::filesystem::path>> attachmentChooseFolder() {
    auto registration = [](ChosenPath answer) {
        GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
            kChooseFolderMessage, attachmentDialogParent(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, kSaveHereTitle,
            nullptr);
        gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(chooser), TRUE);
        attachmentRunChooser(chooser, std::move(answer));
    };
    co_return co_await park<std::optional<std::filesystem::path>>(std::move(registration));
}

void attachmentOpenWithDefaultApplication(const std::filesystem::path& file) {
    // GIO starts the type's default application: never a shell, never a command line.
    g_app_info_launch_default_for_uri_async(
        attachmentFileURI(file).c_str(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            if (!g_app_info_launch_default_for_uri_finish(result, &error) && error != nullptr) g_error_free(error);
        },
        nullptr);
}

}  // namespace

AttachmentDesktop desktopForAttachments() {
    AttachmentDesktop desktop;
    desktop.open = attachmentOpenWithDefaultApplication;
    desktop.chooseFile = attachmentChooseFile;
    desktop.chooseFolder = attachmentChooseFolder;
    desktop.clipboard = AddressCopy::clipboard();
    desktop.isRiskyContent = AttachmentSniffing::isRiskyFile;
    desktop.files = AsyncRuntime::shared().blocking();
    return desktop;
}

AttachmentActions attachmentActions(const std::shared_ptr<ThreadPaneModel>& pane) {
    return AttachmentActions(AttachmentActions::of(pane), desktopForAttachments());
}

}  // namespace velmo
