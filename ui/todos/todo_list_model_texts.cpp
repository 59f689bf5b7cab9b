// What the to-do views read off the list model: a row's texts and flags, the places' counts, the
// empty list's lines and the entries reminders are planned from. Nothing here changes the model.
#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "core/todos/todo_lists.hpp"
#include "core/todos/todo_sender.hpp"
#include "core/todos/todo_wording.hpp"
#include "ui/todos/todo_list_model.hpp"

namespace velmo {
namespace {

constexpr std::string_view kTodoTextSourceSeparator = " \u00B7 ";
constexpr std::string_view kTodoTextNoSubject = "(no subject)";
// Far more due times than a list shows; past it the kept texts start again.
constexpr std::size_t kTodoTextKeptDueTexts = 4'096;

bool todoTextHas(const std::optional<std::string>& text) noexcept { return text && !text->empty(); }

}  // namespace

TodoRowPresentation TodoListModel::presentation(const TodoEntry& entry) const {
    const Todo& todo = entry.todo;
    const auto found = threads->find(todo.id);
    const ThreadSummary* summary = found == threads->end() ? nullptr : &found->second;
    const std::optional<TodoThreadInfo>& info = entry.thread;

    TodoRowPresentation shown;
    shown.title = todoTextHas(todo.title) || !summary || summary->subject.empty() ? entry.title() : summary->subject;

    const TodoWhen when = todo.when();
    const bool inToday = place.get() == TodoPlace::today;
    const bool omitsToday = inToday || (place.get() == TodoPlace::todos && when.day() && *when.day() <= today.get());
    shown.when = dueText(when, omitsToday);
    shown.isOverdue = todo.dueDay && *todo.dueDay < today.get() && !todo.completedAt && !todo.deletedAt;

    if (todo.threadID) {
        if (summary || info) {
            const std::optional<std::string> sender = senderName(entry, summary);
            std::optional<std::string> subject = summary ? std::optional(summary->subject) : info->subject;
            const bool subjectIsTitle = subject && *subject == shown.title;
            if (subjectIsTitle) subject.reset();
            std::string line = sender.value_or("");
            if (todoTextHas(subject)) {
                if (!line.empty()) line += kTodoTextSourceSeparator;
                line += *subject;
            }
            if (!line.empty()) {
                shown.source = std::move(line);
            } else if (!subjectIsTitle) {
                // A subject left out for being the title is shown already; nothing at all is not.
                shown.source = std::string(kTodoTextNoSubject);
            }
        } else if (!hasLookedUpThreads.get()) {
            if (todoTextHas(todo.subjectLocal)) shown.source = todo.subjectLocal;
        } else {
            // A subject kept when the to-do was made means the mail was here then.
            shown.source = std::string(todoTextHas(todo.subjectLocal) ? TodoRowPresentation::kMailNoLongerHere
                                                                      : TodoRowPresentation::kMailNotHereYet);
            shown.sourceIsMissing = true;
        }
    }

    if (summary) {
        TodoRowSpaces spaces = TodoRowSpaces::of(summary->spaceIDs, spaceNames);
        shown.spaces = std::move(spaces.spaces);
        shown.moreSpaces = spaces.moreSpaces;
    }
    shown.isUnread = summary ? summary->isUnread : info && info->isUnread;
    shown.isDone = todo.completedAt.has_value();
    shown.steps = book->stepProgress(todo.id);
    return shown;
}

std::optional<std::string> TodoListModel::whenText(const Todo& todo) const { return dueText(todo.when(), false); }

std::optional<std::string> TodoListModel::dueText(const TodoWhen& when, bool omitsToday) const {
    if (!when.day()) return std::nullopt;
    if (dueTextsDay_ != today.get() || dueTexts_.size() >= kTodoTextKeptDueTexts) {
        dueTexts_.clear();
        dueTextsDay_ = today.get();
    }
    auto [kept, isNew] = dueTexts_.try_emplace({when.day(), when.minute(), omitsToday});
    if (isNew) kept->second = TodoWording::whenText(when, today.get(), calendar, locale, omitsToday);
    return kept->second;
}

std::optional<std::string> TodoListModel::senderName(const TodoEntry& entry, const ThreadSummary* thread) const {
    if (thread) {
        // The user's own addresses: every account and send-as address the book knows, and the
        // accounts' addresses, which a book read before an account was stored lacks.
        const std::set<std::string>& stored = book->ownAddresses;
        const bool storedHasAll = std::all_of(accountIDs.begin(), accountIDs.end(),
                                              [&stored](const auto& account) { return stored.contains(account.first); });
        std::set<std::string> joined;
        if (!storedHasAll) {
            joined = stored;
            for (const auto& account : accountIDs) joined.insert(account.first);
        }
        std::vector<MailAddress> participants;
        participants.reserve(thread->participants.size());
        for (const Participant& participant : thread->participants) participants.push_back(participant.mailAddress());
        if (auto name = TodoSender::nameAmongLowerCased(participants, storedHasAll ? stored : joined)) return name;
    }
    if (entry.thread) return entry.thread->sender;
    return std::nullopt;
}

std::int64_t TodoListModel::todayCount() const { return TodoLists::dueCount(book->open, today.get()); }

std::int64_t TodoListModel::undatedCount() const { return TodoLists::undatedCount(book->open); }

std::string TodoListModel::emptyTitle() const {
    if (place.get() != TodoPlace::today) return std::string(kEmptyTodosTitle);
    // The day's own ordinal picks the text, so it stays all day and changes at midnight.
    const std::optional<std::int64_t> day = calendar.dayOfEra(clock());
    constexpr auto kCount = static_cast<std::int64_t>(std::size(kEmptyTodayTitles));
    const std::int64_t index = day ? ((*day % kCount) + kCount) % kCount : 0;
    return std::string(kEmptyTodayTitles[static_cast<std::size_t>(index)]);
}

std::string TodoListModel::emptyDetail() const {
    return std::string(place.get() == TodoPlace::today ? kEmptyTodayDetail : kEmptyTodosDetail);
}

std::vector<TodoEntry> TodoListModel::reminderEntries() const {
    std::vector<TodoEntry> entries = book->open;
    for (TodoEntry& entry : entries) {
        const auto found = threads->find(entry.todo.id);
        if (found == threads->end()) continue;
        const ThreadSummary& summary = found->second;
        entry.thread = TodoThreadInfo{.accountID = summary.id.accountID,
                                      .subject = summary.subject,
                                      .sender = senderName(entry, &summary),
                                      .isUnread = summary.isUnread};
    }
    return entries;
}

}  // namespace velmo
