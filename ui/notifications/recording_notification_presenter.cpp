/*
 * Turns each batch of notification operations into readable log lines plus a map of what would be
 * on display, and rewrites the log file from both. The delivered posts, the lines and the last
 * badge reading are touched only inside closures handed to isolated(), which keeps them on the
 * actor's strand; the private helpers that read them take no lock and rely on that. A badge change
 * takes two steps: the hook runs on the main executor first, then its reading is recorded on the
 * strand.
 */
#include "ui/notifications/recording_notification_presenter.hpp"

#include <utility>
#include <variant>

#include "platform/async/run_on.hpp"
#include "platform/files/diagnostics_file.hpp"

namespace velmo {
namespace {

std::string_view presentationName(NotificationPost::Presentation presentation) {
    switch (presentation) {
        case NotificationPost::Presentation::alert:
            return "alert";
        case NotificationPost::Presentation::quiet:
            return "quiet";
    }
    // Reached only by a value outside the enumerators, which is then logged as an alert.
    return "alert";
}

// Builds one log line, for example "post alert thread/a1/t1 group=velmo.all sound=false actions=3
// text=Cleo | Lunch | Are you free". A missing subtitle leaves its place empty between the bars,
// so the text keeps its three parts.
std::string postLine(std::string_view verb, const NotificationPost& post) {
    std::string line(verb);
    line += ' ';
    line += presentationName(post.presentation);
    line += ' ' + post.identifier;
    line += " group=" + post.groupID;
    line += std::string(" sound=") + (post.playsSound ? "true" : "false");
    line += " actions=" + std::to_string(post.actions().size());
    line += " text=" + post.title + " | " + post.subtitle.value_or("") + " | " + post.body;
    return line;
}

}  // namespace

RecordingNotificationPresenter::RecordingNotificationPresenter(const asio::any_io_executor& executor,
                                                               Environment environment)
    : Actor(executor), environment_(std::move(environment)) {}

asio::awaitable<NotificationAuthorization> RecordingNotificationPresenter::authorization() {
    co_return NotificationAuthorization::authorized(true);
}

asio::awaitable<bool> RecordingNotificationPresenter::requestAuthorization() { co_return true; }

asio::awaitable<std::set<std::string>> RecordingNotificationPresenter::deliveredIdentifiers() {
    return isolated([this]() -> asio::awaitable<std::set<std::string>> {
        std::set<std::string> identifiers;
        for (const auto& [identifier, post] : delivered_) identifiers.insert(identifier);
        co_return identifiers;
    });
}

asio::awaitable<void> RecordingNotificationPresenter::record(std::vector<NotificationOperation> operations) {
    // The list moves into the closure because the parameter ends when this plain function returns,
    // while the awaitable may run later.
    return isolated([this, operations = std::move(operations)]() -> asio::awaitable<void> {
        for (const NotificationOperation& operation : operations) {
            if (const auto* withdraw = std::get_if<NotificationOperation::Withdraw>(&operation.value)) {
                // Erasing an identifier that is not on display does nothing, yet the withdrawal is
                // still logged.
                delivered_.erase(withdraw->identifier);
                lines_.push_back("withdraw " + withdraw->identifier);
                continue;
            }
            const NotificationPost& post = std::get<NotificationOperation::Post>(operation.value).post;
            // Asked before the post is stored; afterwards the identifier would always be found and
            // a first post would read as an update.
            const bool replaces = delivered_.contains(post.identifier);
            lines_.push_back(postLine(replaces ? "update" : "post", post));
            delivered_.insert_or_assign(post.identifier, post);
        }
        write();
        // Nothing is awaited here, so this statement is what makes the lambda a coroutine.
        co_return;
    });
}

asio::awaitable<void> RecordingNotificationPresenter::setBadge(std::int64_t count) {
    std::optional<std::string> label;
    // Both are needed: an empty hook would throw when called, and without an executor it has
    // nowhere to run.
    if (environment_.launcherBadge && environment_.main) {
        auto onMain = [badge = environment_.launcherBadge, count]() -> asio::awaitable<std::optional<std::string>> {
            co_return badge(count);
        };
        label = co_await runOn(environment_.main, std::move(onMain));
    }
    auto keep = [this, count, label = std::move(label)]() -> asio::awaitable<void> {
        badge_ = label;
        std::string line = "badge " + std::to_string(count) + ", the launcher badge reads " + label.value_or("nothing");
        // Only the last line counts: badge 3 twice in a row gives one line, but badge 3, a post,
        // badge 3 gives two badge lines.
        if (!lines_.empty() && lines_.back() == line) co_return;
        lines_.push_back(std::move(line));
        write();
    };
    co_await isolated(std::move(keep));
}

asio::awaitable<void> RecordingNotificationPresenter::addLine(std::string line) {
    return isolated([this, line = std::move(line)]() mutable -> asio::awaitable<void> {
        lines_.push_back(std::move(line));
        write();
        co_return;
    });
}

asio::awaitable<void> RecordingNotificationPresenter::writeLog() {
    return isolated([this]() -> asio::awaitable<void> {
        write();
        co_return;
    });
}

asio::awaitable<std::string> RecordingNotificationPresenter::logText() {
    return isolated([this]() -> asio::awaitable<std::string> { co_return text(); });
}

asio::awaitable<std::string> RecordingNotificationPresenter::reportStatus() {
    return isolated([this]() -> asio::awaitable<std::string> { co_return displayLine(); });
}

asio::awaitable<std::optional<std::string>> RecordingNotificationPresenter::launcherBadge() {
    return isolated([this]() -> asio::awaitable<std::optional<std::string>> { co_return badge_; });
}

std::string RecordingNotificationPresenter::displayLine() const {
    std::string line = "on display: ";
    bool first = true;
    // The map keeps its keys in ascending order.
    for (const auto& [identifier, post] : delivered_) {
        if (!first) line += ", ";
        line += identifier;
        first = false;
    }
    return line;
}

// Each logged line ends with a line feed; the display line, always last, has none.
std::string RecordingNotificationPresenter::text() const {
    std::string joined;
    for (const std::string& line : lines_) joined += line + '\n';
    return joined + displayLine();
}

void RecordingNotificationPresenter::write() const {
    // A failed write is logged by the writer; the next change writes the whole file again.
    if (environment_.folder) {
        (void)writeDiagnosticsFile(text(), kLogName, *environment_.folder);
    } else {
        (void)writeDiagnosticsFile(text(), kLogName);
    }
}

}  // namespace velmo
