/* A window titled "Drag source" whose label starts a drag of the files named on the command line,
 * offered as the desktop's file list, so a check can drop real files on another program by moving
 * the pointer with xdotool. Usage: drag_source FILE... */
#include <gtk/gtk.h>

static GdkContentProvider *offer_files(GtkDragSource *source, double x, double y, gpointer data) {
    (void)source;
    (void)x;
    (void)y;
    GSList *files = NULL;
    for (char **path = data; *path != NULL; ++path) files = g_slist_append(files, g_file_new_for_path(*path));
    GdkFileList *list = gdk_file_list_new_from_list(files);
    g_slist_free_full(files, g_object_unref);
    GdkContentProvider *provider = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list);
    g_boxed_free(GDK_TYPE_FILE_LIST, list);
    return provider;
}

static void activate(GtkApplication *application, gpointer data) {
    GtkWidget *window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), "Drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 120);
    GtkWidget *label = gtk_label_new("Drag me");
    GtkDragSource *source = gtk_drag_source_new();
    gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
    g_signal_connect(source, "prepare", G_CALLBACK(offer_files), data);
    gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));
    gtk_window_set_child(GTK_WINDOW(window), label);
    gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char **argv) {
    (void)argc;  /* the files are the drag's, not options */
    GtkApplication *application = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), argv + 1);
    const int status = g_application_run(G_APPLICATION(application), 1, argv);
    g_object_unref(application);
    return status;
}
