#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <functional>
#include <memory>

#include "platform/format/number_formatter.hpp"
#include "ui/inbox/list_section_header.hpp"
#include "ui/trays/stack_header_look.hpp"

namespace Gtk {
class EventController;
class PopoverMenu;
}

namespace velmo {

class KeyHint;
class MorphIconView;
class RollingText;
class StackDot;
class StyledButton;
class SyncStatusText;

// The header row of one section of the thread list: the stack's dot, its title in the display
// face, the thread count (rolling within one section of one query), the filters in force, and on
// the trailing side "Archive all" (under the pointer, or selected with the focus ring) and the
// fold chevron. 56 points tall, 76 with the sync line under the title. It keeps only the pointer's
// hover; a click folds a section that folds, and everything else goes through the host's actions.
// One heading to assistive technologies, its parts unheard; its two actions, "header.toggle" and
// "header.archive-all", are widget actions, and "Archive all" is also in its context menu
// (GTK 4.8 has no named accessibility actions). Main thread only.
class StackHeader : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    struct Inputs {
        ListSectionHeader header;
        bool isSelected = false;
        bool showsFocusRing = false;
        std::function<void()> toggle{};
        // Absent while the host cannot act on threads.
        std::function<void()> archiveAll{};
    };

    // `locale` writes the shown count; `reduceMotion` is the desktop's setting (the process-wide
    // switch counts as well).
    StackHeader(Inputs inputs, const Locale& locale, bool reduceMotion);
    ~StackHeader() override;
    StackHeader(const StackHeader&) = delete;
    StackHeader& operator=(const StackHeader&) = delete;

    // The host's fresh inputs for the same row: the count rolls only within one `CountIdentity`,
    // the chevron morphs only when the header turned its fold, and a new section gets a new one.
    void update(Inputs inputs);

    [[nodiscard]] const Inputs& inputs() const noexcept { return inputs_; }
    [[nodiscard]] const StackHeaderLook& look() const noexcept { return look_; }
    [[nodiscard]] bool isPointerOver() const noexcept { return isPointerOver_; }
    void setPointerOver(bool over);

    [[nodiscard]] StackDot* dot() noexcept { return dot_.get(); }
    [[nodiscard]] Gtk::Label& title() noexcept { return title_; }
    [[nodiscard]] RollingText& count() noexcept { return *count_; }
    [[nodiscard]] Gtk::Label& filters() noexcept { return filters_; }
    [[nodiscard]] StyledButton& archiveAllButton() noexcept { return *archive_; }
    [[nodiscard]] KeyHint& archiveAllKey() noexcept { return *archiveKey_; }
    [[nodiscard]] KeyHint& enterHint() noexcept { return *enterHint_; }
    [[nodiscard]] MorphIconView& chevron() noexcept { return *chevron_; }
    [[nodiscard]] SyncStatusText& status() noexcept { return *status_; }

    // The actions behind a click, the context menu and assistive technologies; each does nothing
    // where the row does not offer it.
    void activateToggle();
    void activateArchiveAll();

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
    // The row answers the pointer inside the ring's rounded area only, not in its outer margins.
    bool contains_vfunc(double x, double y) const override;

private:
    void apply(const std::optional<Animation>& countRoll);
    [[nodiscard]] StackHeaderLook currentLook() const;
    // Shows the archive button, and lets it take clicks, as the look says.
    void showArchiveAll();
    void openContextMenu(double x, double y);
    [[nodiscard]] bool isOwnSurface(Gtk::EventController& controller);

    Inputs inputs_;
    NumberFormatter numbers_;
    bool reduceMotion_;
    bool isPointerOver_ = false;
    StackHeaderLook look_;
    std::unique_ptr<StackDot> dot_;
    Gtk::Label title_;
    std::unique_ptr<RollingText> count_;
    Gtk::Label filters_;
    Gtk::Box archiveLabel_;
    Gtk::Label archiveTitle_;
    std::unique_ptr<KeyHint> archiveKey_;
    std::unique_ptr<StyledButton> archive_;
    std::unique_ptr<KeyHint> enterHint_;
    std::unique_ptr<MorphIconView> chevron_;
    std::unique_ptr<SyncStatusText> status_;
    std::unique_ptr<Gtk::PopoverMenu> menu_;
    // The section the chevron was made for.
    std::optional<ThreadSection::ID> shownSection_;
};

}  // namespace velmo
