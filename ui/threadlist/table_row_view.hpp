#pragma once
#include <functional>
#include <optional>
#include <string>

#include "ui/design/geometry.hpp"
#include "ui/design/layout.hpp"
#include "ui/inbox/list_section_header.hpp"
#include "ui/listlayout/thread_row_presentation.hpp"
#include "ui/mailbox/thread_summary.hpp"

namespace velmo {

// What a date header or footer row shows: its text, whether it is a date header, the word offered
// at its right edge (a hovered date header's "Archive all") and the keystroke hint of a footer
// that acts ("Search Gmail too").
struct LabelRowContent {
    std::string text;
    bool isHeader = false;
    std::optional<std::string> action{};
    std::optional<std::string> key{};
    bool operator==(const LabelRowContent&) const = default;
};

// What a thread row draws from: its presentation and the row's state in the table.
struct ThreadRowState {
    ThreadRowPresentation presentation;
    Layout::RowDensity density = Layout::RowDensity::twoLine;
    bool isSelectedRow = false;
    bool isHovered = false;
    bool showsFocusRing = false;
    bool isCodeCopied = false;
    bool operator==(const ThreadRowState&) const = default;
};

// A section header row's stack header and its two actions.
struct SectionHeaderContent {
    ListSectionHeader header;
    bool isSelected = false;
    bool showsFocusRing = false;
    std::function<void()> toggle{};
    // Absent while the inbox cannot act on threads.
    std::function<void()> archiveAll{};
};

// A row widget of the thread list as the table controller fills it, free of any toolkit. Each kind
// of row answers to its own face; the controller leaves a view of the wrong kind for its row alone.
class TableRowView {
public:
    virtual ~TableRowView() = default;
};

class LabelRowFace : public virtual TableRowView {
public:
    // What the row shows now; none before the first fill.
    [[nodiscard]] virtual const std::optional<LabelRowContent>& labelContent() const = 0;
    // Shows the content, read out as `content.text`, as a button when `isButton`; draws again.
    virtual void showLabel(const LabelRowContent& content, bool isButton) = 0;
};

class ThreadRowFace : public virtual TableRowView {
public:
    // What the row draws now; none before the first fill.
    [[nodiscard]] virtual const std::optional<ThreadRowState>& rowState() const = 0;
    // Takes the state, marks the row dirty and draws it again.
    virtual void showRow(const ThreadRowState& state) = 0;
    // The thread whose swipe left its layers on this view; none without swipe layers.
    [[nodiscard]] virtual std::optional<ThreadID> swipeThread() const = 0;
    virtual void endSwipe() = 0;
    // A short cross-fade from the hovered look, for the hover leaving this row.
    virtual void fadeHoverOut() = 0;
    // Where the login-code chip was drawn, in the row's own coordinates; none without a chip.
    [[nodiscard]] virtual std::optional<Rect> codeChipRect() const = 0;
};

class SectionHeaderFace : public virtual TableRowView {
public:
    virtual void showHeader(SectionHeaderContent content) = 0;
};

}  // namespace velmo
