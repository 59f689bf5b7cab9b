/*
 * Picks the quick replies from the last message of a thread, and recognises an invitation by its
 * files or its subject. The checks run in a fixed order, and the first that applies decides.
 */
#include "ui/reading/quick_reply_rule.hpp"

#include <algorithm>

#include "platform/text/utf8_text.hpp"

namespace velmo::QuickReplyRule {
namespace {

bool isCalendarFile(const AttachmentSummary& file) {
    // Either sign is enough: a file named "invite" passes by its type, one named "X.ICS" by its
    // name even with no type.
    if (file.mimeType && lowercased(*file.mimeType) == "text/calendar") return true;
    return lowercased(file.filename).ends_with(".ics");
}

std::vector<std::string> texts(const std::array<std::string_view, 3>& list) {
    return {list.begin(), list.end()};
}

}  // namespace

std::vector<std::string> replies(const std::vector<ThreadMessage>& messages, std::string_view subject) {
    if (messages.empty()) return {};
    const auto& last = messages.back();
    if (last.isFromMe()) return {};
    // Asked before the mode, so a document that carries a calendar file still gets the invitation
    // answers.
    if (isInvitation(last, subject)) return texts(invitationAnswers);
    if (last.mode != MessageMode::conversation) return {};
    return texts(answers);
}

bool isInvitation(const ThreadMessage& message, std::string_view subject) {
    // `files` already leaves out the inline attachments, which are never calendar files here.
    if (std::any_of(message.files.begin(), message.files.end(), isCalendarFile)) return true;
    // Only the start counts, colon included: "EINLADUNG: Sommerfest" matches, "Re: Invitation:
    // Offsite" does not.
    const auto lowered = lowercased(subject);
    return lowered.starts_with("invitation:") || lowered.starts_with("einladung:");
}

}  // namespace velmo::QuickReplyRule
