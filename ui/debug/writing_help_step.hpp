#pragma once
// The "compose" keys of a scripted run that drive the open draft's writing help and dictation:
// the keys the composer's own keys (compose_step.hpp) do not hold come here. Main thread only.
#include <string>

namespace velmo {

class ComposerModel;

// The writing-help keys, compared exactly: "rewrite", "rewritenotes", "select=A,B" (the body
// selection from A to B when A is smaller), "instruction=TEXT", "ask", "take=N" (1-based),
// "disclose", "rewriteundo", "level=thread|space|account", "tone=NAME" (another value clears
// the tone), "brief=TEXT" and "tag=TEXT". Those but the first two, "select" and "rewriteundo" do
// nothing without writing help. Any other key goes on to `dictationStep`.
void writingHelpStep(const std::string& key, const std::string& value, ComposerModel& composer);

// The dictation keys, compared exactly: "dictate" (starts or stops), "dictatepolish",
// "polish", "language=de|en", "download" (the current language's model) and "caret=N". Any
// other key, and a value that does not parse, does nothing.
void dictationStep(const std::string& key, const std::string& value, ComposerModel& composer);

}  // namespace velmo
