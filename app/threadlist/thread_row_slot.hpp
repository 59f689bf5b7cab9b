#pragma once
#include <functional>
#include <optional>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "platform/async/clock.hpp"
#include "ui/threadlist/table_row_view.hpp"

namespace velmo {

// The widget of one list row, reused for whichever row the list binds it to: a thread's plain
// line with its login-code chip, a date header or footer line with its action word and key hint,
// or the section's own stack header moved in. Main thread only.
class ThreadRowSlot final : public Gtk::Box, public ThreadRowFace, public LabelRowFace, public SectionHeaderFace {
public:
    // The hovered look leaves a row over this long when it fades.
    static constexpr int kHoverFadeMilliseconds = 120;

    // `hostHeader` moves the section's header into the slot and fills it; `now` dates the chip.
    ThreadRowSlot(std::function<void(ThreadRowSlot&, SectionHeaderContent)> hostHeader, Clock now);

    // ThreadRowFace
    const std::optional<ThreadRowState>& rowState() const override { return rowState_; }
    void showRow(const ThreadRowState& state) override;
    std::optional<ThreadID> swipeThread() const override { return std::nullopt; }
    void endSwipe() override {}
    void fadeHoverOut() override;
    std::optional<Rect> codeChipRect() const override;

    // LabelRowFace
    const std::optional<LabelRowContent>& labelContent() const override { return labelContent_; }
    void showLabel(const LabelRowContent& content, bool isButton) override;

    // SectionHeaderFace
    void showHeader(SectionHeaderContent content) override;

    // Empties the slot for a header view the host moves in.
    void clearForHeader();
    [[nodiscard]] Gtk::Label* chip() noexcept { return chip_; }
    [[nodiscard]] Gtk::Label* actionWord() noexcept { return action_; }

private:
    enum class Kind { none, thread, label, header };
    void become(Kind kind);

    std::function<void(ThreadRowSlot&, SectionHeaderContent)> hostHeader_;
    Clock now_;
    Kind kind_ = Kind::none;
    std::optional<ThreadRowState> rowState_;
    std::optional<LabelRowContent> labelContent_;
    Gtk::Box* line_ = nullptr;
    Gtk::Label* text_ = nullptr;
    Gtk::Label* chip_ = nullptr;
    Gtk::Label* action_ = nullptr;
    Gtk::Label* key_ = nullptr;
};

}  // namespace velmo
