#pragma once
// The body positions and passages the composer keeps between edits: the editor's selection, where
// a dictation writes, the last dictated passage, and what a writing-help answer replaces and how it
// is taken back. Offsets are UTF-16 code units, the body editor's units.
#include <string>
#include <string_view>
#include <variant>

namespace velmo {

// A closed range of body offsets, lower...upper.
struct BodyRange {
    int lower = 0;
    int upper = 0;
    bool operator==(const BodyRange&) const = default;
};

// A body after text was put into it, with the caret (a count of characters) after that text.
struct BodyEdit {
    std::string body{};
    int caret = 0;
    bool operator==(const BodyEdit&) const = default;
};

// The body around the insertion point of the running dictation.
struct DictationAnchor {
    // Where a dictated text goes, and the body that holds it.
    struct Placement {
        std::string body{};
        BodyRange range{};  // the text's offsets in `body`
        int caret = 0;      // characters up to the text's end
        bool operator==(const Placement&) const = default;
    };

    std::string prefix{};  // before the insertion point
    std::string suffix{};  // after it; after the selection when one was replaced
    bool operator==(const DictationAnchor&) const = default;

    // Splits the body at the range, clamped to it and widened to whole characters, so no
    // character is ever cut: a caret splits before the character it falls in, a selection is left
    // out of both sides, to be replaced.
    [[nodiscard]] static DictationAnchor inBody(std::string_view body, BodyRange range);
    // The text between prefix and suffix, with one space on a side whose neighbour is not white
    // space. The text itself is put in as it is.
    [[nodiscard]] Placement placing(std::string_view text) const;
};

// The last finished dictation, while the body still holds it.
struct DictatedPassage {
    std::string text{};  // as written into the body; never blank
    BodyRange range{};   // its start, and its start plus its UTF-16 length
    std::string body{};  // the whole body right after it was written
    bool operator==(const DictatedPassage&) const = default;

    // Runs of characters other than white space (line breaks included) in the text.
    [[nodiscard]] int wordCount() const;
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
