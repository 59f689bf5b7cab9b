#pragma once
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <string>

namespace velmo {

// A labelled row of the composer: the label in a column 52 wide and 28 high at the top left, 8
// points before the content, which takes the rest of the width and at least 28 of height. The
// label is not heard: the row is a group named by it, or, with `Grouping::byOwner`, leaves that to
// an owner that holds more than the row (a recipient row with its note). The content stays the
// caller's and must outlive the row. Main thread only.
class ComposerRow : public Gtk::Box {
public:
    static constexpr int labelWidth = 52;
    static constexpr int labelHeight = 28;
    static constexpr int spacing = 8;
    static constexpr int contentMinHeight = 28;

    enum class Grouping { self, byOwner };

    ComposerRow(const std::string& label, Gtk::Widget& content, Grouping grouping = Grouping::self);
    ~ComposerRow() override;
    ComposerRow(const ComposerRow&) = delete;
    ComposerRow& operator=(const ComposerRow&) = delete;

    [[nodiscard]] Gtk::Label& label() noexcept { return label_; }
    [[nodiscard]] Gtk::Widget& content() noexcept { return content_; }

private:
    Gtk::Label label_;
    Gtk::Widget& content_;
};

// Makes `widget` one group for assistive technologies, named `name`; before it is first heard.
void composerGroup(Gtk::Widget& widget, const std::string& name);

}  // namespace velmo
