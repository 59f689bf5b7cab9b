#pragma once
#include <array>
#include <string_view>

namespace velmo {

// The canned texts that generated practice conversations are written from.
struct SyntheticConversationTexts {
    // The first message of a conversation; the middle one greets the holder by first name, which
    // the content builder puts between these two pieces.
    static constexpr std::array<std::string_view, 3> openingLines = {
        "Hi all, I am starting a thread for this so everything stays in one place.",
        "Hi ",
        "Hello, following up on what we talked about on Tuesday.",
    };
    static constexpr std::string_view greetingTail = ", a quick one before the week gets away from us.";

    // The practice account holder's replies; a thread the holder answered last shows one as its snippet.
    static constexpr std::array<std::string_view, 5> ownReplies = {
        "Sounds good, thank you. I will send the signed copy tomorrow.",
        "Yes, that works for me.",
        "Thanks, I had a look. Two small notes in the document.",
        "Can we move it by an hour? I am in a call until then.",
        "Perfect. See you there.",
    };

    // Everyone else's replies.
    static constexpr std::array<std::string_view, 10> otherReplies = {
        "That works for me. I will block the time.",
        "Thanks for the quick answer. I will check with the others and come back to you.",
        "I had a look this morning. Two small things, both easy to fix.",
        "Could we push this to next week? This one is full.",
        "Agreed. Let us go with the second option.",
        "Good point. I had not thought about that.",
        "I can take that part if nobody else has started.",
        "Sending the updated version in a moment.",
        "Fine with me. Tell me if you need anything before then.",
        "Let me read it properly tonight. First impression is good.",
    };

    static constexpr std::array<std::string_view, 6> attachmentNames = {
        "Signed copy.pdf", "Notes.pdf", "Budget Q1.xlsx", "Photos.zip", "Draft v3.docx", "Floor plan.png",
    };
};

}  // namespace velmo
