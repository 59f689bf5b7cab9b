#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/gtk/single_child_widget.hpp"

namespace velmo {

class ControlStateReader;
class StyledButton;
class SymbolView;

// The small close-glyph button at the end of a chip: a 10-point cross in a 16-point frame whose
// hit area reaches 4 points past it on every side, so the widget is 24 × 24 and its owner lays it
// out 4 points into its own padding. The glyph turns primary under the pointer. It shows no text:
// `label` is what assistive technologies hear. Main thread only.
class RemoveButton : public SingleChildWidget {
public:
    RemoveButton(const std::string& label, std::function<void()> action);
    ~RemoveButton() override;
    RemoveButton(const RemoveButton&) = delete;
    RemoveButton& operator=(const RemoveButton&) = delete;

    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] SymbolView& glyph() noexcept { return *glyph_; }

private:
    std::function<void()> action_;
    std::unique_ptr<SymbolView> glyph_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<ControlStateReader> reader_;
};

}  // namespace velmo
