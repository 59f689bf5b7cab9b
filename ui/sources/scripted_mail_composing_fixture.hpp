#pragma once
// Test fixture: a mail-composing back end that answers what the test scripts and records what it
// is asked. Its three streams stay open until the test ends them; the test yields their lists
// through the continuations of the latest stream asked for. A call given a delay answers only once
// that much time has passed on `sleep` (a virtual clock's), so a test can act while it is in flight.
#include <asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/async/clock.hpp"
#include "ui/sources/mail_composing.hpp"

namespace velmo {

class ScriptedMailComposing final : public MailComposing {
public:
    template <class T>
    struct ScriptedStream {
        int requests = 0;
        std::optional<typename AsyncStream<T>::Continuation> producer{};

        AsyncStream<T> make() {
            ++requests;
            auto [stream, continuation] = AsyncStream<T>::make();
            producer = continuation;
            return std::move(stream);
        }
        bool yield(T value) const { return producer && producer->yield(std::move(value)); }
        void finish() const {
            if (producer) producer->finish();
        }
    };

    // Scripted answers.
    SendLimits sendLimits{.maxAttachmentBytes = 25'000'000, .maxMessageBytes = 35'000'000};
    std::optional<ComposeDraft> draftAnswer{};
    std::vector<ComposeDraft> storedDrafts{};
    std::vector<SendFriction> frictionAnswer{};
    // When set, the checks' answer for the draft asked about instead of `frictionAnswer`.
    std::function<std::vector<SendFriction>(const ComposeDraft&)> frictionRule{};
    bool connected = true;
    bool savesFail = false;  // every save answers false and stores nothing, as on a full disk
    bool diskFull = false;   // what isDiskFull answers
    std::vector<Participant> recipientAnswer{};
    ComposeSendOutcome sendAnswer = ComposeSendOutcome::failed();
    bool followUpAnswer = true;
    std::optional<ComposeDraft> undoAnswer{};
    std::optional<ComposeSendReceipt> receiptAnswer{};
    // What `attach` and `removeAttachment` answer: the stored draft after the change.
    std::optional<ComposeDraft> attachAnswer{};
    // By call name ("draft", "save", "discard", "attach", "removeAttachment", "recipients",
    // "friction", "send", "schedule", "undoSend").
    std::map<std::string, Duration, std::less<>> delays{};
    Sleep sleep{};

    // What was asked.
    // Every save, send and schedule in the order they reached the back end, as "save r1".
    std::vector<std::string> log;
    std::vector<ComposeIntent> intents;
    int draftListings = 0;
    std::vector<ComposeDraft> saved;
    std::vector<std::string> discarded;
    std::vector<std::string> sends;
    std::vector<std::pair<std::string, Date>> schedules;
    std::vector<std::pair<std::optional<Date>, ThreadID>> followUpChanges;
    std::vector<std::string> undoneSends;
    std::vector<std::pair<std::string, ThreadID>> receipts;
    std::vector<std::string> dismissed;
    struct RecipientQuery {
        std::string matching;
        std::vector<std::string> excluding;
        int limit = 0;
        bool operator==(const RecipientQuery&) const = default;
    };
    std::vector<RecipientQuery> recipientQueries;
    std::vector<std::pair<std::vector<std::filesystem::path>, std::string>> attachments;
    std::vector<std::pair<std::string, std::string>> removedAttachments;

    ScriptedStream<std::vector<ComposeSendStatus>> outgoingStream;
    ScriptedStream<std::vector<ThreadFollowUp>> followUpStream;
    ScriptedStream<std::vector<ComposeSender>> senderStream;

    [[nodiscard]] SendLimits limits() const override { return sendLimits; }
    [[nodiscard]] bool canSend() const override { return connected; }
    [[nodiscard]] bool isDiskFull() const override { return diskFull; }
    asio::awaitable<std::optional<ComposeDraft>> draft(ComposeIntent intent) override {
        intents.push_back(std::move(intent));
        std::optional<ComposeDraft> answer = draftAnswer;  // as scripted when asked
        co_await delay("draft");
        co_return answer;
    }
    asio::awaitable<std::vector<ComposeDraft>> drafts() override {
        ++draftListings;
        co_return storedDrafts;
    }
    asio::awaitable<bool> save(ComposeDraft draft) override {
        co_await delay("save");
        if (savesFail) {
            log.push_back("refused save " + draft.id);
            co_return false;
        }
        log.push_back("save " + draft.id);
        saved.push_back(std::move(draft));
        co_return true;
    }
    asio::awaitable<void> discard(std::string draftID) override {
        co_await delay("discard");
        discarded.push_back(std::move(draftID));
    }
    asio::awaitable<std::optional<ComposeDraft>> attach(std::vector<std::filesystem::path> files,
                                                        std::string draftID) override {
        attachments.emplace_back(std::move(files), std::move(draftID));
        co_await delay("attach");
        co_return attachAnswer;
    }
    asio::awaitable<std::optional<ComposeDraft>> removeAttachment(std::string attachmentID,
                                                                  std::string draftID) override {
        removedAttachments.emplace_back(std::move(attachmentID), std::move(draftID));
        co_await delay("removeAttachment");
        co_return attachAnswer;
    }
    asio::awaitable<std::vector<SendFriction>> friction(ComposeDraft draft) override {
        std::vector<SendFriction> answer = frictionRule ? frictionRule(draft) : frictionAnswer;
        co_await delay("friction");
        co_return answer;
    }
    asio::awaitable<std::vector<Participant>> recipients(std::string matching, std::vector<std::string> excluding,
                                                         int limit) override {
        recipientQueries.push_back({std::move(matching), std::move(excluding), limit});
        // The answer as scripted when asked, so a test can give each query its own.
        std::vector<Participant> answer = recipientAnswer;
        co_await delay("recipients");
        co_return answer;
    }
    asio::awaitable<ComposeSendOutcome> send(std::string draftID) override {
        log.push_back("send " + draftID);
        sends.push_back(std::move(draftID));
        ComposeSendOutcome answer = sendAnswer;
        co_await delay("send");
        co_return answer;
    }
    asio::awaitable<ComposeSendOutcome> schedule(std::string draftID, Date at) override {
        log.push_back("schedule " + draftID);
        schedules.emplace_back(std::move(draftID), at);
        ComposeSendOutcome answer = sendAnswer;
        co_await delay("schedule");
        co_return answer;
    }
    AsyncStream<std::vector<ThreadFollowUp>> followUps() override { return followUpStream.make(); }
    asio::awaitable<bool> setFollowUp(std::optional<Date> remindAt, ThreadID thread) override {
        followUpChanges.emplace_back(remindAt, std::move(thread));
        co_return followUpAnswer;
    }
    asio::awaitable<std::optional<ComposeDraft>> undoSend(std::string sendID) override {
        undoneSends.push_back(std::move(sendID));
        std::optional<ComposeDraft> answer = undoAnswer;
        co_await delay("undoSend");
        co_return answer;
    }
    asio::awaitable<std::optional<ComposeSendReceipt>> sendReadReceipt(std::string messageID,
                                                                       ThreadID thread) override {
        receipts.emplace_back(std::move(messageID), std::move(thread));
        co_return receiptAnswer;
    }
    AsyncStream<std::vector<ComposeSendStatus>> outgoing() override { return outgoingStream.make(); }
    asio::awaitable<void> dismissFailure(std::string sendID) override {
        dismissed.push_back(std::move(sendID));
        co_return;
    }
    AsyncStream<std::vector<ComposeSender>> senders() override { return senderStream.make(); }

private:
    asio::awaitable<void> delay(std::string_view call) {
        const auto found = delays.find(call);
        if (found != delays.end() && sleep) co_await sleep(found->second);
    }
};

}  // namespace velmo
