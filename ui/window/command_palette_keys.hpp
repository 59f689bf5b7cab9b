#pragma once
#include <memory>
#include <optional>
#include <string>

#include "ui/window/keyboard_targets.hpp"

namespace velmo {

class CommandPaletteModel;

// The command palette model as the keyboard monitor drives it: the query's edits go through the
// model's query, so each one rebuilds, and the arrows move its highlight.
class CommandPaletteKeys final : public PaletteKeyTarget {
public:
    explicit CommandPaletteKeys(std::shared_ptr<CommandPaletteModel> palette);

    [[nodiscard]] bool isOpen() const override;
    void open() override;
    void close() override;
    void toggle() override;
    [[nodiscard]] std::string query() const override;
    void setQuery(std::string query) override;
    [[nodiscard]] std::optional<PaletteCommand> highlightedCommand() const override;
    void moveHighlight(int step) override;
    [[nodiscard]] Rect frame() const override;

private:
    std::shared_ptr<CommandPaletteModel> palette_;
};

}  // namespace velmo
