/*
 * Passes the keyboard's requests and questions straight to the shared palette model and keeps no
 * palette state of its own, so what it reports is the model's value at the time of the call.
 */
#include "ui/window/command_palette_keys.hpp"

#include <utility>

#include "ui/palette/command_palette_model.hpp"

namespace velmo {

// The model is used without a null check, so palette must not be empty.
CommandPaletteKeys::CommandPaletteKeys(std::shared_ptr<CommandPaletteModel> palette) : palette_(std::move(palette)) {}

bool CommandPaletteKeys::isOpen() const { return palette_->isOpen.get(); }

void CommandPaletteKeys::open() { palette_->open(); }

void CommandPaletteKeys::close() { palette_->close(); }

void CommandPaletteKeys::toggle() { palette_->toggle(); }

std::string CommandPaletteKeys::query() const { return palette_->query.get(); }

void CommandPaletteKeys::setQuery(std::string query) { palette_->query.set(std::move(query)); }

std::optional<PaletteCommand> CommandPaletteKeys::highlightedCommand() const { return palette_->highlightedCommand(); }

void CommandPaletteKeys::moveHighlight(int step) { palette_->move(step); }

Rect CommandPaletteKeys::frame() const { return palette_->frame; }

}  // namespace velmo
