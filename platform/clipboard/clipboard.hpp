#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Data under a type other than plain text, offered beside the text: a marker that clipboard
// managers read, such as the hint that the text is a secret.
struct ClipboardItem {
    std::string type;  // the media type or marker name the data is offered under
    std::string data;  // its bytes; markers may carry none
    bool operator==(const ClipboardItem&) const = default;
};

// Where copied text goes: the desktop's clipboard, or a private one that leaves it untouched.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Replaces everything the clipboard holds with the text, as its one plain-text item.
    void setText(std::string_view text) { setContent(text, {}); }
    // Replaces everything the clipboard holds with the text as plain text and, beside it, the
    // typed items.
    virtual void setContent(std::string_view text, std::vector<ClipboardItem> items) = 0;
    // Empties the clipboard when it still holds `text` as this process copied it; anything copied
    // since, here or by another program, stays. True when it emptied the clipboard.
    virtual bool clearIfHolding(std::string_view text) = 0;
};

}  // namespace velmo
