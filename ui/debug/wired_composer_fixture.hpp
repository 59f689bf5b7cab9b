#pragma once
// Test fixture: a practice session whose composer the window's host has wired (accounts, writing
// help, dictation, its streams started), run on the hand-run main executor.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/reading/thread_pane_model.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/window/composer_host_wiring.hpp"

namespace velmo {

struct WiredComposerTest : AppSessionTest {
    std::shared_ptr<AppSession> session;
    std::shared_ptr<ComposerModel> composer;
    std::shared_ptr<InboxModel> inbox;
    std::vector<Subscription> followed;

    void practice() {
        LaunchOptions options;
        options.scenario = InboxScenario::small;
        options.keepsOffUserData = true;
        session = make(std::move(options), environment(noStack()));
        composer = session->composer.get();
        inbox = session->model.get();
        inbox->start();
        followed = ComposerHostWiring::follow(*inbox, composer);
        ComposerHostWiring::wire(composer, inbox, session, {});
        ASSERT_TRUE(waitFor([&] { return !composer->accounts.get().empty(); }));
    }

    // The composer's streams wait on the practice mailbox for as long as it lives; they end here,
    // so that the teardown's run of the main executor finds an end.
    void TearDown() override {
        if (!composer) return;
        for (std::optional<Task>* task : {&composer->outgoingTask, &composer->followUpTask, &composer->sendersTask}) {
            if (*task) (*task)->cancel();
        }
        main.runUntilIdle();
    }

    bool waitFor(const std::function<bool()>& condition) { return main.runUntil(condition, std::chrono::seconds(10)); }
    bool editing() { return waitFor([&] { return composer->isEditing(); }); }
    [[nodiscard]] const ComposeDraft& draft() const { return composer->session.get()->draft; }

    // Opens the list's first thread and waits for its messages in the reading pane.
    void openFirstThread() {
        ASSERT_TRUE(waitFor([&] { return inbox->layout->threadCount() > 0; }));
        const auto row = inbox->layout->firstThreadRow();
        ASSERT_TRUE(row);
        inbox->selectRow(*row, true);
        ASSERT_TRUE(inbox->openThread.get());
        ASSERT_TRUE(waitFor([&] { return !inbox->threadPane->messages.get().empty(); }));
    }
};

}  // namespace velmo
