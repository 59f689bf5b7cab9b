#pragma once
// The body positions and passages the composer keeps between edits: the editor's selection, where
// a dictation writes, the last dictated passage, and what a writing-help answer replaces and how it
// is taken back. Offsets are UTF-16 code units, the body editor's units.
#include <string>
#include <variant>

namespace velmo {

// A closed range of body offsets, lower...upper.
struct BodyRange {
    int lower = 0;
    int upper = 0;
    bool operator==(const BodyRange&) const = default;
};

// The body around the insertion point of the running dictation.
struct DictationAnchor {
    std::string prefix{};  // before the insertion point
    std::string suffix{};  // after it; after the selection when one was replaced
    bool operator==(const DictationAnchor&) const = default;
};

// The last finished dictation, while the body still holds it.
struct DictatedPassage {
    std::string text{};  // as written into the body; never blank
    BodyRange range{};   // its start, and its start plus its UTF-16 length
    std::string body{};  // the whole body right after it was written
    bool operator==(const DictatedPassage&) const = default;
};

// What a writing-help answer replaces: the selection as it was when the tray opened, or the
// draft's own text.
struct RewriteTarget {
    struct Selection {
        BodyRange range{};
        std::string original{};  // the selected text, widened to whole characters
        bool operator==(const Selection&) const = default;
    };
    struct OwnText {
        bool operator==(const OwnText&) const = default;
    };

    std::variant<Selection, OwnText> value{OwnText{}};

    bool operator==(const RewriteTarget&) const = default;
};

// The bodies just before and just after the last applied rewrite.
struct RewriteUndo {
    std::string before{};
    std::string after{};
    bool operator==(const RewriteUndo&) const = default;
};

}  // namespace velmo
