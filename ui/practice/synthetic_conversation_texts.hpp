#pragma once
#include <array>
#include <string_view>

namespace velmo {

// The canned texts that generated practice conversations are written from.
struct SyntheticConversationTexts {
    // The practice account holder's replies; a thread the holder answered last shows one as its snippet.
    static constexpr std::array<std::string_view, 5> ownReplies = {
        "Sounds good, thank you. I will send the signed copy tomorrow.",
        "Yes, that works for me.",
        "Thanks, I had a look. Two small notes in the document.",
        "Can we move it by an hour? I am in a call until then.",
        "Perfect. See you there.",
    };
};

}  // namespace velmo
