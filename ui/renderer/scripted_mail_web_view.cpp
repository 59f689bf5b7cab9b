/*
 * Plays a web view from a script: each load takes the outcome at the front of the queue and
 * finishes, throws, or parks its coroutine behind a resumer kept in pending_. finishHeld, a newer
 * load or a reset takes that resumer out and answers it, so at most one load is held at a time.
 */
#include "ui/renderer/scripted_mail_web_view.hpp"

#include <functional>
#include <utility>

#include "platform/async/resumer.hpp"

namespace velmo {

ScriptedMailWebView::~ScriptedMailWebView() = default;

void ScriptedMailWebView::supersede() {
    // pending_ is emptied before the waiter is answered, so whatever runs on from the failure
    // finds no held load, and one resumer is not answered twice.
    if (auto pending = std::exchange(pending_, nullptr)) {
        pending->fail(std::make_exception_ptr(MailWebViewLoadError(MailWebViewLoadError::Case::superseded)));
    }
}

asio::awaitable<void> ScriptedMailWebView::load(RenderedDocument document) {
    supersede();
    loads.push_back(document.fingerprint);
    // Like the engine's view, the document counts as shown from the start of its load.
    rendered_ = document.fingerprint;
    Outcome outcome = Outcome::finish;
    if (!script.empty()) {
        outcome = script.front();
        script.pop_front();
    }
    bool well = outcome == Outcome::finish;
    if (outcome == Outcome::hold) {
        std::function<void(std::shared_ptr<Resumer<bool>>)> registration = [this](std::shared_ptr<Resumer<bool>> waiter) {
            pending_ = std::move(waiter);
        };
        well = co_await park<bool>(std::move(registration));
    }
    if (!well) throw MailWebViewLoadError(MailWebViewLoadError::Case::failed, "The script failed the load");
}

void ScriptedMailWebView::finishHeld(bool well) {
    if (auto pending = std::exchange(pending_, nullptr)) pending->resume(well);
}

void ScriptedMailWebView::reset() {
    supersede();
    ++resets;
    rendered_.reset();
}

}  // namespace velmo
