#pragma once
// The multi-line text blocks of the settings window: a plain-text editor, a note editor of fixed
// height with its placeholder, and a list of one note per account that opens one at a time.
// Main thread only.
#include <gtkmm/box.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/textview.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/settings/account_notes_state.hpp"
#include "ui/mailbox/account_summary.hpp"

namespace velmo {

class ChevronView;
class ControlStateReader;
class FocusStop;
class StyledButton;
class TextWell;

// A plain-text editor: no formatting, 8 points of inset on every side, Tab moves the keyboard on
// rather than typing a tab. It reports each edit with the whole text and each focus change.
class PlainTextEditor : public Gtk::TextView {
public:
    struct Options {
        std::string label;  // for assistive technologies
        std::function<void(const std::string&)> onChange{};
        std::function<void(bool)> onFocusChange{};
    };

    explicit PlainTextEditor(Options options);
    ~PlainTextEditor() override;

    // Replaces the text without telling `onChange`; the same text leaves the cursor alone.
    void setText(const std::string& text);
    [[nodiscard]] std::string text() const;
    [[nodiscard]] bool isFocused() const noexcept { return isFocused_; }

private:
    Options options_;
    Glib::RefPtr<Gtk::EventControllerFocus> focus_;
    bool isFilling_ = false;
    bool isFocused_ = false;
};

// A plain-text editor of a fixed height in the kit's well, its ring shown while it has the
// keyboard; while its text is empty (a single space is text) the prompt lies over its top-left
// corner, letting clicks through and unheard.
class NoteEditor : public Gtk::Overlay {
public:
    NoteEditor(std::string label, std::string prompt, std::string text, double height,
               std::function<void(const std::string&)> onChange);
    ~NoteEditor() override;

    void setText(const std::string& text);
    [[nodiscard]] std::string text() const { return editor_.text(); }
    [[nodiscard]] PlainTextEditor& editor() noexcept { return editor_; }
    [[nodiscard]] Gtk::Label& placeholder() noexcept { return placeholder_; }
    [[nodiscard]] TextWell& well() noexcept { return *well_; }
    [[nodiscard]] bool isFocused() const noexcept { return editor_.isFocused(); }

private:
    void showPlaceholder();

    std::function<void(const std::string&)> onChange_;
    PlainTextEditor editor_;
    std::unique_ptr<TextWell> well_;
    Gtk::Label placeholder_;
};

// One account's disclosure row: a chevron (right while closed, down while open), the address, and
// while closed the first line of its note. One button for assistive technologies, named by the
// address (and the preview while closed), expanded while open; a click, Space or Return call
// `action`.
class AccountNoteHeader : public Gtk::Box {
public:
    AccountNoteHeader(AccountSummary account, std::string preview, bool isOpen, std::function<void()> action);
    ~AccountNoteHeader() override;

    void show(AccountSummary account, std::string preview, bool isOpen);

    [[nodiscard]] const AccountSummary& account() const noexcept { return account_; }
    [[nodiscard]] bool isOpen() const noexcept { return isOpen_; }
    [[nodiscard]] Gtk::Label& addressLabel() noexcept { return address_; }
    [[nodiscard]] Gtk::Label& previewLabel() noexcept { return preview_; }
    [[nodiscard]] ChevronView& chevron() noexcept { return *chevron_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] FocusStop& stop() noexcept { return *stop_; }

private:
    class Face;
    void refresh();

    AccountSummary account_;
    std::string previewText_;
    bool isOpen_;
    std::function<void()> action_;
    std::unique_ptr<Face> face_;
    std::unique_ptr<ChevronView> chevron_;
    Gtk::Label address_;
    Gtk::Box spacer_;
    Gtk::Label preview_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<FocusStop> stop_;
    std::unique_ptr<ControlStateReader> reader_;
};

// A note per account, one open at a time (the first before the user has chosen): each account's
// header, and under the open one its editor and the maker's accessory. The maker keeps the texts:
// `text` is read whenever a header or the editor shows, `setText` is told every edit at once.
// The list reaches 8 points beyond its container on both sides.
class AccountNotes : public Gtk::Widget {
public:
    struct Options {
        std::string label;
        std::string prompt;
        std::string emptyPreview;
        double height = 0;
        std::function<std::string(const AccountSummary&)> text;
        std::function<void(const std::string&, const AccountSummary&)> setText;
        std::function<std::optional<std::string>(const AccountSummary&)> promptFor{};
        std::function<std::optional<std::string>(const AccountSummary&)> emptyPreviewFor{};
        // Shown under the open account's editor; none shows nothing.
        std::function<std::unique_ptr<Gtk::Widget>(const AccountSummary&)> accessory{};
    };

    explicit AccountNotes(Options options, std::vector<AccountSummary> accounts = {});
    ~AccountNotes() override;
    AccountNotes(const AccountNotes&) = delete;
    AccountNotes& operator=(const AccountNotes&) = delete;

    void setAccounts(std::vector<AccountSummary> accounts);
    // Reads the texts again: the previews, and the open editor's when it differs.
    void refresh();

    [[nodiscard]] std::optional<std::string> openID() const { return state_.shownOpenID(accounts_); }
    // In the order of the accounts.
    [[nodiscard]] std::vector<AccountNoteHeader*> headers() const;
    // None while no account is open.
    [[nodiscard]] NoteEditor* editor() const noexcept { return open_ ? open_->editor.get() : nullptr; }
    [[nodiscard]] Gtk::Widget* accessory() const noexcept { return open_ ? open_->accessory.get() : nullptr; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    struct Open {
        std::string accountID;
        Gtk::Box block{Gtk::Orientation::VERTICAL, 8};
        std::unique_ptr<NoteEditor> editor;
        std::unique_ptr<Gtk::Widget> accessory;
    };

    void toggle(const std::string& accountID);
    void rebuild();
    [[nodiscard]] std::string previewOf(const AccountSummary& account) const;

    Options options_;
    std::vector<AccountSummary> accounts_;
    AccountNotesState state_;
    Gtk::Box rows_{Gtk::Orientation::VERTICAL, 2};
    std::map<std::string, std::unique_ptr<AccountNoteHeader>> headers_;
    std::unique_ptr<Open> open_;
};

}  // namespace velmo
