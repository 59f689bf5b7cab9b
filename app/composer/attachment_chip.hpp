#pragma once
#include <gtkmm/label.h>

#include <functional>
#include <memory>

#include "app/composer/detail/composer_chip.hpp"
#include "ui/mailbox/compose_values.hpp"

namespace velmo {

class Locale;
class SymbolView;

namespace composer {

// One file attached to the open draft: the attachment icon, the file's name shortened in the
// middle, its size in the locale's words and, while `canRemove`, a remove button, in a 28-high
// chip at most 280 wide in which only the name gives way. Its tooltip is the name; assistive
// technologies hear one element, the name and the size. The composer's own, apart from the reading
// pane's chip of a received file. Main thread only.
class AttachmentChip : public ComposerChipFrame {
public:
    static constexpr double height = 28;
    static constexpr double maxWidth = 280;

    AttachmentChip(ComposeAttachment file, bool canRemove, std::function<void()> remove, const Locale& locale);
    ~AttachmentChip() override;
    AttachmentChip(const AttachmentChip&) = delete;
    AttachmentChip& operator=(const AttachmentChip&) = delete;

    [[nodiscard]] const ComposeAttachment& file() const noexcept { return file_; }
    [[nodiscard]] SymbolView& icon() noexcept { return *icon_; }
    [[nodiscard]] Gtk::Label& name() noexcept { return name_; }
    [[nodiscard]] Gtk::Label& size() noexcept { return size_; }

private:
    ComposeAttachment file_;
    std::function<void()> remove_;
    std::unique_ptr<SymbolView> icon_;
    Gtk::Label name_;
    Gtk::Label size_;
};

}  // namespace composer
}  // namespace velmo
