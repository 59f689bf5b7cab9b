#pragma once
// What is new in the running version: the lines the what's-new tray shows and whether the sidebar
// foot offers them. Built once at start; offering the news marks the version seen, so the offer
// comes at one start only. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "ui/observation/observable.hpp"
#include "ui/whatsnew/release_notes.hpp"

namespace velmo {

class WhatsNewModel final {
public:
    // Told the running version once, at construction, unless it is the one seen last.
    using MarkSeen = std::function<void(const AppVersion& version)>;

    WhatsNewModel(AppVersion version, std::vector<ReleaseNotes> notes, std::optional<AppVersion> seen, bool showsLine,
                  const MarkSeen& markSeen);
    WhatsNewModel(const WhatsNewModel&) = delete;
    WhatsNewModel& operator=(const WhatsNewModel&) = delete;

    [[nodiscard]] const AppVersion& version() const noexcept { return version_; }
    // "What’s new in 1.4".
    [[nodiscard]] const std::string& title() const noexcept { return title_; }
    [[nodiscard]] const std::vector<ReleaseNotes>& notes() const noexcept { return notes_; }
    // Something to show: lines, or notes of the running version.
    [[nodiscard]] bool hasNotes() const;

    // Hides the foot line; fills empty lines with the running version's own.
    void open();
    // Offers the foot line, with the running version's own lines when none were picked.
    void showLine();

    // At most five.
    Observable<std::vector<ReleaseNote>> lines;
    Observable<bool> showsLine{false};

private:
    AppVersion version_;
    std::string title_;
    std::vector<ReleaseNotes> notes_;
};

}  // namespace velmo
