/* Times a window from outside, as the X server sees it, for tools/bench/outside_figures.py. It reads
 * one command a line on standard input and answers each with one line on standard output; times are
 * in milliseconds, and a start is given in nanoseconds of CLOCK_MONOTONIC (Python's
 * time.monotonic_ns()), so the figures hold the starting program's own exec and library loading.
 *
 *   watch
 *       Starts watching the screen's top-level windows; answers "ready". Send it before starting the
 *       program to be timed: a window created later is watched from its creation, before it can draw.
 *   start PID SINCE_NS X Y W H SETTLE_MS TIMEOUT_MS
 *       Waits for a mapped top-level window whose _NET_WM_PID is PID and answers
 *       "window ID map M painted P region R stall S stall_at A pings N": the start to the window
 *       mapped, to its first drawing that leaves it other than one colour (the window painted), to
 *       the first drawing inside the region X,Y,W,H of the window that leaves the region other than
 *       one colour (the first inbox row painted; -1 when W is 0), and the longest time the window's
 *       main loop kept a ping waiting, between its map and SETTLE_MS after the region (or the window)
 *       was painted, with when that stall began. "timeout" when the window or a figure is not there
 *       within TIMEOUT_MS of the start.
 *   key WINDOW KEYS X Y W H TIMEOUT_MS
 *       Presses KEYS ("j", "Return", "ctrl+k": modifiers joined by "+") through XTest and answers
 *       "key MS": the press to the first drawing inside the region X,Y,W,H of WINDOW after which
 *       the region's pixels differ from what they were before the press; "key timeout" without one.
 *   tap KEYS
 *       Presses KEYS through XTest and answers "tapped" once the server has them.
 *   quit
 *
 * Why pixels as well as damage: the server reports damage for any drawing, also one that redraws
 * what was there (a frame that repaints a row unchanged, a window background filled at map), so a
 * damage event counts only when the pixels it leaves differ from the ones before (a key) or are no
 * longer one flat colour (a start, where there is no "before"). With GTK on X11 and no compositor a
 * top-level's frames are drawn into that window, so its damage is the paint the user sees.
 *
 * Why _NET_WM_PING for the stall: the toolkit answers a ping where it reads every X event, input
 * included, on the main loop, so a ping waits exactly as long as a key pressed then would wait to be
 * taken. One is sent every 10 ms from the map on, each numbered, and the longest wait of any (one
 * still unanswered at the end counts to then) is the stall. A window that does not list
 * _NET_WM_PING in WM_PROTOCOLS gets none, and its stall reads -1. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define MAX_WINDOWS 256
#define MAX_PINGS 100000
#define PING_EVERY_NS 10000000LL

typedef struct {
    int x, y, w, h;
} Box;

typedef struct {
    Window window;
    Damage damage;
    int mapped;
} Watched;

static Display* display;
static Window root;
static int damage_event_base;
static Atom wm_protocols, net_wm_ping, net_wm_pid;
static Watched watched[MAX_WINDOWS];
static int watched_count;

static int64_t now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static double ms_between(int64_t from, int64_t to) { return (double)(to - from) / 1e6; }

/* A window that vanished between its event and our question raises BadWindow or BadMatch; the
 * question's answer is then "none", which the callers treat as such. */
static int ignore_errors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

static Watched* find_watched(Window w) {
    for (int i = 0; i < watched_count; i++)
        if (watched[i].window == w) return &watched[i];
    return NULL;
}

static void watch_window(Window w) {
    if (find_watched(w) || watched_count == MAX_WINDOWS) return;
    watched[watched_count].window = w;
    watched[watched_count].damage = XDamageCreate(display, w, XDamageReportRawRectangles);
    watched[watched_count].mapped = 0;
    watched_count++;
}

static long window_pid(Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(display, w, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        pid = (long)*(unsigned long*)data;
    if (data) XFree(data);
    return pid;
}

static int takes_pings(Window w) {
    Atom* protocols = NULL;
    int count = 0, found = 0;
    if (XGetWMProtocols(display, w, &protocols, &count)) {
        for (int i = 0; i < count; i++) found |= protocols[i] == net_wm_ping;
        XFree(protocols);
    }
    return found;
}

static int intersects(const XRectangle* a, Box b) {
    return a->x < b.x + b.w && b.x < a->x + a->width && a->y < b.y + b.h && b.y < a->y + a->height;
}

/* The region's pixels, or NULL when the window cannot give them (gone, or the box outside it). */
static XImage* grab(Window w, Box b) { return XGetImage(display, w, b.x, b.y, b.w, b.h, AllPlanes, ZPixmap); }

static int same_pixels(XImage* a, XImage* b) {
    if (!a || !b || a->height != b->height || a->bytes_per_line != b->bytes_per_line) return 0;
    return memcmp(a->data, b->data, (size_t)a->bytes_per_line * a->height) == 0;
}

static int one_colour(XImage* image) {
    if (!image) return 1;
    const unsigned long first = XGetPixel(image, 0, 0);
    for (int y = 0; y < image->height; y++)
        for (int x = 0; x < image->width; x++)
            if (XGetPixel(image, x, y) != first) return 0;
    return 1;
}

static void send_ping(Window w, long number) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = wm_protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)net_wm_ping;
    e.xclient.data.l[1] = number;
    e.xclient.data.l[2] = (long)w;
    XSendEvent(display, w, False, NoEventMask, &e);
}

/* Waits for the next event until `deadline`; 0 when the deadline came first. */
static int next_event(XEvent* e, int64_t deadline) {
    while (!XPending(display)) {
        const int64_t left = deadline - now_ns();
        if (left <= 0) return 0;
        struct pollfd p = {.fd = ConnectionNumber(display), .events = POLLIN};
        poll(&p, 1, (int)(left / 1000000 + 1));
    }
    XNextEvent(display, e);
    return 1;
}

/* What every event tells the watch, whatever command is waiting: new windows and maps. */
static void note(XEvent* e) {
    if (e->type == CreateNotify && e->xcreatewindow.parent == root) watch_window(e->xcreatewindow.window);
    if (e->type == MapNotify) {
        Watched* w = find_watched(e->xmap.window);
        if (w) w->mapped = 1;
    }
    if (e->type == UnmapNotify) {
        Watched* w = find_watched(e->xunmap.window);
        if (w) w->mapped = 0;
    }
}

static Window mapped_window_of(long pid) {
    for (int i = 0; i < watched_count; i++)
        if (watched[i].mapped && window_pid(watched[i].window) == pid) return watched[i].window;
    return None;
}

static int64_t* ping_sent;

static void command_start(long pid, int64_t since, Box region, int settle_ms, int timeout_ms) {
    const int64_t deadline = since + (int64_t)timeout_ms * 1000000LL;
    Window window = None;
    int64_t mapped_at = 0, painted_at = 0, region_at = 0;
    XEvent e;
    while (window == None) {
        window = mapped_window_of(pid);
        if (window != None) break;
        if (!next_event(&e, deadline)) {
            printf("timeout\n");
            return;
        }
        note(&e);
    }
    mapped_at = now_ns();
    const int pings = takes_pings(window);
    const Box whole = {0, 0, 0, 0};
    XWindowAttributes attributes;
    Box window_box = whole;
    if (XGetWindowAttributes(display, window, &attributes))
        window_box = (Box){0, 0, attributes.width, attributes.height};
    long sent = 0, answered = 0;
    double stall = pings ? 0 : -1, stall_at = -1;
    int64_t next_ping = mapped_at, settle_end = 0;
    for (;;) {
        const int64_t t = now_ns();
        if (settle_end && t >= settle_end) break;
        if (t >= deadline) {
            printf("timeout\n");
            return;
        }
        if (pings && t >= next_ping && sent < MAX_PINGS) {
            ping_sent[sent] = t;
            send_ping(window, sent);
            sent++;
            XFlush(display);
            next_ping = t + PING_EVERY_NS;
        }
        int64_t wake = pings ? next_ping : deadline;
        if (settle_end && settle_end < wake) wake = settle_end;
        if (!next_event(&e, wake)) continue;
        const int64_t at = now_ns();
        note(&e);
        if (e.type == ClientMessage && e.xclient.message_type == wm_protocols &&
            (Atom)e.xclient.data.l[0] == net_wm_ping && (Window)e.xclient.data.l[2] == window) {
            const long number = e.xclient.data.l[1];
            if (number >= 0 && number < sent) {
                const double waited = ms_between(ping_sent[number], at);
                if (waited > stall) {
                    stall = waited;
                    stall_at = ms_between(since, ping_sent[number]);
                }
                if (number + 1 > answered) answered = number + 1;
            }
        }
        if (e.type != damage_event_base + XDamageNotify) continue;
        XDamageNotifyEvent* d = (XDamageNotifyEvent*)&e;
        if (d->drawable != window) continue;
        if (!painted_at) {
            XImage* image = grab(window, window_box);
            if (!one_colour(image)) painted_at = at;
            if (image) XDestroyImage(image);
        }
        if (region.w > 0 && !region_at && intersects(&d->area, region)) {
            XImage* image = grab(window, region);
            if (!one_colour(image)) region_at = at;
            if (image) XDestroyImage(image);
        }
        if (!settle_end && painted_at && (region.w == 0 || region_at))
            settle_end = (region_at ? region_at : painted_at) + (int64_t)settle_ms * 1000000LL;
    }
    /* A ping still waiting at the end waited at least until now. */
    if (pings && answered < sent) {
        const double waited = ms_between(ping_sent[answered], now_ns());
        if (waited > stall) {
            stall = waited;
            stall_at = ms_between(since, ping_sent[answered]);
        }
    }
    printf("window 0x%lx map %.1f painted %.1f region %.1f stall %.1f stall_at %.1f pings %ld\n", window,
           ms_between(since, mapped_at), ms_between(since, painted_at),
           region_at ? ms_between(since, region_at) : -1.0, stall, stall_at, sent);
}

/* Presses or lets go of the keys named in `keys`, "ctrl+k" style: modifiers first down, last up. */
static int press(const char* keys, Bool down) {
    char copy[128];
    KeyCode codes[8];
    int count = 0;
    snprintf(copy, sizeof copy, "%s", keys);
    for (char* part = strtok(copy, "+"); part && count < 8; part = strtok(NULL, "+")) {
        const char* name = part;
        if (strcmp(part, "ctrl") == 0) name = "Control_L";
        else if (strcmp(part, "shift") == 0) name = "Shift_L";
        else if (strcmp(part, "alt") == 0) name = "Alt_L";
        const KeySym symbol = XStringToKeysym(name);
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0) return 0;
        codes[count++] = code;
    }
    for (int i = 0; i < count; i++) XTestFakeKeyEvent(display, codes[down ? i : count - 1 - i], down, CurrentTime);
    return count > 0;
}

static void command_key(Window window, const char* keys, Box region, int timeout_ms) {
    XEvent e;
    /* What was drawn before the press is no answer to it. */
    XSync(display, False);
    while (XPending(display)) {
        XNextEvent(display, &e);
        note(&e);
    }
    XImage* before = grab(window, region);
    if (!before) {
        printf("key none\n");
        return;
    }
    const int64_t sent = now_ns();
    if (!press(keys, True)) {
        XDestroyImage(before);
        printf("key unknown\n");
        return;
    }
    press(keys, False);
    XFlush(display);
    const int64_t deadline = sent + (int64_t)timeout_ms * 1000000LL;
    double figure = -1;
    while (figure < 0 && next_event(&e, deadline)) {
        const int64_t at = now_ns();
        note(&e);
        if (e.type != damage_event_base + XDamageNotify) continue;
        XDamageNotifyEvent* d = (XDamageNotifyEvent*)&e;
        if (d->drawable != window || !intersects(&d->area, region)) continue;
        XImage* after = grab(window, region);
        if (after && !same_pixels(before, after)) figure = ms_between(sent, at);
        if (after) XDestroyImage(after);
    }
    XDestroyImage(before);
    if (figure < 0) printf("key timeout\n");
    else printf("key %.2f\n", figure);
}

int main(void) {
    display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "window_probe: no X display\n");
        return 1;
    }
    int damage_error, xtest_event, xtest_error, major, minor;
    if (!XDamageQueryExtension(display, &damage_event_base, &damage_error) ||
        !XTestQueryExtension(display, &xtest_event, &xtest_error, &major, &minor)) {
        fprintf(stderr, "window_probe: the X server lacks DAMAGE or XTEST\n");
        return 1;
    }
    /* Damage 1.1 needs XFixes' version to be asked first. */
    int fixes_event, fixes_error;
    XFixesQueryExtension(display, &fixes_event, &fixes_error);
    XFixesQueryVersion(display, &major, &minor);
    XDamageQueryVersion(display, &major, &minor);
    XSetErrorHandler(ignore_errors);
    root = DefaultRootWindow(display);
    wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    net_wm_ping = XInternAtom(display, "_NET_WM_PING", False);
    net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);
    ping_sent = calloc(MAX_PINGS, sizeof *ping_sent);
    setvbuf(stdout, NULL, _IOLBF, 0);

    char line[512];
    while (fgets(line, sizeof line, stdin)) {
        char keys[128];
        long pid, long_window;
        long long since;
        Box b;
        int settle, timeout;
        if (strncmp(line, "watch", 5) == 0) {
            /* Creations, maps and the pings' answers, which a client sends to the root window. */
            XSelectInput(display, root, SubstructureNotifyMask);
            Window parent, *children = NULL;
            unsigned int count = 0;
            if (XQueryTree(display, root, &root, &parent, &children, &count)) {
                for (unsigned int i = 0; i < count; i++) {
                    XWindowAttributes a;
                    watch_window(children[i]);
                    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
                        find_watched(children[i])->mapped = 1;
                }
                if (children) XFree(children);
            }
            XSync(display, False);
            printf("ready\n");
        } else if (sscanf(line, "start %ld %lld %d %d %d %d %d %d", &pid, &since, &b.x, &b.y, &b.w, &b.h, &settle,
                          &timeout) == 8) {
            command_start(pid, (int64_t)since, b, settle, timeout);
        } else if (sscanf(line, "key %li %127s %d %d %d %d %d", &long_window, keys, &b.x, &b.y, &b.w, &b.h,
                          &timeout) == 7) {
            command_key((Window)long_window, keys, b, timeout);
        } else if (sscanf(line, "tap %127s", keys) == 1) {
            const int known = press(keys, True);
            press(keys, False);
            XSync(display, False);
            printf(known ? "tapped\n" : "unknown keys\n");
        } else if (strncmp(line, "quit", 4) == 0) {
            break;
        } else {
            printf("unknown command\n");
        }
    }
    free(ping_sent);
    XCloseDisplay(display);
    return 0;
}
