#include "ui/palette/command_palette_model.hpp"

#include <algorithm>
#include <utility>

#include "ui/palette/command_registry.hpp"
#include "ui/palette/palette_inbox.hpp"
#include "ui/palette/palette_ranking.hpp"
#include "ui/palette/palette_recents.hpp"

namespace velmo {

CommandPaletteModel::CommandPaletteModel(Options options)
    : inbox_(std::move(options.inbox)),
      registry_(std::move(options.registry)),
      recents_(std::move(options.recents)),
      feedback_(std::move(options.feedback)) {
    // The search field's binding and the key monitor's edits both write the query; each change
    // rebuilds through the same path.
    query.setFollowUp([this](const std::string& old) {
        if (old != query.get()) rebuildSections(false);
    });
    registry_->registerProvider("inbox", [weak = std::weak_ptr<PaletteInbox>(inbox_)](const CommandContext&) {
        const auto inbox = weak.lock();
        return inbox ? inbox->paletteCommands() : std::vector<PaletteCommand>{};
    });
    recents_->attach(inbox_->placeChanges());
}

void CommandPaletteModel::open() {
    if (isOpen.get()) return;
    inbox_->closeTray();
    isOpen.set(true);
    rebuildSections(false);
}

void CommandPaletteModel::close() {
    if (!isOpen.get()) return;
    isOpen.set(false);
    query.set("");
    sections.set({});
    highlightedID.set(std::nullopt);
}

void CommandPaletteModel::toggle() {
    if (isOpen.get()) {
        close();
    } else {
        open();
    }
}

void CommandPaletteModel::rebuildSections(bool keepingHighlight) {
    if (!isOpen.get()) return;
    const CommandContext context = inbox_->commandContext();
    std::vector<PaletteCommand> commands = registry_->commands(context);
    const bool threadFocused = context.thread().has_value() || inbox_->showsTodoPane();
    sections.set(PaletteRanking::sections(std::move(commands), query.get(), threadFocused, recents_->places(),
                                          context.place));
    const std::vector<PaletteCommand> all = allCommands();

    if (!keepingHighlight || !highlightIndex(all)) {
        std::optional<std::string> chosen;
        if (!all.empty()) {
            // Return on what the window already shows would do nothing a person sees, so the
            // current place is the highlight only when nothing else matches, typed or not.
            const auto notCurrent = std::find_if(all.begin(), all.end(),
                                                 [](const PaletteCommand& command) { return !command.isCurrent; });
            chosen = notCurrent != all.end() ? notCurrent->id : all.front().id;
        }
        highlightedID.set(std::move(chosen));
        // Opening says nothing; blanks alone still announce the browsing list.
        if (!keepingHighlight && !query->empty() && announce) announce(announcement(all));
    }
    if (onChange) onChange();
}

void CommandPaletteModel::refresh() { rebuildSections(true); }

void CommandPaletteModel::highlight(const std::string& id) {
    if (highlightedID.get() == id) return;
    for (const PaletteSection& section : sections.get()) {
        for (const PaletteCommand& command : section.commands) {
            if (command.id == id) {
                highlightedID.set(id);
                return;
            }
        }
    }
}

void CommandPaletteModel::move(int step) {
    const std::vector<PaletteCommand> all = allCommands();
    if (all.empty()) return;
    const auto count = static_cast<long>(all.size());
    const auto current = highlightIndex(all);
    const long start = current ? static_cast<long>(*current) : step > 0 ? -1 : count;
    const long target = std::clamp(start + step, 0L, count - 1);
    const PaletteCommand& chosen = all[static_cast<std::size_t>(target)];
    if (highlightedID.get() == chosen.id) return;
    highlightedID.set(chosen.id);
    keyboardMoves.set(keyboardMoves.get() + 1);
    if (feedback_) feedback_(FeedbackMoment::step);
    if (onChange) onChange();
}

void CommandPaletteModel::runHighlighted() {
    std::optional<PaletteCommand> chosen = highlightedCommand();
    if (!chosen) return;
    run(std::move(*chosen));
}

void CommandPaletteModel::run(PaletteCommand command) {
    close();
    if (command.run) command.run();
}

std::vector<PaletteCommand> CommandPaletteModel::allCommands() const {
    std::vector<PaletteCommand> all;
    for (const PaletteSection& section : sections.get()) {
        all.insert(all.end(), section.commands.begin(), section.commands.end());
    }
    return all;
}

std::optional<PaletteCommand> CommandPaletteModel::highlightedCommand() const {
    if (!highlightedID.get()) return std::nullopt;
    for (const PaletteSection& section : sections.get()) {
        for (const PaletteCommand& command : section.commands) {
            if (command.id == *highlightedID.get()) return command;
        }
    }
    return std::nullopt;
}

std::string CommandPaletteModel::announcement(const std::vector<PaletteCommand>& commands) const {
    if (commands.empty()) return kNoMatch;
    const std::string count = commands.size() == 1 ? "1 result" : std::to_string(commands.size()) + " results";
    const auto index = highlightIndex(commands);
    return count + ". " + commands[index.value_or(0)].accessibilityLabel();
}

std::optional<std::size_t> CommandPaletteModel::highlightIndex(const std::vector<PaletteCommand>& commands) const {
    if (!highlightedID.get()) return std::nullopt;
    for (std::size_t index = 0; index < commands.size(); ++index) {
        if (commands[index].id == *highlightedID.get()) return index;
    }
    return std::nullopt;
}

}  // namespace velmo
