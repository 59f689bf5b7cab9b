#pragma once
#include <gtkmm/label.h>

#include <functional>

#include "app/composer/detail/composer_chip.hpp"
#include "ui/search/participant.hpp"

namespace velmo {

// One recipient of a composer field: its name, else its address, in a 24-high chip at most 220
// wide (the text shortens in the middle), with a remove button while `canRemove`. The tooltip is
// "Name <address>"; assistive technologies meet one element, "Name, address". Main thread only.
class RecipientChip : public ComposerChipFrame {
public:
    static constexpr double height = 24;
    static constexpr double maxWidth = 220;

    RecipientChip(Participant recipient, bool canRemove, std::function<void()> remove);
    ~RecipientChip() override;
    RecipientChip(const RecipientChip&) = delete;
    RecipientChip& operator=(const RecipientChip&) = delete;

    [[nodiscard]] const Participant& recipient() const noexcept { return recipient_; }
    [[nodiscard]] Gtk::Label& text() noexcept { return text_; }

private:
    Participant recipient_;
    std::function<void()> remove_;
    Gtk::Label text_;
};

}  // namespace velmo
