#pragma once
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>

#include "app/design/control_surface.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/unread_mark.hpp"
#include "app/window/sidebar_row.hpp"
#include "ui/design/icon.hpp"
#include "ui/design/space_tint.hpp"
#include "ui/design/symbol.hpp"

namespace velmo {

// Puts one foreground colour class on a widget in place of the one it had.
class ForegroundToken {
public:
    explicit ForegroundToken(Gtk::Widget& widget) : widget_(widget) {}
    void set(ColorToken token);
    [[nodiscard]] std::optional<ColorToken> token() const noexcept { return token_; }

private:
    Gtk::Widget& widget_;
    std::optional<ColorToken> token_;
};

// A place's name, shown verbatim on one line: heavier and bright while selected, a step brighter
// while its row is raised.
class SidebarName : public Gtk::Label {
public:
    SidebarName(std::string text, bool isSelected);
    ~SidebarName() override;

    void setName(const std::string& text, bool isSelected);
    [[nodiscard]] bool isSelected() const noexcept { return isSelected_; }
    [[nodiscard]] std::optional<ColorToken> color() const noexcept { return color_.token(); }

private:
    void refresh();

    bool isSelected_;
    ForegroundToken color_;
    std::unique_ptr<SidebarRaisedReader> raised_;
};

// A place's icon, 18 points in a 20-point square, filled or outlined; a tinted icon keeps its
// tint, an untinted one follows selection and its row's raised state. Unheard: the row speaks.
class IconMark : public SymbolView {
public:
    IconMark(Icon icon, bool isFilled, bool isSelected, SpaceTint tint);
    ~IconMark() override;

    void setMark(Icon icon, bool isFilled, bool isSelected, SpaceTint tint);
    [[nodiscard]] bool isSelected() const noexcept { return isSelected_; }
    [[nodiscard]] SpaceTint tint() const noexcept { return tint_; }
    [[nodiscard]] std::optional<ColorToken> color() const noexcept { return color_.token(); }

private:
    void refresh();

    bool isSelected_;
    SpaceTint tint_;
    ForegroundToken color_;
    std::unique_ptr<SidebarRaisedReader> raised_;
};

// The accent dot over an icon's top-trailing corner, set 3 points right and 1 down from the
// corner. Hidden, it takes no room. Place it at the end and top of the icon's area.
class SidebarUnreadMark : public UnreadMark {
public:
    explicit SidebarUnreadMark(bool isVisible);
};

// A symbol of the foot, 18 points and never filled: bright while its row is raised.
class FootSymbol : public SymbolView {
public:
    explicit FootSymbol(Symbol symbol);
    ~FootSymbol() override;

    [[nodiscard]] std::optional<ColorToken> color() const noexcept { return color_.token(); }

private:
    ForegroundToken color_;
    std::unique_ptr<SidebarRaisedReader> raised_;
};

// The foot notice's text: metadata type on one line, bright while its row is raised.
class FootText : public Gtk::Label {
public:
    explicit FootText(const std::string& text);
    ~FootText() override;

    [[nodiscard]] std::optional<ColorToken> color() const noexcept { return color_.token(); }

private:
    ForegroundToken color_;
    std::unique_ptr<SidebarRaisedReader> raised_;
};

namespace sidebar {

// The icon button of a space row, which opens the space's icon tray: an icon mark in a control
// surface that shrinks a little while held, with the chip ring. The mark fills while the space is
// selected or the button held, and brightens while the pointer is on it. (The sidebar's own; the
// design kit's icon button style is another.)
class IconButtonStyle : public ControlSurface {
public:
    IconButtonStyle(Icon icon, bool isSelected, SpaceTint tint, std::function<void()> action);
    ~IconButtonStyle() override;

    void setStyle(Icon icon, bool isSelected, SpaceTint tint);
    [[nodiscard]] Gtk::Button& button() noexcept { return button_; }
    [[nodiscard]] IconMark& mark() noexcept { return mark_; }

private:
    void refresh();

    Icon icon_;
    bool isSelected_;
    SpaceTint tint_;
    bool buttonPressed_ = false;
    IconMark mark_;
    Gtk::Button button_;
    std::function<void()> action_;
};

}  // namespace sidebar

}  // namespace velmo
