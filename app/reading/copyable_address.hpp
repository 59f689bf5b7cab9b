#pragma once
#include <asio/any_io_executor.hpp>
#include <giomm/simpleactiongroup.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/popovermenu.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/gtk/single_child_widget.hpp"
#include "platform/async/clock.hpp"
#include "ui/design/color_token.hpp"
#include "ui/design/text_style.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

class Clipboard;
class ControlStateReader;
class CopyConfirmation;
class MorphIconView;
class StyledButton;

// What a shown address offers besides copying: writing to it and searching for mail from it. The
// window installs the live value on a widget around the reading pane; without one, "New mail to"
// is disabled and "Show mail from this sender" does nothing.
struct AddressActions {
    bool canWriteNewMail = false;
    std::function<void(const Participant&)> newMail = [](const Participant&) {};
    std::function<void(const Participant&)> showMail = [](const Participant&) {};
};

// Hands every copyable address inside `widget` these actions, as the nearest installed value wins.
void installAddressActions(Gtk::Widget& widget, AddressActions actions);
// The actions of the nearest widget around `widget` (itself included) that has some; the inert
// default otherwise.
[[nodiscard]] AddressActions addressActions(Gtk::Widget& widget);

// A participant's name or address as a quiet button: a click copies the address, trimmed, and the
// label reads "Copied" with a check until 1.2 s after the last copy; the label keeps its width. Its
// context menu copies the address or the name and address, starts a new mail or shows the
// participant's mail. The hover ground reaches 3 points above and below the text without adding
// height, and with `hangs` 8 points past each side while the text stays in place. Main thread only.
class CopyableAddress : public SingleChildWidget {
public:
    static constexpr std::string_view accessibleHint = "Copies the address";
    static constexpr int kSpacing = 6;
    static constexpr int kPaddingX = 8;
    static constexpr int kPaddingY = 3;
    static constexpr double kIconSize = 16;

    // The confirmation's timer sleeps through `sleep` on `mainExecutor`; copies go to `clipboard`,
    // or to the process's clipboard when none is given.
    CopyableAddress(Participant participant, std::string text, const TextStyle& style, ColorToken color, bool hangs,
                    asio::any_io_executor mainExecutor, Sleep sleep = systemSleep(),
                    std::shared_ptr<Clipboard> clipboard = nullptr);
    ~CopyableAddress() override;
    CopyableAddress(const CopyableAddress&) = delete;
    CopyableAddress& operator=(const CopyableAddress&) = delete;

    // A click, the menu's "Copy address" and the accessible activation.
    void copyAddress();
    void copyNameAndAddress();
    // Through the installed address actions; neither copies nor touches the confirmation.
    void newMail();
    void showMail();
    // Builds the menu afresh with the actions installed now and shows it at the label.
    void openMenu();

    [[nodiscard]] const Participant& participant() const noexcept { return participant_; }
    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    [[nodiscard]] bool hangs() const noexcept { return hangs_; }
    [[nodiscard]] bool isCopied() const noexcept;
    [[nodiscard]] const Gtk::Label& shownText() const noexcept { return shown_; }
    [[nodiscard]] const MorphIconView& icon() const noexcept { return *icon_; }
    [[nodiscard]] StyledButton& button() noexcept { return *button_; }
    [[nodiscard]] const Glib::RefPtr<Gio::SimpleActionGroup>& menuActions() const noexcept { return actions_; }
    [[nodiscard]] Gtk::PopoverMenu& menu() noexcept { return menu_; }

protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

private:
    class Ground;

    void copy(const std::string& value);
    void showCopied(bool copied);
    void refreshLook();

    Participant participant_;
    std::string text_;
    bool hangs_;
    std::shared_ptr<Clipboard> clipboard_;
    Gtk::Label reserve_;
    Gtk::Label shown_;
    Gtk::Overlay texts_;
    std::unique_ptr<MorphIconView> icon_;
    Gtk::Box row_;
    std::unique_ptr<Ground> ground_;
    std::unique_ptr<StyledButton> button_;
    std::unique_ptr<ControlStateReader> state_;
    std::unique_ptr<CopyConfirmation> confirmation_;
    Glib::RefPtr<Gio::SimpleActionGroup> actions_;
    Gtk::PopoverMenu menu_;
};

}  // namespace velmo
