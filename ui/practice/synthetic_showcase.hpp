#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/commands/shortcut_action.hpp"
#include "ui/practice/synthetic_quote_style.hpp"
#include "ui/practice/synthetic_thread.hpp"
#include "ui/practice/synthetic_thread_kind.hpp"

namespace velmo::SyntheticShowcase {

using Date = std::chrono::system_clock::time_point;

// One scripted message before it becomes a thread message.
struct Turn {
    std::optional<Participant> from{};  // none: the practice account holder
    std::string own{};                  // the sender's own words, without signature or quoted history
    double minutesAfterPrevious = 0;    // ignored for the first turn
    SyntheticQuoteStyle style = SyntheticQuoteStyle::gmail;  // how it quotes the previous one; ignored first
    std::optional<std::string> signature{};
    bool isUnread = false;  // honoured only for another person's message
    std::vector<SyntheticThread::File> files{};

    bool operator==(const Turn&) const = default;
};

// One built thread: equal only for the same kind, holder (name and address) and exact instant.
struct CacheKey {
    SyntheticThreadKind kind = SyntheticThreadKind::conversation;
    Participant me{};
    Date newest{};

    bool operator==(const CacheKey&) const = default;
};

struct CacheKeyHash {
    std::size_t operator()(const CacheKey& key) const noexcept;
};

// Built threads by key, kept for the life of the process. The lock guards only the map: a build
// runs outside it, so two callers that miss one key both build it and the later store wins; a
// slow build never holds up lookups of other kinds. Threads are handed out shared, so a hit costs
// a lookup and not a copy of hundreds of messages.
class Cache {
public:
    [[nodiscard]] std::shared_ptr<const SyntheticThread> thread(const CacheKey& key,
                                                                const std::function<SyntheticThread()>& build);
    [[nodiscard]] std::size_t size() const;

private:
    mutable std::mutex lock_;
    std::unordered_map<CacheKey, std::shared_ptr<const SyntheticThread>, CacheKeyHash> entries_;
};

// The display text of the first stroke that the shortcut table binds to an action; empty when
// none does.
using KeyLabel = std::function<std::string(const ShortcutAction&)>;
[[nodiscard]] std::string shortcutLabel(const ShortcutAction& action);

// The sample people of the practice mailbox (P1 to P24), in their own order.
[[nodiscard]] const std::vector<Participant>& people();
// The sample person of that name, or one made up the way sample addresses are.
[[nodiscard]] Participant person(std::string_view name);
// The process-wide cache of `thread(kind:me:newest:)`.
[[nodiscard]] Cache& cache();

// The showcase thread of a kind for the holder `me`, its newest message at `newest`; built once per
// key for the life of the process.
[[nodiscard]] std::shared_ptr<const SyntheticThread> thread(SyntheticThreadKind kind, const Participant& me,
                                                            Date newest);
// Builds the thread of a kind without the cache.
[[nodiscard]] SyntheticThread make(SyntheticThreadKind kind, const Participant& me, Date newest);
// Scripted turns as messages: the last at `newest`, each quoting only the previous one's own words.
[[nodiscard]] SyntheticThread thread(std::string_view subject, const Participant& me, Date newest,
                                     const std::vector<Turn>& turns);

[[nodiscard]] SyntheticThread dinnerThread(const Participant& me, Date newest);
[[nodiscard]] SyntheticThread workshopThread(const Participant& me, Date newest);
[[nodiscard]] SyntheticThread orderThread(const Participant& me, Date newest);
[[nodiscard]] SyntheticThread leaseDraftThread(const Participant& me, Date newest);
[[nodiscard]] SyntheticThread proposalThread(const Participant& me, Date newest);
[[nodiscard]] SyntheticThread signedCopyThread(const Participant& me);
[[nodiscard]] SyntheticThread keysThread(std::string_view subject, const Participant& me, Date newest);
[[nodiscard]] SyntheticThread agendaThread(const Participant& me);
[[nodiscard]] SyntheticThread annualReportThread(const Participant& me, Date newest);
// One of the three guide mails, its key labels from the shortcut table or from `label`. Any other
// kind gives the reply guide.
[[nodiscard]] SyntheticThread guideThread(SyntheticThreadKind kind, const Participant& me);
[[nodiscard]] SyntheticThread guideThread(SyntheticThreadKind kind, const Participant& me, const KeyLabel& label);

}  // namespace velmo::SyntheticShowcase
