#pragma once
#include <vector>

#include "ui/observation/observer_list.hpp"
#include "ui/palette/palette_command.hpp"
#include "ui/mailbox/thread_query.hpp"

namespace velmo {

// The main window's inbox as the command palette reads it: where the user is, the inbox's own
// commands and its changes of place. The inbox model is the one implementation; it lies above the
// palette, which therefore reaches it only through this. Main thread only.
class PaletteInbox {
public:
    PaletteInbox() = default;
    PaletteInbox(const PaletteInbox&) = delete;
    PaletteInbox& operator=(const PaletteInbox&) = delete;

    // The place shown (an account before its space), the destination, the thread at the selected
    // row and the open thread.
    [[nodiscard]] virtual CommandContext commandContext() const = 0;
    // The to-do pane stands where the reading pane would, with the keyboard, and no thread is open.
    [[nodiscard]] virtual bool showsTodoPane() const = 0;
    virtual void closeTray() = 0;
    // Built afresh from the inbox's state at each call.
    [[nodiscard]] virtual std::vector<PaletteCommand> paletteCommands() = 0;
    // Told of every change of place, old place first.
    [[nodiscard]] virtual ObserverList<Place, Place>& placeChanges() = 0;

protected:
    virtual ~PaletteInbox() = default;
};

}  // namespace velmo
