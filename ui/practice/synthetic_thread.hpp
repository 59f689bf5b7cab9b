#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/mailbox/thread_detail.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// The content of one practice thread: computed from the mailbox value on demand, never stored.
struct SyntheticThread {
    struct File {
        std::string name{};
        std::string mimeType{};
        std::int64_t size = 0;  // bytes
        std::optional<std::string> contentID{};  // set for an image the HTML body shows inline

        bool operator==(const File&) const = default;
    };

    struct Message {
        Participant from{};
        bool isFromMe = false;  // written by the practice account holder
        std::vector<Participant> to{};
        std::vector<Participant> cc{};
        double minutesBeforeNewest = 0;  // 0 for the newest message
        std::optional<std::string> text{};
        std::optional<std::string> html{};
        std::optional<std::string> preview{};  // what list snippets show; none: derived from the body
        bool isUnread = false;
        bool hasListUnsubscribe = false;
        std::vector<File> files{};
        MessageBodyState bodyState = MessageBodyState::loaded;

        bool operator==(const Message&) const = default;
    };

    std::string subject{};  // as the source gives it, without a reply prefix
    std::vector<Message> messages{};  // oldest first

    bool operator==(const SyntheticThread&) const = default;
};

}  // namespace velmo
