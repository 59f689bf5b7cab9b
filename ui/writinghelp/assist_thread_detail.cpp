#include "ui/writinghelp/assist_thread_detail.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace velmo {

AssistThread assistThread(const ThreadDetail& detail, std::optional<std::string> subject) {
    std::vector<const MessageSummary*> ordered;
    ordered.reserve(detail.messages.size());
    for (const MessageSummary& message : detail.messages) ordered.push_back(&message);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const MessageSummary* one, const MessageSummary* other) { return one->date < other->date; });

    AssistThread thread{.id = detail.id.threadID, .subject = std::move(subject), .messages = {}};
    thread.messages.reserve(ordered.size());
    for (const MessageSummary* message : ordered) {
        AssistThreadMessage sent{.from = std::nullopt, .date = Timestamp::fromDate(message->date), .text = std::nullopt};
        if (message->from) {
            sent.from = MailAddress{
                .name = message->from->name.empty() ? std::nullopt : std::optional<std::string>(message->from->name),
                .email = message->from->email};
        }
        if (const auto body = detail.bodies.find(message->id); body != detail.bodies.end()) sent.text = body->second.text;
        thread.messages.push_back(std::move(sent));
    }
    return thread;
}

}  // namespace velmo
