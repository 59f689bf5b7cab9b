#pragma once
#include <optional>
#include <string>

namespace velmo {

// The answer to whether the application's windows should be left out of screen sharing and
// recordings: the launch option's when one was given, else the user's setting. X11 and Wayland
// have no way to keep one window out of a capture, so the guard applies nothing to the windows: it
// keeps the answer it last applied, which the state dump reports, and no text claims protection.
// Main thread only.
class ScreenShareGuard {
public:
    ScreenShareGuard(bool hides, std::optional<bool> override);

    [[nodiscard]] bool hides() const noexcept { return hides_; }
    // The device setting changed: applies again only when the value did.
    void setHides(bool hides);
    [[nodiscard]] const std::optional<bool>& override() const noexcept { return override_; }
    // The override when set, else the setting.
    [[nodiscard]] bool effective() const noexcept { return override_.value_or(hides_); }
    // Records the effective answer as the one in force.
    void apply();
    [[nodiscard]] bool applied() const noexcept { return applied_; }
    // How many times the answer was applied, the first at construction.
    [[nodiscard]] int applications() const noexcept { return applications_; }
    // "hidden from screen sharing: true", with " (launch option)" when the override decided it.
    [[nodiscard]] std::string stateLine() const;

private:
    bool hides_;
    std::optional<bool> override_;
    bool applied_ = false;
    int applications_ = 0;
};

}  // namespace velmo
