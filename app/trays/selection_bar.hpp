#pragma once
#include <glibmm/extraclassinit.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ui/observation/derived.hpp"
#include "ui/trays/selection_bar_look.hpp"

namespace velmo {

class KeyedBarButton;

// The capsule of keyed buttons at the foot of the thread list while triage can run: for two
// threads or more their count and a hairline, then Archive, Snooze, Space and Read or Unread, each
// performing the inbox command its key performs. It shows the wide row ("3 selected") when that
// fits the width it is given, else the narrow one ("3"), centred either way. Snooze and Space are
// the triggers of their trays. One group to assistive technologies, labelled for the threads it
// acts on. Follows its look, which must outlive it; main thread only.
class SelectionBar : public Glib::ExtraClassInit, public Gtk::Widget {
public:
    explicit SelectionBar(const Derived<SelectionBarLook>& look);
    ~SelectionBar() override;

    [[nodiscard]] const SelectionBarLook& look() const noexcept { return look_; }
    // Whether the last layout showed the wide row.
    [[nodiscard]] bool showsWide() const noexcept { return wide_; }
    // The count's number, heard as the whole count ("3 selected"), and the word after it, which the
    // wide row shows and nothing hears.
    [[nodiscard]] Gtk::Label& countNumber() noexcept { return number_; }
    [[nodiscard]] Gtk::Label& countSuffix() noexcept { return suffix_; }
    // The count as the last layout drew it; empty without one.
    [[nodiscard]] std::string shownCount() const;
    [[nodiscard]] std::size_t buttonCount() const noexcept { return buttons_.size(); }
    [[nodiscard]] KeyedBarButton& button(std::size_t index) { return *buttons_.at(index); }
    // The natural width of the wide or the narrow row.
    [[nodiscard]] int rowWidth(bool wide) const;

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    void apply(const SelectionBarLook& look);
    void makeButtons();
    [[nodiscard]] bool showsCount() const noexcept { return look_.wideCount.has_value(); }
    [[nodiscard]] double hairline() const;

    SelectionBarLook look_;
    Gtk::Label number_;
    Gtk::Label suffix_;
    std::vector<std::unique_ptr<KeyedBarButton>> buttons_;
    Subscription subscription_;
    bool wide_ = true;
    double capsuleX_ = 0;
    double capsuleWidth_ = 0;
    double separatorX_ = 0;
};

}  // namespace velmo
