// Writes the product site's pictures of the application's parts: each part drawn from a practice
// state of the real inbox and composer models, as PNG at scale 1 and 2, into the given folder
// ("undo-pill@1x.png", "undo-pill@2x.png", ...). Runs under an X server (Xvfb): the parts are
// laid out in windows of their own and drawn offscreen through the window's renderer. Prints one
// line per written file: NAME WIDTH HEIGHT (device pixels). Exits 1 with a message when a state
// cannot be set up or a file cannot be written.
// Usage: site_pictures FOLDER
#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/design/token_style_sheet.hpp"
#include "app/showcase/site_composer_parts.hpp"
#include "app/showcase/site_field_text.hpp"
#include "app/showcase/site_inbox_parts.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/practice/simulated_mail_provider.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"

namespace {

using namespace velmo;
using namespace std::chrono_literals;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "site_pictures: %s\n", message.c_str());
    std::exit(1);
}

void iterateFor(std::chrono::milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
}

// Lays the part out in a window of its natural size, then draws it at both scales.
void writePart(const std::filesystem::path& folder, const std::string& name, Gtk::Widget& part) {
    Gtk::Window window;
    window.set_decorated(false);
    window.set_resizable(false);
    window.set_child(part);
    window.present();
    iterateFor(400ms);
    const int width = part.get_width();
    const int height = part.get_height();
    if (width <= 0 || height <= 0) fail(name + " was laid out empty");
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window.gobj()));
    for (const int scale : {1, 2}) {
        GdkPaintable* paintable = gtk_widget_paintable_new(part.gobj());
        GtkSnapshot* snapshot = gtk_snapshot_new();
        gdk_paintable_snapshot(paintable, GDK_SNAPSHOT(snapshot), width * scale, height * scale);
        GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
        if (node == nullptr) fail(name + " drew nothing");
        const graphene_rect_t area{{0, 0}, {static_cast<float>(width * scale), static_cast<float>(height * scale)}};
        GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &area);
        const auto file = folder / (name + "@" + std::to_string(scale) + "x.png");
        if (!gdk_texture_save_to_png(texture, file.c_str())) fail("cannot write " + file.string());
        std::printf("%s %d %d\n", file.filename().c_str(), width * scale, height * scale);
        g_object_unref(texture);
        gsk_render_node_unref(node);
        g_object_unref(paintable);
    }
    window.unset_child();
    window.destroy();
    iterateFor(50ms);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fail("usage: site_pictures FOLDER");
    const std::filesystem::path folder = argv[1];
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) fail("cannot make " + folder.string() + ": " + made.message());

    gtk_init();
    Gtk::init_gtkmm_internals();
    TokenStyleSheet::install(Gdk::Display::get_default());

    ManualMainExecutor main;
    // Made after the main executor, so that it ends first: the practice store's work on the shared
    // runtime stops before the executor its answers go to is destroyed.
    const AsyncRuntime::SharedLifetime runtime;
    const WallTime now{std::chrono::milliseconds(1'793'534'400'000)};
    const auto calendar = *Calendar::gregorian("UTC");
    const auto locale = *Locale::named("en_US");
    auto source = SyntheticInboxSource::make({.scenario = InboxScenario::standard,
                                              .now = now,
                                              .provider = std::make_shared<SimulatedMailProvider>(0ms),
                                              .clock = ActionClock::system(),
                                              .executor = main.executor()});
    auto inbox = InboxModel::make({.source = source,
                                   .calendar = calendar,
                                   .locale = locale,
                                   .clock = [now] { return now; },
                                   .mainExecutor = main.executor()});
    inbox->start();
    if (!main.runUntil([&] { return !inbox->sections->empty() && !inbox->sidebar->spaces.empty(); }, 60s)) {
        fail("the practice inbox shows no threads");
    }

    // An archive for the pill.
    const ThreadSummary first = *inbox->sections->at(0).threads.begin();
    inbox->triageModel.perform(ThreadAction::archive(), {first.id}, false);
    if (!main.runUntil([&] { return inbox->triageModel.undoNotice.get().has_value(); }, 10s)) {
        fail("archiving in the practice inbox offered no undo");
    }
    {
        const auto pill = SiteParts::undoPill(*inbox, 0.7);
        if (!pill) fail("no undo pill");
        SiteUndoPill view(*pill);
        writePart(folder, "undo-pill", view);
    }

    // The trays: snooze with a text that names no time, then the add-to-space tray.
    inbox->trays.openTray(InboxTray{InboxTray::Snooze{}});
    inbox->trays.snoozeText.set("whenever");
    main.runUntilIdle();
    {
        SiteSnoozeTray tray(inbox, inbox->trays.snoozeText.get());
        writePart(folder, "snooze-tray", tray);
    }
    inbox->trays.openTray(InboxTray{InboxTray::Space{}});
    inbox->trays.trayHighlight.set(1);
    main.runUntilIdle();
    {
        SiteSnoozeTray tray(inbox, "");
        writePart(folder, "space-tray", tray);
    }
    inbox->trays.closeTray();

    // A search for the field and the chips.
    inbox->search.openSearch("invoice");
    main.runUntilIdle();
    {
        SiteSearchField field(inbox);
        writePart(folder, "search-field", field);
        SiteFilterChips chips(inbox);
        writePart(folder, "filter-chips", chips);
    }
    inbox->search.closeSearch();
    main.runUntilIdle();

    {
        SiteRewriteTray tray({{"Shorter", "Thanks, Thursday at 10 works. See you then."},
                              {"Warmer", "Thank you so much! Thursday at 10 suits me well, and I look forward to it."},
                              {std::nullopt, "Thursday at 10 is fine."}},
                             "Plain words, no exclamation marks");
        writePart(folder, "rewrite-tray", tray);
    }

    // A reply with recipients.
    auto composer = ComposerModel::make({.calendar = calendar, .locale = locale, .mainExecutor = main.executor()});
    ComposeDraft draft;
    draft.id = "site-reply";
    draft.accountID = "practice";
    draft.kind = DraftKind::reply;
    draft.to = {{"Maya Lind", "maya@example.com"}, {"", "team@example.com"}};
    draft.subject = "Re: Planning on Thursday";
    draft.body = "Thursday at 10 works for me. I will bring the drafts.";
    draft.quotedSender = "Maya Lind";
    composer->startSession(draft, std::nullopt);
    main.runUntilIdle();
    {
        const auto card = SiteParts::replyCard(composer);
        if (!card) fail("the composer opened no session");
        SiteReplyCard view(*card);
        view.set_size_request(560, -1);
        writePart(folder, "reply-card", view);
    }

    // The practice source keeps timers of its own running; the models' tasks end with them, and
    // what is left pending goes with the executor.
    composer.reset();
    inbox.reset();
    source.reset();
    main.runUntilIdle();
    std::fflush(stdout);
    return 0;
}
