#pragma once
#include <string_view>

namespace velmo {

// Where copied text goes: the desktop's clipboard, or a private one that leaves it untouched.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Replaces everything the clipboard holds with the text, as its one plain-text item.
    virtual void setText(std::string_view text) = 0;
};

}  // namespace velmo
