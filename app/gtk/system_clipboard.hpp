#pragma once
#include <string_view>

#include "platform/clipboard/clipboard.hpp"

namespace velmo {

// The desktop's clipboard, through GDK's clipboard of the default display. Main thread only; with
// no display there is no clipboard and a copy does nothing.
class SystemClipboard final : public Clipboard {
public:
    void setText(std::string_view text) override;
};

}  // namespace velmo
