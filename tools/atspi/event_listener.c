/* Prints the events one running application sends on the accessibility bus, as a client that only
 * subscribes meets them: it never asks the application anything, so it never walks its tree.
 *
 *   event_listener PID [SECONDS]
 *
 * Each event is one line, tab-separated: its type as clients name it
 * ("object:property-change:accessible-description", "object:state-changed:focused",
 * "window:activate"), its two numbers, its data (a text as it is; an object as its path; anything
 * else in GVariant's text form) and the path of the object it is about. "listening" goes to
 * standard error once the subscription stands. It runs for SECONDS (default 60) or until killed,
 * and exits 1 when there is no accessibility bus. Texts are printed with each run of white space,
 * new lines and tabs included, as one space. */

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <gio/gio.h>

#define EVENT_PREFIX "org.a11y.atspi.Event."

static guint32 wanted_pid;
/* Sender (a unique bus name) to its process id, asked of the bus daemon once per sender. */
static GHashTable* pids;
static GDBusConnection* bus;

static void print_text(const char* text) {
    gboolean space = FALSE;
    for (const char* c = text; *c != '\0'; c++) {
        if (isspace((unsigned char)*c)) {
            space = TRUE;
            continue;
        }
        if (space) putchar(' ');
        space = FALSE;
        putchar(*c);
    }
}

static guint32 pid_of(const char* sender) {
    gpointer known = g_hash_table_lookup(pids, sender);
    if (known != NULL) return GPOINTER_TO_UINT(known);
    guint32 pid = 0;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                                  g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, NULL, NULL);
    if (reply != NULL) {
        g_variant_get(reply, "(u)", &pid);
        g_variant_unref(reply);
    }
    /* 0 stands for "unknown" in the table: a sender the daemon could not name is asked again. */
    if (pid != 0) g_hash_table_insert(pids, g_strdup(sender), GUINT_TO_POINTER(pid));
    return pid;
}

/* "PropertyChange" reads "property-change", as clients spell an event's kind. */
static void print_kind(const char* member) {
    for (const char* c = member; *c != '\0'; c++) {
        if (isupper((unsigned char)*c)) {
            if (c != member) putchar('-');
            putchar(tolower((unsigned char)*c));
        } else {
            putchar(*c);
        }
    }
}

static void on_event(GDBusConnection* connection, const char* sender, const char* path, const char* interface,
                     const char* member, GVariant* parameters, gpointer data) {
    (void)connection;
    (void)data;
    if (sender == NULL || !g_str_has_prefix(interface, EVENT_PREFIX)) return;
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(siiva{sv})")) &&
        !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(siiv(so))"))) {
        return;
    }
    if (pid_of(sender) != wanted_pid) return;
    const char* detail = NULL;
    gint32 detail1 = 0;
    gint32 detail2 = 0;
    GVariant* any = NULL;
    g_variant_get_child(parameters, 0, "&s", &detail);
    g_variant_get_child(parameters, 1, "i", &detail1);
    g_variant_get_child(parameters, 2, "i", &detail2);
    g_variant_get_child(parameters, 3, "v", &any);
    char* type = g_ascii_strdown(interface + strlen(EVENT_PREFIX), -1);
    printf("%s:", type);
    g_free(type);
    print_kind(member);
    if (detail[0] != '\0') printf(":%s", detail);
    printf("\t%d\t%d\t", detail1, detail2);
    if (g_variant_is_of_type(any, G_VARIANT_TYPE_STRING)) {
        print_text(g_variant_get_string(any, NULL));
    } else if (g_variant_is_of_type(any, G_VARIANT_TYPE("(so)"))) {
        const char* object = NULL;
        g_variant_get_child(any, 1, "&o", &object);
        fputs(object, stdout);
    } else {
        char* printed = g_variant_print(any, FALSE);
        print_text(printed);
        g_free(printed);
    }
    g_variant_unref(any);
    printf("\t%s\n", path);
    fflush(stdout);
}

/* The address of the accessibility bus, which the session bus's org.a11y.Bus hands out. */
static char* accessibility_address(void) {
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, NULL);
    if (session == NULL) return NULL;
    GVariant* reply =
        g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", NULL,
                                    G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 20000, NULL, NULL);
    g_object_unref(session);
    if (reply == NULL) return NULL;
    char* address = NULL;
    g_variant_get(reply, "(s)", &address);
    g_variant_unref(reply);
    return address;
}

static gboolean quit(gpointer loop) {
    g_main_loop_quit(loop);
    return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: %s PID [SECONDS]\n", argv[0]);
        return 2;
    }
    wanted_pid = (guint32)strtoul(argv[1], NULL, 10);
    const guint seconds = argc == 3 ? (guint)strtoul(argv[2], NULL, 10) : 60;
    char* address = accessibility_address();
    if (address == NULL) {
        fprintf(stderr, "no accessibility bus\n");
        return 1;
    }
    GError* error = NULL;
    bus = g_dbus_connection_new_for_address_sync(
        address, G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION, NULL,
        NULL, &error);
    g_free(address);
    if (bus == NULL) {
        fprintf(stderr, "cannot reach the accessibility bus: %s\n", error->message);
        g_error_free(error);
        return 1;
    }
    pids = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, NULL);
    /* One match rule per event interface; the bus daemon sends nothing else. */
    static const char* const kinds[] = {"Object", "Window", "Focus", "Document"};
    for (size_t i = 0; i < G_N_ELEMENTS(kinds); i++) {
        char* interface = g_strconcat(EVENT_PREFIX, kinds[i], NULL);
        g_dbus_connection_signal_subscribe(bus, NULL, interface, NULL, NULL, NULL, G_DBUS_SIGNAL_FLAGS_NONE, on_event,
                                           NULL, NULL);
        g_free(interface);
    }
    /* Tell the registry what is listened to, as a screen reader does: a toolkit may ask it
     * before it sends. */
    static const char* const events[] = {"object:", "window:", "focus:", "document:"};
    for (size_t i = 0; i < G_N_ELEMENTS(events); i++) {
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "RegisterEvent",
            g_variant_new("(sass)", events[i], NULL, ""), NULL, G_DBUS_CALL_FLAGS_NONE, 5000, NULL, &error);
        if (reply != NULL) {
            g_variant_unref(reply);
        } else {
            fprintf(stderr, "the registry did not take %s: %s\n", events[i], error->message);
            g_clear_error(&error);
        }
    }
    /* The round trip makes sure the match rules stand before "listening" is said. */
    GVariant* ping = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus.Peer", "Ping", NULL, NULL,
                                                 G_DBUS_CALL_FLAGS_NONE, 5000, NULL, NULL);
    if (ping != NULL) g_variant_unref(ping);
    fprintf(stderr, "listening\n");
    GMainLoop* loop = g_main_loop_new(NULL, FALSE);
    g_timeout_add_seconds(seconds, quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    g_hash_table_unref(pids);
    g_object_unref(bus);
    return 0;
}
