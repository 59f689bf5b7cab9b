#pragma once
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rules/message_facts.hpp"
#include "core/store/mail_category.hpp"
#include "core/store/stack.hpp"
#include "platform/enums/raw_value.hpp"

namespace velmo {

struct InboxLabels;
struct SystemLabels;

// How the user was addressed on a thread's newest incoming message.
enum class Addressing {
    direct,    // among the To recipients
    copied,    // among the Cc recipients and not among the To recipients
    notNamed,  // neither: blind copies, list deliveries
};

template <>
struct RawNames<Addressing> {
    static constexpr std::pair<Addressing, std::string_view> table[] = {
        {Addressing::direct, "direct"},
        {Addressing::copied, "copied"},
        {Addressing::notNamed, "notNamed"},
    };
};

// What a thread's stored messages and labels alone say about it.
struct StackFacts {
    bool isImportant = false;  // the thread carries Gmail's importance label
    std::set<MailCategory> categories;
    bool isListMail = false;            // some message of the thread is list or bulk mail
    std::optional<std::string> sender;  // lowercased address of the newest message the user did not send
    Addressing addressing = Addressing::notNamed;
    bool userTookPart = false;  // the user sent at least one message of the thread
    std::optional<Stack> inboxLabelStack;

    // `messages` in any order; `labelIDs` the union of their labels; `isListMail` true when any
    // message is list mail; `inboxLabels` the account's inbox-label stacks.
    [[nodiscard]] static StackFacts fromMessages(const std::vector<MessageFacts>& messages, std::string_view accountEmail,
                                                 const SystemLabels& labels, const std::set<std::string>& labelIDs,
                                                 bool isListMail, const InboxLabels& inboxLabels);

    bool operator==(const StackFacts&) const = default;
};

}  // namespace velmo
