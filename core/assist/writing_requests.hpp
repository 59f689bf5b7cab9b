#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/assist/assist_thread.hpp"
#include "core/assist/tone_sample.hpp"

namespace velmo {

// What the composer asks of the writing help, as plain values: nothing is checked when they are
// made; the assistant refuses blank input when it runs them.

// Alternative wordings of the draft, or of the selected passage when there is one. An empty
// selection asks to reword an empty passage, which differs from no selection.
struct RewriteRequest {
    std::string draft;
    std::optional<std::string> selection;
    std::optional<std::string> instruction;  // applied to every alternative
    std::optional<std::string> accountID;    // selects the account's writing notes
    std::optional<AssistThread> thread;      // the conversation being answered
    AssistThreadScope threadScope;
    std::optional<std::string> spaceID;
    std::optional<std::string> toneProfile;  // the account's, when one exists

    bool operator==(const RewriteRequest&) const = default;
};

// A first draft from a short instruction, with what is already written.
struct DraftRequest {
    std::string instruction;
    std::optional<std::string> currentDraft;
    std::optional<std::string> accountID;
    std::optional<AssistThread> thread;
    AssistThreadScope threadScope;
    std::optional<std::string> spaceID;
    std::optional<std::string> toneProfile;

    bool operator==(const DraftRequest&) const = default;
};

// A passage just dictated, as the speech recogniser heard it, with the draft it went into.
struct PolishRequest {
    std::string transcript;
    std::optional<std::string> draft;
    std::optional<std::string> accountID;
    std::optional<AssistThread> thread;
    AssistThreadScope threadScope;
    std::optional<std::string> spaceID;
    std::optional<std::string> toneProfile;

    bool operator==(const PolishRequest&) const = default;
};

// A tone profile to learn from the user's sent mail, the samples in the order they are to be
// used; the assistant sends the texts of the first 50 that are not blank.
struct ToneRequest {
    std::vector<ToneSample> samples;

    bool operator==(const ToneRequest&) const = default;
};

}  // namespace velmo
