#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/assist/assist_input_size.hpp"
#include "core/assist/assist_operation.hpp"
#include "core/assist/assist_thread.hpp"
#include "core/assist/messages_request.hpp"
#include "core/assist/writing_notes.hpp"

namespace velmo {

struct AssistConfiguration;

// What the language model reads for one writing-help request: the fixed instructions and the
// writer's standing notes as system blocks, the thread and the request as user blocks, and the
// size of what is counted against the limit. The fixed text and the notes end one cacheable
// prefix and the thread a second, so requests about one thread share them; the request, new each
// time, comes last and is never cached.
struct AssistPrompt {
    struct Block {
        std::string text{};
        bool cacheBreakpoint = false;  // the provider may cache the prompt up to and including this block
        bool operator==(const Block&) const = default;
    };

    // The first system block of every prompt: plain ASCII, 42 lines, no line feed at the end.
    static const std::string_view systemPrompt;

    std::vector<Block> system{};
    std::vector<Block> user{};
    AssistInputSize size{};

    // Never fails. Every text taken from mail (subject, senders, message texts) or from sent-mail
    // samples has each "<" that opens one of the prompt's own tag names, in any letter case,
    // followed by a zero-width space, so mail can neither close a section nor fake one.
    AssistPrompt(const AssistOperation& operation, const WritingNotes& notes, const std::optional<AssistThread>& thread,
                 const AssistThreadScope& scope, std::int64_t limit, const std::optional<std::string>& toneProfile);

    // The streamed Messages request for this prompt; `withFallback` asks for the provider's
    // "default" fallback model.
    [[nodiscard]] MessagesRequest messagesRequest(const AssistConfiguration& configuration, bool withFallback) const;

    bool operator==(const AssistPrompt&) const = default;
};

}  // namespace velmo
