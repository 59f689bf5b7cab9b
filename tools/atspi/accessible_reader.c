/* Reads what assistive technologies see of one running application straight off the accessibility
 * bus, as a screen reader meets it:
 *
 *   accessible_reader tree [--no-extents] PID [SECONDS]
 *       every node, one a line: the depth, the role, the name, the description and the extents in
 *       its window ("x,y,width,height", "none" without them), tab-separated. With --no-extents the
 *       extents are not asked for and read "none": a reading about a quarter quicker, for what
 *       races a timer.
 *   accessible_reader states PID ROLE NAME [SECONDS]
 *       the states of the first node (depth first) with that role and name, in lower case, sorted
 *       and space-separated on one line ("none" when there is no such node).
 *   accessible_reader places PID CONTAINER [SECONDS]
 *       every node below the first node named CONTAINER, one a line: the role, the name,
 *       "selected" or "-", and the extents in its window. Prints nothing when no node has that name.
 *   accessible_reader menu PID [SECONDS]
 *       every menu item of the open menus, one a line: the name, the texts of its labels after the
 *       first joined by spaces (the key shown beside it, "-" for none), and the extents on the
 *       screen. Prints nothing when no menu is open.
 *   accessible_reader focused PID [SECONDS]
 *       the role, the name and the extents in its window of every node holding the keyboard (the
 *       focused state), one a line, tab-separated; nothing when none does: where Tab went, for a
 *       check by the keyboard alone.
 *   accessible_reader texts PID [SECONDS]
 *       every text a user can meet in the window: of each node, its role, name, description and
 *       the content of its text interface (a label's or a field's text, "" without one),
 *       tab-separated, one node a line; nodes with none of the three are left out.
 *   accessible_reader action PID ROLE NAME ACTION [SECONDS]
 *       runs the action named ACTION of the first node with that role and name, as a screen
 *       reader's user does: prints "done" when the application ran it, "refused" when it answered
 *       no, "none" when there is no such node or it offers no such action.
 *   accessible_reader audit PID [SECONDS]
 *       every shown control a screen reader cannot tell apart, one a line, tab-separated:
 *       "unnamed", the window, the role, the name and the extents, for a control (a role a person
 *       acts on, a list or a scroll bar, or any node that takes the keyboard) whose name is empty
 *       or the toolkit's class name, and for a node named by its class over exactly the area of a
 *       control inside it (a drawn wrapper, met first) or of the button it lies in (a drawn face,
 *       met next); a shown scroller's bars count while hidden too; "duplicate", the window, the
 *       role, the name
 *       and the count, for two or more shown controls of one window with the same role and name.
 *       Nothing when all are told apart.
 *
 * A named list item holding a node of its own name (GTK 4.8's wrapper of a list row, named as its
 * row) is read as that row alone, the wrapper's states added to the row's.
 *
 * Each waits up to SECONDS (default 20) for the application with that process id to register on the
 * bus and exits 1 when it never does. Texts are printed with each run of white space, new lines and
 * tabs included, as one space. A window whose content is replaced while it is read is read again,
 * for up to 10 s.
 *
 * A node's questions and those of every node already known go out together, so a reading costs
 * about one round trip per level of the tree: asked one after another, each answer crossing the bus
 * daemon and the application's main loop, a reading of the window on a busy machine took longer
 * than the ten seconds an undo is offered. The window checks read the tree hundreds of times a run,
 * which is why this is compiled rather than scripted. */

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atspi/atspi.h>
#include <gio/gio.h>

#define ACCESSIBLE "org.a11y.atspi.Accessible"
#define COMPONENT "org.a11y.atspi.Component"
#define ACTION "org.a11y.atspi.Action"
#define TEXT "org.a11y.atspi.Text"
#define REGISTRY "org.a11y.atspi.Registry"
#define ROOT_PATH "/org/a11y/atspi/accessible/root"
#define NULL_PATH "/org/a11y/atspi/null"
/* The bus daemon refuses a connection's calls beyond its limit of pending replies (128 unless
 * configured); this stays well below it. */
#define IN_FLIGHT 64
#define CALL_TIMEOUT_MS 20000
#define RETRY_SECONDS 10

enum { FIELD_STATES = 1, FIELD_WINDOW_BOX = 2, FIELD_SCREEN_BOX = 4, FIELD_TEXT = 8 };

typedef struct Node {
    char* bus_name;
    char* path;
    char* role;
    char* name;
    char* description;
    char* text;            /* the text interface's content; NULL without it or unread */
    GPtrArray* states;     /* state names, sorted once read; NULL until read */
    char* window_box;      /* "x,y,width,height"; NULL without the component interface */
    char* screen_box;
    GPtrArray* children;   /* of Node */
} Node;

static Node* node_new(const char* bus_name, const char* path) {
    Node* node = g_new0(Node, 1);
    node->bus_name = g_strdup(bus_name);
    node->path = g_strdup(path);
    node->role = g_strdup("");
    node->name = g_strdup("");
    node->description = g_strdup("");
    node->children = g_ptr_array_new();
    return node;
}

static void node_free(Node* node) {
    if (node == NULL) return;
    for (guint i = 0; i < node->children->len; ++i) node_free(g_ptr_array_index(node->children, i));
    g_ptr_array_free(node->children, TRUE);
    if (node->states != NULL) g_ptr_array_free(node->states, TRUE);
    g_free(node->bus_name);
    g_free(node->path);
    g_free(node->role);
    g_free(node->name);
    g_free(node->description);
    g_free(node->text);
    g_free(node->window_box);
    g_free(node->screen_box);
    g_free(node);
}

/* The text with every run of white space as one space and none at either end. */
static char* clean(const char* text) {
    GString* out = g_string_new(NULL);
    gboolean pending_space = FALSE;
    for (const char* p = text; p != NULL && *p != '\0'; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char_validated(p, -1);
        if (c == (gunichar)-1 || c == (gunichar)-2) break;
        if (g_unichar_isspace(c)) {
            pending_space = out->len > 0;
            continue;
        }
        if (pending_space) g_string_append_c(out, ' ');
        pending_space = FALSE;
        g_string_append_unichar(out, c);
    }
    return g_string_free(out, FALSE);
}

static GDBusConnection* connect_to_bus(void) {
    GError* error = NULL;
    char* address = g_strdup(g_getenv("AT_SPI_BUS_ADDRESS"));
    if (address == NULL || *address == '\0') {
        g_free(address);
        address = NULL;
        GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
        if (session == NULL) {
            fprintf(stderr, "no session bus: %s\n", error->message);
            exit(1);
        }
        GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                      "GetAddress", NULL, G_VARIANT_TYPE("(s)"),
                                                      G_DBUS_CALL_FLAGS_NONE, -1, NULL, &error);
        if (reply == NULL) {
            fprintf(stderr, "no accessibility bus: %s\n", error->message);
            exit(1);
        }
        g_variant_get(reply, "(s)", &address);
        g_variant_unref(reply);
        g_object_unref(session);
    }
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address, G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION, NULL,
        NULL, &error);
    if (connection == NULL) {
        fprintf(stderr, "cannot connect to the accessibility bus: %s\n", error->message);
        exit(1);
    }
    g_free(address);
    return connection;
}

static GVariant* call_sync(GDBusConnection* connection, const char* bus_name, const char* path, const char* interface,
                           const char* method, GVariant* args, const char* reply) {
    return g_dbus_connection_call_sync(connection, bus_name, path, interface, method, args, G_VARIANT_TYPE(reply),
                                       G_DBUS_CALL_FLAGS_NO_AUTO_START, CALL_TIMEOUT_MS, NULL, NULL);
}

/* The bus name and path of the registered application with that process id; FALSE when none is. */
static gboolean find_application(GDBusConnection* connection, guint32 pid, char** bus_name, char** path) {
    GVariant* reply = call_sync(connection, REGISTRY, ROOT_PATH, ACCESSIBLE, "GetChildren", NULL, "(a(so))");
    if (reply == NULL) return FALSE;
    gboolean found = FALSE;
    GVariantIter* applications = NULL;
    g_variant_get(reply, "(a(so))", &applications);
    const char* name = NULL;
    const char* object = NULL;
    while (!found && g_variant_iter_next(applications, "(&s&o)", &name, &object)) {
        GVariant* owner = call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                    g_variant_new("(s)", name), "(u)");
        if (owner == NULL) continue; /* it left meanwhile */
        guint32 owner_pid = 0;
        g_variant_get(owner, "(u)", &owner_pid);
        g_variant_unref(owner);
        if (owner_pid == pid) {
            *bus_name = g_strdup(name);
            *path = g_strdup(object);
            found = TRUE;
        }
    }
    g_variant_iter_free(applications);
    g_variant_unref(reply);
    return found;
}

/* One walk of the tree. A question that fails, unless it is optional, makes the walk void. */
typedef struct Reading Reading;

typedef void (*Answered)(Reading* reading, Node* node, GVariant* value);

typedef struct Question {
    Node* node;
    const char* interface;
    const char* method;
    GVariant* args; /* floating until sent */
    const char* reply;
    Answered answered;
    gboolean optional;
    Reading* reading;
} Question;

struct Reading {
    GDBusConnection* connection;
    int fields;
    GQueue waiting;
    int in_flight;
    gboolean failed;
    GMainLoop* loop;
    /* A tolerant walk leaves a node that vanished with what it had answered, instead of failing. */
    gboolean tolerant;
};

static void ask(Reading* reading, Node* node, const char* interface, const char* method, GVariant* args,
                const char* reply, Answered answered, gboolean optional) {
    Question* question = g_new0(Question, 1);
    *question = (Question){node, interface, method, args, reply, answered, optional, reading};
    g_queue_push_tail(&reading->waiting, question);
}

static void pump(Reading* reading);

static void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
    Question* question = data;
    Reading* reading = question->reading;
    reading->in_flight -= 1;
    GError* error = NULL;
    GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (value == NULL) {
        if (!question->optional && !reading->tolerant) reading->failed = TRUE;
        g_error_free(error);
    }
    if (!reading->failed && (value != NULL || question->optional)) question->answered(reading, question->node, value);
    if (value != NULL) g_variant_unref(value);
    g_free(question);
    pump(reading);
}

static void pump(Reading* reading) {
    while (!reading->failed && reading->in_flight < IN_FLIGHT && !g_queue_is_empty(&reading->waiting)) {
        Question* question = g_queue_pop_head(&reading->waiting);
        reading->in_flight += 1;
        g_dbus_connection_call(reading->connection, question->node->bus_name, question->node->path,
                               question->interface, question->method, question->args,
                               G_VARIANT_TYPE(question->reply), G_DBUS_CALL_FLAGS_NO_AUTO_START, CALL_TIMEOUT_MS,
                               NULL, on_reply, question);
    }
    if (reading->in_flight == 0) g_main_loop_quit(reading->loop);
}

static void visit(Reading* reading, Node* node);

static void on_role(Reading* reading, Node* node, GVariant* value) {
    (void)reading;
    guint32 role = 0;
    g_variant_get(value, "(u)", &role);
    g_free(node->role);
    node->role = atspi_role_get_name((AtspiRole)role);
    if (node->role == NULL) node->role = g_strdup("");
}

static void on_children(Reading* reading, Node* node, GVariant* value) {
    GVariantIter* children = NULL;
    g_variant_get(value, "(a(so))", &children);
    const char* bus_name = NULL;
    const char* path = NULL;
    while (g_variant_iter_next(children, "(&s&o)", &bus_name, &path)) {
        if (strcmp(path, NULL_PATH) == 0) continue;
        Node* child = node_new(bus_name, path);
        g_ptr_array_add(node->children, child);
        visit(reading, child);
    }
    g_variant_iter_free(children);
}

static void on_texts(Reading* reading, Node* node, GVariant* value) {
    GVariant* properties = g_variant_get_child_value(value, 0);
    const char* text = NULL;
    if (g_variant_lookup(properties, "Name", "&s", &text)) {
        g_free(node->name);
        node->name = g_strdup(text);
    }
    if (g_variant_lookup(properties, "Description", "&s", &text)) {
        g_free(node->description);
        node->description = g_strdup(text);
    }
    /* A leaf is known by its count: most nodes are leaves, and a question fewer each halves what
     * the walk's last levels ask. */
    gint32 child_count = 1;
    g_variant_lookup(properties, "ChildCount", "i", &child_count);
    g_variant_unref(properties);
    if (child_count != 0) ask(reading, node, ACCESSIBLE, "GetChildren", NULL, "(a(so))", on_children, FALSE);
}

static int compare_names(gconstpointer a, gconstpointer b) {
    return strcmp(*(const char* const*)a, *(const char* const*)b);
}

static void on_states(Reading* reading, Node* node, GVariant* value) {
    (void)reading;
    static GEnumClass* state_types = NULL;
    if (state_types == NULL) state_types = g_type_class_ref(ATSPI_TYPE_STATE_TYPE);
    node->states = g_ptr_array_new_with_free_func(g_free);
    GVariantIter* words = NULL;
    g_variant_get(value, "(au)", &words);
    guint32 word = 0;
    for (int index = 0; g_variant_iter_next(words, "u", &word); ++index) {
        for (int bit = 0; bit < 32; ++bit) {
            if ((word & (1u << bit)) == 0) continue;
            /* A state newer than the library has no name here, and is left out. */
            const GEnumValue* state = g_enum_get_value(state_types, index * 32 + bit);
            if (state != NULL) g_ptr_array_add(node->states, g_strdup(state->value_nick));
        }
    }
    g_variant_iter_free(words);
    g_ptr_array_sort(node->states, compare_names);
}

static char* box_of(GVariant* value) {
    gint32 x = 0, y = 0, width = 0, height = 0;
    g_variant_get(value, "((iiii))", &x, &y, &width, &height);
    return g_strdup_printf("%d,%d,%d,%d", x, y, width, height);
}

static void on_window_box(Reading* reading, Node* node, GVariant* value) {
    (void)reading;
    if (value != NULL) node->window_box = box_of(value);
}

static void on_screen_box(Reading* reading, Node* node, GVariant* value) {
    (void)reading;
    if (value != NULL) node->screen_box = box_of(value);
}

static void on_text(Reading* reading, Node* node, GVariant* value) {
    (void)reading;
    const char* text = NULL;
    if (value != NULL) g_variant_get(value, "(&s)", &text);
    if (text != NULL) node->text = g_strdup(text);
}

static void visit(Reading* reading, Node* node) {
    ask(reading, node, ACCESSIBLE, "GetRole", NULL, "(u)", on_role, FALSE);
    ask(reading, node, "org.freedesktop.DBus.Properties", "GetAll", g_variant_new("(s)", ACCESSIBLE), "(a{sv})",
        on_texts, FALSE);
    if (reading->fields & FIELD_STATES) ask(reading, node, ACCESSIBLE, "GetState", NULL, "(au)", on_states, FALSE);
    /* A node without the component interface has no extents; that is not a vanished node. */
    if (reading->fields & FIELD_WINDOW_BOX) {
        ask(reading, node, COMPONENT, "GetExtents", g_variant_new("(u)", (guint32)ATSPI_COORD_TYPE_WINDOW),
            "((iiii))", on_window_box, TRUE);
    }
    if (reading->fields & FIELD_SCREEN_BOX) {
        ask(reading, node, COMPONENT, "GetExtents", g_variant_new("(u)", (guint32)ATSPI_COORD_TYPE_SCREEN),
            "((iiii))", on_screen_box, TRUE);
    }
    /* Most nodes have no text interface: their refusal is no vanished node either. GTK 4.8 clamps
     * the end to the text, so -1 ("to the end" for other toolkits) would read nothing. */
    if (reading->fields & FIELD_TEXT) {
        ask(reading, node, TEXT, "GetText", g_variant_new("(ii)", 0, G_MAXINT32), "(s)", on_text, TRUE);
    }
}

/* The tree below the application as one consistent reading: a walk that met a vanished node starts
 * again, for up to STRICT_SECONDS; after that one tolerant walk is taken, with a vanished node left
 * as far as it had answered, since a window that changes faster than a slow build is walked (a
 * countdown, a sync's progress) would otherwise never be read. NULL only when the walk itself
 * could not run for RETRY_SECONDS. */
#define STRICT_SECONDS 2
static Node* read_tree(GDBusConnection* connection, const char* bus_name, const char* path, int fields) {
    const gint64 strict = g_get_monotonic_time() + STRICT_SECONDS * G_USEC_PER_SEC;
    const gint64 deadline = g_get_monotonic_time() + RETRY_SECONDS * G_USEC_PER_SEC;
    for (;;) {
        Reading reading = {connection, fields, G_QUEUE_INIT, 0, FALSE, g_main_loop_new(NULL, FALSE), FALSE};
        reading.tolerant = g_get_monotonic_time() >= strict;
        Node* root = node_new(bus_name, path);
        visit(&reading, root);
        pump(&reading);
        if (reading.in_flight > 0) g_main_loop_run(reading.loop);
        g_main_loop_unref(reading.loop);
        /* What a failed walk left unasked is dropped with it. */
        Question* question = NULL;
        while ((question = g_queue_pop_head(&reading.waiting)) != NULL) {
            if (question->args != NULL) g_variant_unref(g_variant_ref_sink(question->args));
            g_free(question);
        }
        if (!reading.failed) return root;
        node_free(root);
        /* A strict walk slower than the whole wait is followed by the tolerant one all the same. */
        if (g_get_monotonic_time() >= deadline && reading.tolerant) return NULL;
        g_usleep(200 * 1000);
    }
}

/* The first node below `node` (depth first) with that name; NULL when none has. */
static Node* same_below(Node* node, const char* name) {
    for (guint i = 0; i < node->children->len; ++i) {
        Node* child = g_ptr_array_index(node->children, i);
        if (strcmp(child->name, name) == 0) return child;
        Node* found = same_below(child, name);
        if (found != NULL) return found;
    }
    return NULL;
}

static void add_states(Node* into, const Node* from) {
    if (from->states == NULL) return;
    if (into->states == NULL) into->states = g_ptr_array_new_with_free_func(g_free);
    for (guint i = 0; i < from->states->len; ++i) {
        const char* state = g_ptr_array_index(from->states, i);
        gboolean held = FALSE;
        for (guint j = 0; j < into->states->len && !held; ++j) held = strcmp(g_ptr_array_index(into->states, j), state) == 0;
        if (!held) g_ptr_array_add(into->states, g_strdup(state));
    }
    g_ptr_array_sort(into->states, compare_names);
}

/* GTK 4.8's list view wraps each row in a list item of its own, which that GTK offers no way to
 * name: the application names it as the row it holds. Such a wrapper, a named list item with a
 * node of its name inside, is read as that row, as a screen reader meets the row once: its
 * children take its place and the row takes its states (the wrapper holds the keyboard). */
static void fold_wrappers(Node* node) {
    guint i = 0;
    while (i < node->children->len) {
        Node* child = g_ptr_array_index(node->children, i);
        Node* row = child->name[0] != '\0' && strcmp(child->role, "list item") == 0
                        ? same_below(child, child->name)
                        : NULL;
        if (row == NULL) {
            fold_wrappers(child);
            ++i;
            continue;
        }
        add_states(row, child);
        g_ptr_array_remove_index(node->children, i);
        for (guint j = 0; j < child->children->len; ++j) {
            g_ptr_array_insert(node->children, (gint)(i + j), g_ptr_array_index(child->children, j));
        }
        g_ptr_array_set_size(child->children, 0);
        node_free(child);
    }
}

typedef struct Application {
    GDBusConnection* connection;
    char* bus_name;
    char* path;
} Application;

/* Waits up to `seconds` for the application to register; FALSE when it never does. */
static gboolean wait_for_application(guint32 pid, double seconds, Application* application) {
    application->connection = connect_to_bus();
    const gint64 deadline = g_get_monotonic_time() + (gint64)(seconds * G_USEC_PER_SEC);
    while (!find_application(application->connection, pid, &application->bus_name, &application->path)) {
        if (g_get_monotonic_time() >= deadline) return FALSE;
        g_usleep(200 * 1000);
    }
    return TRUE;
}

static Node* read_application(Application* application, int fields) {
    Node* root = read_tree(application->connection, application->bus_name, application->path, fields);
    if (root == NULL) {
        fprintf(stderr, "the application's window kept changing while it was read, for %d s\n", RETRY_SECONDS);
        exit(1);
    }
    fold_wrappers(root);
    return root;
}

typedef gboolean (*Visitor)(Node* node, int depth, gpointer data);

/* Depth first, the node before its children; stops when the visitor returns FALSE. */
static gboolean preorder(Node* node, int depth, Visitor visitor, gpointer data) {
    if (!visitor(node, depth, data)) return FALSE;
    for (guint i = 0; i < node->children->len; ++i) {
        if (!preorder(g_ptr_array_index(node->children, i), depth + 1, visitor, data)) return FALSE;
    }
    return TRUE;
}

typedef struct Wanted {
    const char* role; /* NULL: any role */
    const char* name;
    Node* found;
} Wanted;

static gboolean find_visitor(Node* node, int depth, gpointer data) {
    (void)depth;
    Wanted* wanted = data;
    if (wanted->role != NULL && strcmp(node->role, wanted->role) != 0) return TRUE;
    char* name = clean(node->name);
    const gboolean same = strcmp(name, wanted->name) == 0;
    g_free(name);
    if (same) wanted->found = node;
    return !same;
}

static Node* find_node(Node* root, const char* role, const char* name) {
    Wanted wanted = {role, name, NULL};
    preorder(root, 0, find_visitor, &wanted);
    return wanted.found;
}

static void append_clean(GString* out, const char* text) {
    char* cleaned = clean(text);
    g_string_append(out, cleaned);
    g_free(cleaned);
}

static gboolean tree_line(Node* node, int depth, gpointer data) {
    GString* out = data;
    g_string_append_printf(out, "%d\t%s\t", depth, node->role);
    append_clean(out, node->name);
    g_string_append_c(out, '\t');
    append_clean(out, node->description);
    g_string_append_printf(out, "\t%s\n", node->window_box != NULL ? node->window_box : "none");
    return TRUE;
}

static gboolean text_line(Node* node, int depth, gpointer data) {
    (void)depth;
    GString* out = data;
    if (node->name[0] == '\0' && node->description[0] == '\0' && (node->text == NULL || node->text[0] == '\0')) {
        return TRUE;
    }
    g_string_append_printf(out, "%s\t", node->role);
    append_clean(out, node->name);
    g_string_append_c(out, '\t');
    append_clean(out, node->description);
    g_string_append_c(out, '\t');
    append_clean(out, node->text != NULL ? node->text : "");
    g_string_append_c(out, '\n');
    return TRUE;
}

typedef struct Places {
    GString* out;
    const Node* container;
} Places;

static gboolean place_line(Node* node, int depth, gpointer data) {
    (void)depth;
    Places* places = data;
    if (node == places->container) return TRUE;
    gboolean selected = FALSE;
    for (guint i = 0; node->states != NULL && i < node->states->len; ++i) {
        selected = selected || strcmp(g_ptr_array_index(node->states, i), "selected") == 0;
    }
    g_string_append_printf(places->out, "%s\t", node->role);
    append_clean(places->out, node->name);
    g_string_append_printf(places->out, "\t%s\t%s\n", selected ? "selected" : "-",
                           node->window_box != NULL ? node->window_box : "none");
    return TRUE;
}

typedef struct Labels {
    const Node* item;
    GPtrArray* texts;
} Labels;

static gboolean label_text(Node* node, int depth, gpointer data) {
    (void)depth;
    Labels* labels = data;
    if (node != labels->item && strcmp(node->role, "label") == 0) g_ptr_array_add(labels->texts, clean(node->name));
    return TRUE;
}

static void menu_lines(Node* node, GString* out) {
    for (guint i = 0; i < node->children->len; ++i) {
        Node* child = g_ptr_array_index(node->children, i);
        if (strcmp(child->role, "menu item") != 0) {
            menu_lines(child, out);
            continue;
        }
        Labels labels = {child, g_ptr_array_new_with_free_func(g_free)};
        preorder(child, 0, label_text, &labels);
        GString* key = g_string_new(NULL);
        for (guint t = 1; t < labels.texts->len; ++t) {
            if (key->len > 0) g_string_append_c(key, ' ');
            g_string_append(key, g_ptr_array_index(labels.texts, t));
        }
        append_clean(out, child->name);
        g_string_append_printf(out, "\t%s\t%s\n", key->len > 0 ? key->str : "-",
                               child->screen_box != NULL ? child->screen_box : "none");
        g_string_free(key, TRUE);
        g_ptr_array_free(labels.texts, TRUE);
    }
}

/* Writes the whole text; a reader that took what it wanted and left is no failure. */
static gboolean focused_line(Node* node, int depth, gpointer data) {
    (void)depth;
    GString* out = data;
    for (guint i = 0; node->states != NULL && i < node->states->len; ++i) {
        if (strcmp(g_ptr_array_index(node->states, i), "focused") != 0) continue;
        g_string_append_printf(out, "%s\t", node->role);
        append_clean(out, node->name);
        g_string_append_printf(out, "\t%s\n", node->window_box != NULL ? node->window_box : "none");
        break;
    }
    return TRUE;
}

static void put(const GString* out) {
    if (out->len > 0) (void)!fwrite(out->str, 1, out->len, stdout);
    (void)!fflush(stdout);
}

static const char* run_action(GDBusConnection* connection, const Node* node, const char* wanted) {
    GVariant* reply = call_sync(connection, node->bus_name, node->path, ACTION, "GetActions", NULL, "(a(sss))");
    if (reply == NULL) return "none"; /* a node without the interface offers no action */
    int index = -1;
    GVariantIter* actions = NULL;
    g_variant_get(reply, "(a(sss))", &actions);
    const char* name = NULL;
    for (int at = 0; index < 0 && g_variant_iter_next(actions, "(&s&s&s)", &name, NULL, NULL); ++at) {
        if (strcmp(name, wanted) == 0) index = at;
    }
    g_variant_iter_free(actions);
    g_variant_unref(reply);
    if (index < 0) return "none";
    GVariant* ran = call_sync(connection, node->bus_name, node->path, ACTION, "DoAction", g_variant_new("(i)", index),
                              "(b)");
    if (ran == NULL) {
        fprintf(stderr, "the application did not answer the action\n");
        exit(1);
    }
    gboolean done = FALSE;
    g_variant_get(ran, "(b)", &done);
    g_variant_unref(ran);
    return done ? "done" : "refused";
}

/* The roles a person acts on, and those a screen reader names as the reader moves into them (a
 * list, a scroll bar). A node of another role counts as a control when it takes the keyboard (a
 * drawn widget standing for a button, say, which kept the filler role). */
static const char* const CONTROL_ROLES[] = {
    "push button", "toggle button", "check box", "radio button", "text", "entry", "password text",
    "combo box", "list item", "menu item", "check menu item", "radio menu item", "slider", "spin button",
    "link", "page tab", "switch", "table cell", "tree item", "list", "scroll bar",
    /* A mail's page: the reader enters it, and hears its name, though the toolkit does not call it
     * focusable. */
    "document text", NULL};
/* Containers that take the keyboard only to hand it on; their children are the controls. */
static const char* const HOLDER_ROLES[] = {"frame", "window", "dialog", "application", NULL};

static gboolean role_in(const char* role, const char* const* roles) {
    for (int i = 0; roles[i] != NULL; ++i) {
        if (strcmp(role, roles[i]) == 0) return TRUE;
    }
    return FALSE;
}

static gboolean holds_state(const Node* node, const char* state) {
    for (guint i = 0; node->states != NULL && i < node->states->len; ++i) {
        if (strcmp(g_ptr_array_index(node->states, i), state) == 0) return TRUE;
    }
    return FALSE;
}

/* The toolkit names a widget it was given no name for after its class ("gtkmm__GtkButton",
 * "gtkmm__CustomObject_VelmoFocusStop", "WebKitWebView"): a name no person would say. */
static gboolean made_up_name(const char* name) {
    static GRegex* made_up = NULL;
    if (made_up == NULL) made_up = g_regex_new("^(gtkmm__|(Gtk|Adw|Velmo|WebKit)[A-Z][A-Za-z]*$)", 0, 0, NULL);
    return g_regex_match(made_up, name, 0, NULL);
}

static gboolean drawn(const Node* node) {
    if (node->window_box == NULL) return TRUE; /* no component interface: nothing to judge by */
    int x = 0, y = 0, width = 0, height = 0;
    return sscanf(node->window_box, "%d,%d,%d,%d", &x, &y, &width, &height) == 4 && width > 0 && height > 0;
}

typedef struct Audit {
    GString* out;
    const char* window;
    GHashTable* counts; /* "role\tname" of the window's shown controls -> count */
    GPtrArray* order;   /* those keys in the order met, for a stable report */
} Audit;

static gboolean is_control(const Node* node) {
    return role_in(node->role, CONTROL_ROLES) || (holds_state(node, "focusable") && !role_in(node->role, HOLDER_ROLES));
}

/* A drawn widget standing for the control inside it, over exactly its area (a styled button
 * around the toolkit's button, a sidebar label around its row's button): a screen reader walking
 * the window meets the wrapper first, and hears it by its name. */
static gboolean wraps_control(const Node* node) {
    if (node->window_box == NULL) return FALSE;
    for (guint i = 0; i < node->children->len; ++i) {
        const Node* child = g_ptr_array_index(node->children, i);
        if (child->window_box != NULL && strcmp(child->window_box, node->window_box) == 0 &&
            (is_control(child) || wraps_control(child))) {
            return TRUE;
        }
    }
    return FALSE;
}

static void audit_control(const Node* node, Audit* audit) {
    char* name = clean(node->name);
    if (name[0] == '\0' || made_up_name(name)) {
        g_string_append_printf(audit->out, "unnamed\t%s\t%s\t%s\t%s\n", audit->window, node->role, name,
                               node->window_box != NULL ? node->window_box : "none");
    } else {
        char* key = g_strdup_printf("%s\t%s", node->role, name);
        const guint count = GPOINTER_TO_UINT(g_hash_table_lookup(audit->counts, key));
        if (count == 0) g_ptr_array_add(audit->order, g_strdup(key));
        g_hash_table_replace(audit->counts, key, GUINT_TO_POINTER(count + 1));
    }
    g_free(name);
}

/* Controls whose drawn content is ours: a scroll bar's own range is the toolkit's. */
static const char* const FACED_ROLES[] = {"push button", "toggle button", "check box", "radio button", NULL};

/* A node named by its class drawn over exactly the area of the button it lies in (the face a
 * styled button draws): a screen reader entering the button meets it and hears the class. */
static gboolean faces_control(const Node* node, const Node* control) {
    return control != NULL && role_in(control->role, FACED_ROLES) && node->window_box != NULL &&
           control->window_box != NULL && strcmp(node->window_box, control->window_box) == 0;
}

static void audit_node(Node* node, const Node* control, Audit* audit) {
    /* What is not drawn is not met, and neither is anything inside it. GTK 4.8 gives only windows
     * the showing state: a hidden widget lacks the visible one, and one left out of the layout (a
     * page of a stack not shown) has no size. A shown scroller's bar is the exception: hidden while
     * the content fits, it is met with the name it has now as soon as the content grows. */
    if (!holds_state(node, "visible") || !drawn(node)) {
        if (strcmp(node->role, "scroll bar") == 0) audit_control(node, audit);
        return;
    }
    if (is_control(node)) {
        audit_control(node, audit);
    } else if (made_up_name(node->name) && (wraps_control(node) || faces_control(node, control))) {
        g_string_append_printf(audit->out, "unnamed\t%s\t%s\t%s\t%s\n", audit->window, node->role, node->name,
                               node->window_box);
    }
    const Node* within = is_control(node) ? node : control;
    for (guint i = 0; i < node->children->len; ++i) audit_node(g_ptr_array_index(node->children, i), within, audit);
}

static void audit_application(Node* root, GString* out) {
    for (guint i = 0; i < root->children->len; ++i) {
        Node* window = g_ptr_array_index(root->children, i);
        char* window_name = clean(window->name);
        Audit audit = {out, window_name, g_hash_table_new_full(g_str_hash, g_str_equal, g_free, NULL),
                       g_ptr_array_new_with_free_func(g_free)};
        audit_node(window, NULL, &audit);
        for (guint k = 0; k < audit.order->len; ++k) {
            const char* key = g_ptr_array_index(audit.order, k);
            const guint count = GPOINTER_TO_UINT(g_hash_table_lookup(audit.counts, key));
            if (count > 1) g_string_append_printf(out, "duplicate\t%s\t%s\t%u\n", window_name, key, count);
        }
        g_hash_table_destroy(audit.counts);
        g_ptr_array_free(audit.order, TRUE);
        g_free(window_name);
    }
}

static int usage(void) {
    fprintf(stderr,
            "usage: accessible_reader tree [--no-extents] PID [SECONDS]\n"
            "       accessible_reader states PID ROLE NAME [SECONDS]\n"
            "       accessible_reader places PID CONTAINER [SECONDS]\n"
            "       accessible_reader menu PID [SECONDS]\n"
            "       accessible_reader focused PID [SECONDS]\n"
            "       accessible_reader texts PID [SECONDS]\n"
            "       accessible_reader action PID ROLE NAME ACTION [SECONDS]\n"
            "       accessible_reader audit PID [SECONDS]\n");
    return 2;
}

static gboolean parse_pid(const char* text, guint32* pid) {
    char* end = NULL;
    const unsigned long value = strtoul(text, &end, 10);
    if (end == text || *end != '\0' || value == 0 || value > G_MAXUINT32) return FALSE;
    *pid = (guint32)value;
    return TRUE;
}

static gboolean parse_seconds(int argc, char** argv, int at, double* seconds) {
    *seconds = 20;
    if (argc <= at) return TRUE;
    if (argc > at + 1) return FALSE;
    char* end = NULL;
    *seconds = g_ascii_strtod(argv[at], &end);
    return end != argv[at] && *end == '\0' && *seconds >= 0;
}

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    if (argc < 3) return usage();
    const char* mode = argv[1];
    int at = 2;
    const gboolean no_extents = strcmp(mode, "tree") == 0 && strcmp(argv[at], "--no-extents") == 0;
    if (no_extents) at += 1;
    int arguments = 0; /* after the process id, before the seconds */
    int fields = 0;
    if (strcmp(mode, "tree") == 0) {
        fields = no_extents ? 0 : FIELD_WINDOW_BOX;
    } else if (strcmp(mode, "states") == 0) {
        arguments = 2, fields = FIELD_STATES;
    } else if (strcmp(mode, "places") == 0) {
        arguments = 1, fields = FIELD_STATES | FIELD_WINDOW_BOX;
    } else if (strcmp(mode, "menu") == 0) {
        fields = FIELD_SCREEN_BOX;
    } else if (strcmp(mode, "focused") == 0) {
        fields = FIELD_STATES | FIELD_WINDOW_BOX;
    } else if (strcmp(mode, "texts") == 0) {
        fields = FIELD_TEXT;
    } else if (strcmp(mode, "action") == 0) {
        arguments = 3;
    } else if (strcmp(mode, "audit") == 0) {
        fields = FIELD_STATES | FIELD_WINDOW_BOX;
    } else {
        return usage();
    }
    guint32 pid = 0;
    double seconds = 20;
    if (argc < at + 1 + arguments || !parse_pid(argv[at], &pid) ||
        !parse_seconds(argc, argv, at + 1 + arguments, &seconds)) {
        return usage();
    }
    char** rest = argv + at + 1;

    Application application = {0};
    if (!wait_for_application(pid, seconds, &application)) {
        fprintf(stderr, "no application with process id %u on the accessibility bus\n", pid);
        return 1;
    }
    Node* root = read_application(&application, fields);
    GString* out = g_string_new(NULL);
    if (strcmp(mode, "tree") == 0) {
        preorder(root, 0, tree_line, out);
    } else if (strcmp(mode, "states") == 0) {
        const Node* node = find_node(root, rest[0], rest[1]);
        if (node == NULL) {
            g_string_append(out, "none");
        } else {
            for (guint i = 0; i < node->states->len; ++i) {
                if (i > 0) g_string_append_c(out, ' ');
                g_string_append(out, g_ptr_array_index(node->states, i));
            }
        }
        g_string_append_c(out, '\n');
    } else if (strcmp(mode, "places") == 0) {
        Places places = {out, find_node(root, NULL, rest[0])};
        if (places.container != NULL) preorder((Node*)places.container, 0, place_line, &places);
    } else if (strcmp(mode, "menu") == 0) {
        menu_lines(root, out);
    } else if (strcmp(mode, "focused") == 0) {
        preorder(root, 0, focused_line, out);
    } else if (strcmp(mode, "texts") == 0) {
        preorder(root, 0, text_line, out);
    } else if (strcmp(mode, "audit") == 0) {
        audit_application(root, out);
    } else {
        const Node* node = find_node(root, rest[0], rest[1]);
        g_string_append_printf(out, "%s\n", node == NULL ? "none" : run_action(application.connection, node, rest[2]));
    }
    put(out);
    g_string_free(out, TRUE);
    node_free(root);
    g_free(application.bus_name);
    g_free(application.path);
    g_object_unref(application.connection);
    return 0;
}
