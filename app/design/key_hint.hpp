#pragma once
#include <gtkmm/widget.h>

#include <string>
#include <string_view>

#include "ui/design/key_hint_style.hpp"

namespace Pango {
class Layout;
}

namespace velmo {

// The small key cap that shows a keyboard shortcut next to a command: the key verbatim (never
// translated) in the monospaced key-hint face, on a rounded ground in the capped styles. Hidden
// from assistive technologies, which read the shortcut from the command itself. Main thread only.
class KeyHint : public Gtk::Widget {
public:
    using Style = KeyHintStyle;
    static constexpr std::string_view space = KeyHintLook::space;

    KeyHint(std::string key, Style style);
    ~KeyHint() override;
    KeyHint(const KeyHint&) = delete;
    KeyHint& operator=(const KeyHint&) = delete;

    [[nodiscard]] const std::string& key() const noexcept { return key_; }
    // Shows another key in the same cap: a list that rebinds its rows keeps their caps.
    void setKey(std::string key);
    [[nodiscard]] Style style() const noexcept { return style_; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural, int& minimumBaseline,
                       int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

private:
    std::string key_;
    Style style_;
    Glib::RefPtr<Pango::Layout> layout_;
};

}  // namespace velmo
