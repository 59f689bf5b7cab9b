#include "core/content/needs_reply.hpp"

#include "core/content/list_mail.hpp"
#include "core/content/message_mode.hpp"
#include "platform/text/utf8_text.hpp"

#include <algorithm>

namespace velmo::NeedsReply {

bool evaluate(const Message& message, const std::set<std::string>& me) noexcept {
    std::set<std::string> mine;
    for (const std::string& address : me) mine.insert(lowercased(address));

    if (message.isSent) return false;
    if (!message.from) return false;
    const std::string from = lowercased(*message.from);
    if (from.empty() || mine.contains(from)) return false;

    const bool addressedDirectly = std::any_of(message.to.begin(), message.to.end(), [&](const std::string& address) {
        return mine.contains(lowercased(address));
    });
    if (!addressedDirectly) return false;
    if (ListMail::isListMail(message.headers)) return false;
    return !MessageModeRule::isAutomatedSender(from);
}

bool needsReply(const Message& message, const std::set<std::string>& me, bool inInbox,
                std::chrono::system_clock::time_point lastDate, std::chrono::system_clock::time_point now) noexcept {
    if (!inInbox) return false;
    if (lastDate < cutoff(now)) return false;
    return evaluate(message, me);
}

std::chrono::system_clock::time_point cutoff(std::chrono::system_clock::time_point now) noexcept {
    return now - window;
}

}  // namespace velmo::NeedsReply
