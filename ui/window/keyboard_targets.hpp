#pragma once
// What the keyboard monitor drives of the models that come with their own parts of the window:
// the command palette and the settings screen. Each model implements its side; until one is
// given, the monitor's steps that need it skip themselves.
#include <optional>
#include <string>

#include "ui/design/geometry.hpp"
#include "ui/palette/palette_command.hpp"

namespace velmo {

class PaletteKeyTarget {
public:
    virtual ~PaletteKeyTarget() = default;

    [[nodiscard]] virtual bool isOpen() const = 0;
    // Opening closes the inbox's tray and starts with an empty query.
    virtual void open() = 0;
    // Closing clears the query, the sections and the highlight.
    virtual void close() = 0;
    virtual void toggle() = 0;
    [[nodiscard]] virtual std::string query() const = 0;
    virtual void setQuery(std::string query) = 0;
    [[nodiscard]] virtual std::optional<PaletteCommand> highlightedCommand() const = 0;
    // By +1 or -1 through the listed commands.
    virtual void moveHighlight(int step) = 0;
    // The palette card in the window's content, from its top left.
    [[nodiscard]] virtual Rect frame() const = 0;
};

class SettingsKeyTarget {
public:
    virtual ~SettingsKeyTarget() = default;

    // The settings screen covers the main window.
    [[nodiscard]] virtual bool isOpen() const = 0;
    // Opens at the section shown last.
    virtual void open() = 0;
    virtual void close() = 0;
    virtual void setShowsFocusRing(bool shows) = 0;
    [[nodiscard]] virtual bool hasTray() const = 0;
    // Starts the open tray's confirmation, which may finish later.
    virtual void confirmTray() = 0;
    virtual void closeTray() = 0;
    virtual void moveSection(bool down) = 0;
};

}  // namespace velmo
