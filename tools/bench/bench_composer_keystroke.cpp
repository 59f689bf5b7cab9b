// What one keystroke costs the composer model: into the body of a draft of 200 KB, and into the
// Cc field of a draft with 500 recipients (which also starts a suggestion lookup). The back end
// answers at once and its work is not timed: the loop runs between batches, as the main loop runs
// between keystrokes. The aim is under 1 ms per keystroke. Run by hand from the build folder.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/async/manual_main_executor.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "tools/bench/bench_registry.hpp"
#include "tools/bench/thread_cpu_best.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/sources/scripted_mail_composing_fixture.hpp"

namespace velmo::bench_composer_keystroke {
namespace {

constexpr int kKeystrokes = 100;

std::string keystrokeBenchBody() {
    std::string body;
    int line = 0;
    while (body.size() < 200 * 1024) {
        body += "Line " + std::to_string(line++) + " of a long draft, written and rewritten over an afternoon.\n";
    }
    return body + "\n-- \nAnn\n";
}

int run() {
    ManualMainExecutor main;
    auto back = std::make_shared<ScriptedMailComposing>();
    auto model = ComposerModel::make({.composing = back,
                                      .calendar = *Calendar::gregorian("UTC"),
                                      .locale = *Locale::named("en_US"),
                                      .mainExecutor = main.executor()});
    model->accounts.set({AccountSummary{.id = "a1", .email = "me@example.org"}});

    ComposeDraft longDraft{.id = "long", .accountID = "a1", .to = {{.name = "", .email = "ann@example.org"}}};
    longDraft.body = keystrokeBenchBody();
    model->session.set(ComposerModel::Session{.draft = longDraft});
    std::string body = longDraft.body;
    std::size_t result = 0;
    const double bodyBatch = bestMilliseconds(
        [&] {
            for (int key = 0; key < kKeystrokes; ++key) {
                body.insert(body.size() / 2, "x");
                model->setBody(body);
            }
            return model->session.get()->draft.body.size();
        },
        result);
    main.runUntilIdle();
    back->saved.clear();

    ComposeDraft crowded{.id = "crowded", .accountID = "a1"};
    for (int i = 0; i < 500; ++i) {
        crowded.to.push_back({.name = "Person " + std::to_string(i), .email = "p" + std::to_string(i) + "@example.org"});
    }
    model->session.set(ComposerModel::Session{.draft = crowded});
    std::string typed;
    const double fieldBatch = bestMilliseconds(
        [&] {
            typed.clear();
            for (int key = 0; key < kKeystrokes; ++key) {
                typed += static_cast<char>('a' + key % 26);
                model->setInput(typed, ComposerModel::Field::cc);
            }
            return model->input(ComposerModel::Field::cc).size();
        },
        result);
    main.runUntilIdle();

    std::printf("keystroke into the body of a 200 KB draft: %.3f ms (aim: under 1 ms)\n", bodyBatch / kKeystrokes);
    std::printf("keystroke into Cc with 500 recipients: %.3f ms (aim: under 1 ms)\n", fieldBatch / kKeystrokes);
    model->session.set(std::nullopt);
    main.runUntilIdle();
    return 0;
}

}  // namespace

int benchMain(int, char**) {
    return run();
}

const BenchRegistration kRegistration{"bench_composer_keystroke", benchMain};

}  // namespace velmo::bench_composer_keystroke
