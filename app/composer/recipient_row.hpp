#pragma once
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/composer/composer_row.hpp"
#include "app/gtk/idle_release.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "ui/composer/composer_field.hpp"
#include "ui/observation/observable.hpp"
#include "ui/search/participant.hpp"

namespace velmo {

class ComposerModel;
class FlowContainer;
class RecipientChip;

// A recipient row's chips, as high as their lines up to `maxHeight` and scrolling beyond it. The
// toolkit's scroll view asks its content's height at no width, which is one line of chips, so
// this asks the flow's height at the width it is given. `content` stays the caller's.
class RecipientChipArea : public SingleChildWidget {
public:
    RecipientChipArea(Gtk::Widget& content, int maxHeight);
    ~RecipientChipArea() override;

    [[nodiscard]] Gtk::ScrolledWindow& scroller() noexcept { return scroller_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;

private:
    Gtk::Widget& content_;
    int maxHeight_;
    Gtk::ScrolledWindow scroller_;
};

// The row of one address field (To, Cc or Bcc): its recipients as chips and, while the composer
// is editing, the entry new addresses are typed into, flowing in lines under the field's label;
// the owner's trailing control at the right; and the field's note, in the danger colour, under it.
// The chip area grows with its lines up to 88 points, then scrolls; it is the field's
// `recipients` anchor for the composer's trays. The row keeps nothing of its own: the chips, the
// entry's text and the note are the model's, every edit of the entry goes to `setInput` and Return
// to `advanceFocus`, while text the model writes back is shown without being sent again. The
// entry takes the keyboard when `focus` names the row's field and names it when it takes the
// keyboard itself. Main thread only.
class RecipientRow : public Gtk::Box {
public:
    static constexpr int chipAreaMaxHeight = 88;
    static constexpr int entryMinWidth = 88;
    static constexpr int entryHeight = 24;
    static constexpr int noteInset = ComposerRow::labelWidth + ComposerRow::spacing;

    // `trailing`, when given, stays the caller's and must outlive the row.
    RecipientRow(std::shared_ptr<ComposerModel> model, ComposerField field,
                 Observable<std::optional<ComposerField>>& focus, Gtk::Widget* trailing = nullptr);
    ~RecipientRow() override;
    RecipientRow(const RecipientRow&) = delete;
    RecipientRow& operator=(const RecipientRow&) = delete;

    [[nodiscard]] ComposerField field() const noexcept { return field_; }
    [[nodiscard]] Gtk::Entry& entry() noexcept { return entry_; }
    [[nodiscard]] RecipientChipArea& chipArea() noexcept { return *chipArea_; }
    [[nodiscard]] const std::vector<std::unique_ptr<RecipientChip>>& chips() const noexcept { return chips_; }
    [[nodiscard]] Gtk::Label& note() noexcept { return note_; }
    [[nodiscard]] ComposerRow& row() noexcept { return *row_; }

private:
    void refresh();
    void rebuildChips(const std::vector<Participant>& recipients, bool editing);
    void showInput(const std::string& text);
    void followFocus();

    std::shared_ptr<ComposerModel> model_;
    ComposerField field_;
    Observable<std::optional<ComposerField>>& focus_;
    Gtk::Widget* trailing_;
    Gtk::Entry entry_;
    std::unique_ptr<FlowContainer> flow_;
    std::unique_ptr<RecipientChipArea> chipArea_;
    Gtk::Box trailingBox_{Gtk::Orientation::HORIZONTAL, 0};
    Gtk::Box content_{Gtk::Orientation::HORIZONTAL, 8};
    std::unique_ptr<ComposerRow> row_;
    Gtk::Label note_;
    std::vector<std::unique_ptr<RecipientChip>> chips_;
    // A chip may go while its own remove button is handling the click.
    IdleRelease<RecipientChip> leaving_;
    std::optional<std::vector<Participant>> shownRecipients_;
    bool shownEditing_ = false;
    bool showing_ = false;
    std::vector<Subscription> subscriptions_;
};

}  // namespace velmo
