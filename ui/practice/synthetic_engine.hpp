#pragma once
// Runs practice actions and the composer through the live action machinery: the touched accounts
// and generated threads are written as skeleton rows into a private in-memory store, the same
// mail actions, action engine, thread actions and composer that a live account uses work over it,
// and the simulated provider answers in the place of Gmail. What the machinery leaves in the store
// comes back as an overlay of mutations on the generated mailbox.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/actions/action_clock.hpp"
#include "core/store/store.hpp"
#include "platform/async/actor.hpp"
#include "platform/async/async_semaphore.hpp"
#include "platform/async/async_stream.hpp"
#include "ui/practice/synthetic_inbox.hpp"
#include "ui/sources/space_label_resolving.hpp"
#include "ui/mailbox/compose_values.hpp"
#include "ui/mailbox/thread_action.hpp"

namespace velmo {

class MailActionEngine;
class SignatureProviding;
class SimulatedMailProvider;
class StoreMailComposer;
class StoreThreadActions;
class TemporaryDirectory;

class SyntheticEngine final : public Actor, public SpaceLabelResolving {
public:
    using Date = std::chrono::system_clock::time_point;
    // The element of the change stream: only its arrival counts.
    using Tick = std::monostate;

    // A mail the holder sent in the practice mailbox.
    struct SentMessage {
        std::string id{};
        Date date{};
        std::vector<Participant> to{};
        std::vector<Participant> cc{};
        std::string text{};  // the plain text body

        bool operator==(const SentMessage&) const = default;
    };

    // The scratch store read back in the generated mailbox's terms.
    struct Overlay {
        std::map<int, SyntheticInbox::Mutation> mutations{};  // by thread index
        std::vector<ThreadActionFailure> failures{};
        // When a waiting thread next turns pending without any further change.
        std::optional<Date> nextPendingCheck{};
        std::map<int, std::vector<SentMessage>> sent{};  // by thread index, oldest first

        bool operator==(const Overlay&) const = default;
    };

    // The scratch store with the machinery built over it, made once per engine.
    struct Built {
        Store store;
        std::shared_ptr<MailActionEngine> engine;
        std::shared_ptr<StoreThreadActions> threadActions;
        std::shared_ptr<StoreMailComposer> composer;
        std::filesystem::path draftFolder;  // private to the user, removed with the engine
    };

    // The practice mail and list hosts, at the reserved example domain.
    static constexpr std::string_view mailHost = "mail.practice.example.com";
    static constexpr std::string_view listDomain = "practice.example.com";
    static constexpr std::string_view listAddress = "lists@practice.example.com";
    static constexpr std::string_view listHost = "lists.practice.example.com";
    static constexpr std::string_view snoozedLabelID = "synthetic-snoozed";

    // `sharedStore` is taken only when it is a private in-memory database; without one the engine
    // opens its own at the first build. `executor` runs the engine, its queues and its streams.
    SyntheticEngine(asio::any_io_executor executor, std::shared_ptr<SimulatedMailProvider> provider,
                    SyntheticInbox mailbox, std::optional<Store> sharedStore, ActionClock clock);
    ~SyntheticEngine();

    SyntheticEngine(const SyntheticEngine&) = delete;
    SyntheticEngine& operator=(const SyntheticEngine&) = delete;

    [[nodiscard]] const std::shared_ptr<SimulatedMailProvider>& provider() const noexcept { return provider_; }

    // Builds on the first call; concurrent callers share that one build. A failed build keeps
    // nothing and is tried again by the next call. A handed-in store that is not a private
    // in-memory database is refused with std::invalid_argument before anything is deleted.
    [[nodiscard]] asio::awaitable<Built> actionEngine();
    // The machinery when it has been built; never builds.
    [[nodiscard]] asio::awaitable<std::optional<Built>> existingEngine();
    // Writes, in one transaction, the account and label rows of the accounts not written yet (the
    // threads' accounts and `accounts`, those of the accounts table only) and the rows of the
    // practice threads not in the store yet; then makes the new accounts' queues. Ids that name no
    // thread of the mailbox are skipped. Throws the database error, keeping nothing.
    [[nodiscard]] asio::awaitable<void> seedThreads(std::vector<ThreadID> threads, std::set<std::string> accounts,
                                                    Built built);
    // Writes the messages and bodies of the thread's detail, once per thread, each message with
    // Message-ID and, after the first, In-Reply-To and References.
    [[nodiscard]] asio::awaitable<void> seedMessages(ThreadID thread, Store store);

    // "Couldn’t save that change." when the engine cannot be built or the threads seeded.
    [[nodiscard]] asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads);
    // The composer with the intent's account or thread (and its messages) seeded; none when the
    // engine cannot be built or seeding fails.
    [[nodiscard]] asio::awaitable<std::shared_ptr<StoreMailComposer>> composer(std::optional<ComposeIntent> intent);
    [[nodiscard]] asio::awaitable<void> setSignatures(std::shared_ptr<SignatureProviding> signatures);
    // The provider's flag, and the queues' hold once built.
    [[nodiscard]] asio::awaitable<void> setOffline(bool offline);
    // The wall clock was set: the built engine's queues and wake loop look at their times again.
    [[nodiscard]] asio::awaitable<void> wallClockSet();

    // Ticks at once, then after every committed change that moved the change token; builds the
    // engine, and has already finished when it cannot be built.
    [[nodiscard]] asio::awaitable<AsyncStream<Tick>> changes();
    // Never builds: empty before the first build. Never fails: a part that cannot be read is
    // left out.
    [[nodiscard]] asio::awaitable<Overlay> overlay();

    // The mutation the overlay reads for a stored thread of `mailbox` from its unread and inbox
    // flags, its labels and its snooze's wake time; its local state and sent mail are left out.
    [[nodiscard]] static SyntheticInbox::Mutation storedMutation(const SyntheticInbox& mailbox, bool isUnread,
                                                                 bool inInbox, const std::set<std::string>& labels,
                                                                 std::optional<Date> wake);
    // The mutation the overlay will read for the thread at `index` once the action's local change
    // is stored: the patch the action machinery writes, applied to the thread as `mailbox` shows it
    // now. None for an index outside the mailbox and for an unsubscribe, whose change depends on
    // the thread's list headers.
    [[nodiscard]] static std::optional<SyntheticInbox::Mutation> expectedMutation(const SyntheticInbox& mailbox,
                                                                                  int index,
                                                                                  const ThreadAction& action);

    // A space's label id is the space id; the account is not looked at.
    asio::awaitable<std::optional<std::string>> labelForSpace(std::string spaceID, std::string accountID) override;
    asio::awaitable<std::optional<std::string>> spaceForLabel(std::string labelID, std::string accountID) override;

private:
    class SpaceLabels;

    asio::awaitable<Built> build();
    asio::awaitable<void> seedMessagesOnStrand(ThreadID thread, Store store);
    asio::awaitable<void> seedThreadsOnStrand(std::vector<ThreadID> threads, std::set<std::string> accounts,
                                              Built built);

    const asio::any_io_executor executor_;
    const std::shared_ptr<SimulatedMailProvider> provider_;
    const SyntheticInbox mailbox_;
    const std::shared_ptr<SpaceLabels> spaceLabels_;
    const ActionClock clock_;

    // On the strand.
    std::optional<Store> sharedStore_;
    std::optional<Built> built_;
    std::set<std::string> seededAccounts_;
    std::set<ThreadID> seededMessages_;
    std::shared_ptr<SignatureProviding> signatures_;
    bool isOffline_ = false;
    std::unique_ptr<TemporaryDirectory> draftFolder_;  // the drafts' private folder, removed with the engine
    AsyncSemaphore building_{1};  // one build at a time; later callers find it done
};

// The port on 127.0.0.1 that an invented web page's outside parts point at. Below the kernel's
// ephemeral range, so no server or connection given a port of its own can be holding it when a
// check listens there.
inline constexpr int kSyntheticLoopbackPort = 29613;

// The bytes of an invented attachment: a one-page PDF for a PDF, a gradient PNG for a picture, a
// page whose outside parts point at the loopback port for a web page, otherwise a short text
// naming the file.
[[nodiscard]] std::vector<std::uint8_t> inventedFileData(const AttachmentSummary& attachment);

}  // namespace velmo
