#pragma once
#include <gtkmm/label.h>

#include <optional>
#include <string>

#include "ui/observation/derived.hpp"

namespace velmo {

// The sync status line at the bottom of the full sidebar ("Up to date", "Syncing 2 accounts",
// "Offline. Showing saved mail."): metadata text with even digits, wrapped onto as many lines as
// it needs, never cut. Without a line (or without a model's line to follow) it is hidden and takes
// no room. It follows the inbox status's line, which may go before it. Main thread only.
class SyncStatusFooter : public Gtk::Label {
public:
    explicit SyncStatusFooter(const Derived<std::optional<std::string>>* line);
    ~SyncStatusFooter() override;

    [[nodiscard]] const std::optional<std::string>& line() const noexcept { return line_; }

private:
    void show(std::optional<std::string> line);

    std::optional<std::string> line_;
    Subscription subscription_;
};

}  // namespace velmo
