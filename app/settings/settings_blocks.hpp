#pragma once
// The blocks the settings pages are drawn with. Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmo {

class TextWell;

// A block of settings: an optional title above its content.
class SettingsModule : public Gtk::Box {
public:
    explicit SettingsModule(std::optional<std::string> title = std::nullopt);
    ~SettingsModule() override;

    [[nodiscard]] Gtk::Box& content() noexcept { return content_; }
    // None without a title.
    [[nodiscard]] Gtk::Label* title() noexcept { return title_.get(); }

private:
    std::unique_ptr<Gtk::Label> title_;
    Gtk::Box content_;
};

// The line a list shows when it is empty.
class EmptyLine : public Gtk::Label {
public:
    explicit EmptyLine(const std::string& text);
};

// A text field in the kit's well, named for assistive technologies by `label` and showing
// `prompt` while empty.
class WellField : public Gtk::Box {
public:
    struct Options {
        std::string label;
        std::string prompt;
        bool isSecure = false;
        std::function<void()> onSubmit{};
        // Each typed change, with the field's whole text.
        std::function<void(const std::string&)> onChange{};
    };

    explicit WellField(Options options);
    ~WellField() override;

    // Replaces the text without telling `onChange`.
    void setText(const std::string& text);
    [[nodiscard]] std::string text() const;
    [[nodiscard]] Gtk::Entry& entry() noexcept { return entry_; }

private:
    Options options_;
    Gtk::Entry entry_;
    std::unique_ptr<TextWell> well_;
    bool isFilling_ = false;
};

// The place of one account's Gmail label list on the accounts page, beneath the account's row.
class GmailLabelsSettingsList : public Gtk::Box {
public:
    explicit GmailLabelsSettingsList(std::string accountID);
    [[nodiscard]] const std::string& accountID() const noexcept { return accountID_; }

private:
    std::string accountID_;
};

}  // namespace velmo
