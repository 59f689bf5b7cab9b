#pragma once
// The state behind the main window's command palette: whether it is open, what is typed, the
// sections of commands that match, and the highlighted one. Each change of the query collects the
// commands of every provider afresh and ranks them; the highlight moves by keyboard without
// wrapping, and what assistive technology should hear is composed here. Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/design/feedback_tokens.hpp"
#include "ui/design/geometry.hpp"
#include "ui/observation/observable.hpp"
#include "ui/palette/palette_command.hpp"

namespace velmo {

class CommandRegistry;
class PaletteInbox;
class PaletteRecents;

class CommandPaletteModel {
public:
    struct Options {
        std::shared_ptr<PaletteInbox> inbox;
        std::shared_ptr<CommandRegistry> registry;
        std::shared_ptr<PaletteRecents> recents;
        // Plays a moment through the session's feedback as it was when the palette was made, with
        // no input of its own; silent when empty.
        std::function<void(FeedbackMoment)> feedback{};
    };

    // Registers the inbox's commands under "inbox" (in place of an earlier palette's, holding the
    // inbox weakly so that a registry outliving it yields none), and has the recents follow the
    // inbox's changes of place in place of any inbox they followed before.
    explicit CommandPaletteModel(Options options);
    CommandPaletteModel(const CommandPaletteModel&) = delete;
    CommandPaletteModel& operator=(const CommandPaletteModel&) = delete;

    // Closes the inbox's tray, then shows the palette for the query (empty after any close).
    // Nothing while open.
    void open();
    // Hides the palette and empties its query, sections and highlight, announcing nothing.
    // Nothing while closed.
    void close();
    void toggle();
    // Collects and ranks the commands again while open. With `keepingHighlight` a highlight that is
    // still listed stays and nothing is announced; otherwise the highlight goes to the first
    // command (with an empty query, the first that is not current) and a typed query announces the
    // count and the highlighted command. `onChange` is told either way.
    void rebuildSections(bool keepingHighlight);
    // A change of the inbox while open, such as its sidebar's: rebuilds keeping the highlight.
    void refresh();
    // The pointer rests on a row: highlights it quietly. An id that is not listed changes nothing.
    void highlight(const std::string& id);
    // A keyboard step (+1 down, -1 up), held at the ends; from no highlight +1 takes the first and
    // -1 the last. A step that moves plays the step moment and tells `onChange`; it announces
    // nothing, as the row it reaches takes the keyboard focus, which screen readers read.
    void move(int step);
    // Closes the palette, then runs the highlighted command; nothing without one.
    void runHighlighted();
    // Closes the palette, then runs the command, which thus sees an empty, closed palette.
    void run(PaletteCommand command);

    // The commands of all sections in display order.
    [[nodiscard]] std::vector<PaletteCommand> allCommands() const;
    [[nodiscard]] std::optional<PaletteCommand> highlightedCommand() const;
    // "Nothing matches. Try a space, an account or a command.", or the count ("1 result",
    // "12 results"), ". " and the spoken label of the highlighted command, else of the first.
    [[nodiscard]] std::string announcement(const std::vector<PaletteCommand>& commands) const;

    static constexpr const char* kNoMatch = "Nothing matches. Try a space, an account or a command.";

    Observable<bool> isOpen{false};
    // The search field's text, untrimmed. Every write that changes it rebuilds an open palette;
    // while closed it is only stored.
    Observable<std::string> query;
    Observable<std::vector<PaletteSection>, Announce::always> sections;
    Observable<std::optional<std::string>> highlightedID;
    // Counts the keyboard moves that changed the highlight; the view scrolls to it at each.
    Observable<int> keyboardMoves{0};
    std::function<void(std::string text)> announce{};  // read out by assistive technology
    // Told after every rebuild of an open palette and every keyboard move.
    std::function<void()> onChange{};
    // The panel in the window's content, written by the view and read by the key monitor.
    Rect frame{};

private:
    // The index of the highlighted command among `commands`; none when it is not listed.
    [[nodiscard]] std::optional<std::size_t> highlightIndex(const std::vector<PaletteCommand>& commands) const;

    std::shared_ptr<PaletteInbox> inbox_;
    std::shared_ptr<CommandRegistry> registry_;
    std::shared_ptr<PaletteRecents> recents_;
    std::function<void(FeedbackMoment)> feedback_;
};

}  // namespace velmo
