#pragma once
#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

namespace velmo {

// A footer of key caps and their words, as the palette and the quick switch show them: chip caps,
// 12-point secondary words, 8 apart, 8 inset at the sides and 4 from the top in a 28-point row,
// never read by assistive technologies (the commands and keys are read where they act). Main thread
// only.
class HintRow : public Gtk::Box {
public:
    HintRow();
    ~HintRow() override;
    HintRow(const HintRow&) = delete;
    HintRow& operator=(const HintRow&) = delete;

    // A cap, `leading` further from what stands before it.
    void cap(const std::string& key, int leading = 0);
    void words(const std::string& text);
    // A gap of at least `least` that takes the room left.
    void spacer(int least);
    // Empties the row.
    void clear();
    // The caps' keys and the words, in order.
    [[nodiscard]] std::vector<std::string> texts() const;

private:
    std::vector<std::unique_ptr<Gtk::Widget>> parts_;
};

}  // namespace velmo
