#pragma once
#include <string_view>
#include <vector>

#include "platform/clipboard/clipboard.hpp"

namespace velmo {

// The desktop's clipboard, through GDK's clipboard of the default display. Main thread only; with
// no display there is no clipboard and a copy does nothing. On X, an item whose type is no MIME
// type ("x-kde-passwordManagerHint") is handed to other clients here: GDK lists it among the
// targets but refuses to convert it.
class SystemClipboard final : public Clipboard {
public:
    // Offers the text as a string (every text format GDK knows) and each item under its type.
    void setContent(std::string_view text, std::vector<ClipboardItem> items) override;
    // Only content this process still owns is looked at: once another program copied, the
    // clipboard is theirs and stays as it is.
    bool clearIfHolding(std::string_view text) override;
};

}  // namespace velmo
