#pragma once
// The blocks the settings pages are drawn with: each shows what it is given and reports the
// user's actions through the closures it is given. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/gtk/single_child_widget.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {

class SwitchControl;
class TextWell;

// The settings window's narrow flag, which GTK has no environment for: the window publishes it on
// its own widget and tells every reader below it when it changes; a reader that joins later asks
// its ancestors. Outside the settings window it reads false.
class SettingsNarrowReader {
public:
    virtual ~SettingsNarrowReader() = default;
    virtual void settingsNarrowChanged(bool isNarrow) = 0;
};
void publishSettingsNarrow(Gtk::Widget& host, bool isNarrow);
[[nodiscard]] bool settingsIsNarrow(const Gtk::Widget& widget);

// A section's title (a heading) over its one-line description.
class SectionHeader : public Gtk::Box {
public:
    explicit SectionHeader(SettingsModel::Section section);

    [[nodiscard]] Gtk::Label& titleLabel() noexcept { return *title_; }
    [[nodiscard]] Gtk::Label& subtitleLabel() noexcept { return subtitle_; }

private:
    Gtk::Label* title_;
    Gtk::Label subtitle_;
};

// The small heading above a module's card.
class GroupLabel : public Gtk::Box {
public:
    explicit GroupLabel(const std::string& title);

    [[nodiscard]] Gtk::Label& label() noexcept { return *label_; }

private:
    Gtk::Label* label_;
};

// The raised card a module's rows stand on.
class SettingsCard : public SingleChildWidget {
public:
    SettingsCard();

protected:
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;
};

// A block of settings: an optional group label above a card holding the content, whose rows give
// their own vertical padding.
class SettingsModule : public Gtk::Box {
public:
    explicit SettingsModule(std::optional<std::string> title = std::nullopt);
    ~SettingsModule() override;

    [[nodiscard]] Gtk::Box& content() noexcept { return content_; }
    // None without a title.
    [[nodiscard]] GroupLabel* title() noexcept { return title_.get(); }
    [[nodiscard]] SettingsCard& card() noexcept { return card_; }

private:
    std::unique_ptr<GroupLabel> title_;
    SettingsCard card_;
    Gtk::Box content_;
};

// A title with an optional detail and note under it, each wrapping.
class OptionText : public Gtk::Box {
public:
    OptionText(const std::string& title, std::optional<std::string> detail = std::nullopt,
               std::optional<std::string> note = std::nullopt);

    [[nodiscard]] Gtk::Label& titleLabel() noexcept { return title_; }
    // None when not given.
    [[nodiscard]] Gtk::Label* detailLabel() noexcept { return detail_.get(); }
    [[nodiscard]] Gtk::Label* noteLabel() noexcept { return note_.get(); }

private:
    Gtk::Label title_;
    std::unique_ptr<Gtk::Label> detail_;
    std::unique_ptr<Gtk::Label> note_;
};

// An option's texts with its control at the trailing edge; one that stacks when narrow puts the
// control under the texts while the settings window is narrow.
class OptionRow : public Gtk::Box, public SettingsNarrowReader {
public:
    // The control stays the caller's and must outlive the row (or be taken out first).
    OptionRow(const std::string& title, std::optional<std::string> detail, bool stacksWhenNarrow, Gtk::Widget& control);
    ~OptionRow() override;

    void settingsNarrowChanged(bool isNarrow) override;
    [[nodiscard]] bool isStacked() const noexcept { return isStacked_; }
    [[nodiscard]] OptionText& text() noexcept { return text_; }

private:
    void arrange(bool isNarrow);

    bool stacksWhenNarrow_;
    bool isStacked_ = false;
    Gtk::Box line_;
    OptionText text_;
    Gtk::Box spacer_;
    Gtk::Widget& control_;
};

// Controls side by side, or one under the other while the settings window is narrow: a field
// beside its buttons there would be squeezed below the width of its own placeholder.
class NarrowColumn : public Gtk::Box, public SettingsNarrowReader {
public:
    explicit NarrowColumn(int spacing);

    void settingsNarrowChanged(bool isNarrow) override;

private:
    void arrange(bool isNarrow);
};

// A switch with its texts: one switch for assistive technologies, named by the title, whose
// description is the detail and the note. It shows `isOn` as given; a flip calls `action` with the
// new value and changes nothing until the maker sets it.
class SwitchRow : public Gtk::Box {
public:
    SwitchRow(const std::string& title, const std::string& detail, bool isOn, std::optional<std::string> note,
              std::function<void(bool)> action);
    ~SwitchRow() override;

    void setOn(bool isOn);
    [[nodiscard]] SwitchControl& control() noexcept { return *switch_; }
    [[nodiscard]] OptionText& text() noexcept { return text_; }
    // The detail, then the note after one space.
    [[nodiscard]] static std::string hint(const std::string& detail, const std::optional<std::string>& note);

private:
    OptionText text_;
    Gtk::Box spacer_;
    std::unique_ptr<SwitchControl> switch_;
};

// The line a list shows when it is empty.
class EmptyLine : public Gtk::Label {
public:
    explicit EmptyLine(const std::string& text);
};

// The line under a section that says what failed.
class FailureLine : public Gtk::Label {
public:
    explicit FailureLine(const std::string& text);
};

// A text field in the kit's well, named for assistive technologies by `label` and showing
// `prompt` while empty; the well's ring shows while the field has the keyboard.
class WellField : public Gtk::Box {
public:
    struct Options {
        std::string label;
        std::string prompt;
        bool isSecure = false;
        std::function<void()> onSubmit{};
        // Each typed change, with the field's whole text.
        std::function<void(const std::string&)> onChange{};
        // Each change of whether the field has the keyboard.
        std::function<void(bool)> onFocusChange{};
    };

    explicit WellField(Options options);
    ~WellField() override;

    // Replaces the text without telling `onChange`.
    void setText(const std::string& text);
    [[nodiscard]] std::string text() const;
    [[nodiscard]] Gtk::Entry& entry() noexcept { return entry_; }
    [[nodiscard]] bool isFocused() const noexcept { return isFocused_; }
    // Gives the field the keyboard, or takes it away to the window.
    void setFocused(bool focused);

private:
    Options options_;
    Gtk::Entry entry_;
    Glib::RefPtr<Gtk::EventControllerFocus> focus_;
    std::unique_ptr<TextWell> well_;
    bool isFilling_ = false;
    bool isFocused_ = false;
};

}  // namespace velmo
