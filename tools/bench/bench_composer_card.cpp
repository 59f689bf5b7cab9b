// Typing into a long draft in a real composer card: 200 characters typed by xdotool, one every 30
// ms, into the body of a draft of about 200 KB, each timed from its key press (as the window hears
// it, before the editor) to the end of the first frame painted after the editor's text changed,
// which includes the card sending the edit to the composer model and the model's observers
// (rows, lines, bar) answering. Budget: median at most 4 ms, 95th percentile at most 16 ms. Needs
// a display; run by hand with a release build, through tools/xvfb/run_under_xvfb followed by the
// program's path.
#include <gtk/gtk.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/composer/composer_card.hpp"
#include "app/gtk/main_loop_fixture.hpp"
#include "app/gtk/polled_io_context.hpp"
#include "app/gtk/real_input_fixture.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "tools/bench/bench_registry.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/sources/scripted_mail_composing_fixture.hpp"

namespace velmo::bench_composer_card {
namespace {

using CardTypingClock = std::chrono::steady_clock;

constexpr int kTypedCharacters = 200;
constexpr std::size_t kDraftBytes = 200'000;
constexpr double kMedianBudget = 4;
constexpr double kTailBudget = 16;

double cardTypingQuantile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Paragraphs of plain prose up to the size, as a long forwarded thread reads.
std::string longDraft() {
    const std::string paragraph =
        "Thanks for the notes from Tuesday. I went through the figures again and the second quarter "
        "still looks lower than we planned, mostly because the order from the north office came late.\n\n";
    std::string body;
    while (body.size() < kDraftBytes) body += paragraph;
    return body;
}

struct CardTyping {
    std::optional<CardTypingClock::time_point> pressed;
    bool changed = false;
    std::vector<double> samples;
    // The share before the frame: from the key to the end of the card's and the model's work on
    // the change.
    std::vector<double> handled;
    // From the key to the start of the frame that shows it.
    std::vector<double> framed;
};

void noteCardFrameStart(CardTyping* typed) {
    if (!typed->pressed || !typed->changed) return;
    const std::chrono::duration<double, std::milli> took = CardTypingClock::now() - *typed->pressed;
    typed->framed.push_back(took.count());
}

// The first frame painted after a key's change ends that key's sample.
void noteCardPaint(CardTyping* typed) {
    if (!typed->pressed || !typed->changed) return;
    const std::chrono::duration<double, std::milli> took = CardTypingClock::now() - *typed->pressed;
    typed->samples.push_back(took.count());
    typed->pressed.reset();
    typed->changed = false;
}

}  // namespace

int benchMain(int, char**) {
    initGtkForTests();
    // Never destroyed: the model's tasks may still be parked on it at exit.
    auto* main = new PolledIoContext(2);
    auto back = std::make_shared<ScriptedMailComposing>();
    auto model = ComposerModel::make({.composing = back,
                                      .calendar = *Calendar::gregorian("UTC"),
                                      .locale = *Locale::named("en_US"),
                                      .mainExecutor = main->io.get_executor()});
    ComposeDraft draft{.id = "d1", .accountID = "a1", .kind = ComposeDraft::Kind::forward, .body = longDraft()};
    model->session.set(ComposerModel::Session{.draft = draft});

    Gtk::Window window;
    window.set_default_size(640, 720);
    ComposerCard card(model, *model->session.get());
    window.set_child(card);
    if (!presentForInput(window, card)) {
        std::fprintf(stderr, "The window did not take the keyboard\n");
        return 1;
    }
    model->requestFocus(ComposerField::body, static_cast<int>(draft.body.size()));
    if (!iterateMainLoopUntil([&] { return card.body().has_focus(); })) {
        std::fprintf(stderr, "The body did not take the keyboard\n");
        return 1;
    }

    CardTyping typing;
    auto keys = Gtk::EventControllerKey::create();
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->signal_key_pressed().connect(
        [&](guint, guint, Gdk::ModifierType) {
            typing.pressed = CardTypingClock::now();
            typing.changed = false;
            return false;
        },
        false);
    window.add_controller(keys);
    // Connected after the card's own handler, so it runs once the model has taken the edit.
    card.body().get_buffer()->signal_changed().connect([&] {
        typing.changed = typing.pressed.has_value();
        if (typing.changed) {
            const std::chrono::duration<double, std::milli> took = CardTypingClock::now() - *typing.pressed;
            typing.handled.push_back(took.count());
        }
    });
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    g_signal_connect_swapped(clock, "before-paint", G_CALLBACK(noteCardFrameStart), &typing);
    g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(noteCardPaint), &typing);

    // A card at rest draws nothing; frames drawn now would make every key wait for their slot.
    int quietFrames = 0;
    const gulong counting = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* frames) { ++*frames; }),
                                                     &quietFrames);
    waitForQuietFrames(clock, std::chrono::milliseconds(300));
    quietFrames = 0;
    const auto quietUntil = CardTypingClock::now() + std::chrono::seconds(1);
    iterateMainLoopUntil([&] { return CardTypingClock::now() >= quietUntil; });
    g_signal_handler_disconnect(clock, counting);
    std::printf("frames drawn in a quiet second: %d\n", quietFrames);

    std::string typed;
    for (int index = 0; index < kTypedCharacters; ++index) typed += static_cast<char>('a' + index % 26);
    // In the background, so the main loop paints each key as it comes.
    if (std::system(("xdotool type --delay 30 " + typed + " >/dev/null 2>&1 &").c_str()) != 0) {
        std::fprintf(stderr, "xdotool could not type\n");
        return 1;
    }
    if (!iterateMainLoopUntil([&] { return typing.samples.size() >= static_cast<std::size_t>(kTypedCharacters); })) {
        std::fprintf(stderr, "Only %zu of %d keys were painted\n", typing.samples.size(), kTypedCharacters);
    }
    const double median = cardTypingQuantile(typing.samples, 0.5);
    const double tail = cardTypingQuantile(typing.samples, 0.95);
    const bool kept = model->session.get()->draft.body.size() == draft.body.size() + typed.size();
    std::printf("%zu keys into a %zu-byte draft: median %.2f ms, 95th percentile %.2f ms, worst %.2f ms\n",
                typing.samples.size(), draft.body.size(), median, tail,
                typing.samples.empty() ? 0.0 : *std::max_element(typing.samples.begin(), typing.samples.end()));
    std::printf("of which before the frame (card and model): median %.2f ms, 95th percentile %.2f ms\n",
                cardTypingQuantile(typing.handled, 0.5), cardTypingQuantile(typing.handled, 0.95));
    std::printf("the frame that shows it starts: median %.2f ms, 95th percentile %.2f ms after the key\n",
                cardTypingQuantile(typing.framed, 0.5), cardTypingQuantile(typing.framed, 0.95));
    std::printf("the model holds every key: %s\n", kept ? "yes" : "no");
    const bool fast = median <= kMedianBudget && tail <= kTailBudget;
    std::printf("within budget: %s\n", fast ? "yes" : "no");
    window.unset_child();
    return fast && kept ? 0 : 2;
}

const BenchRegistration kRegistration{"bench_composer_card", benchMain};

}  // namespace velmo::bench_composer_card
