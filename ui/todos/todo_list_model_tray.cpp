// The to-do tray's side of the list model: the When options of a tray state and their details.
#include <string>
#include <string_view>
#include <vector>

#include "core/todos/todo_wording.hpp"
#include "platform/enums/raw_value.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/todos/todo_list_model.hpp"
#include "ui/todos/todo_when_input.hpp"

namespace velmo {

std::vector<TodoWhenOption> TodoListModel::whenOptions(const TodoTrayState& state) const {
    // One reading of the clock, so every option of one list is for the same moment.
    const Date now = clock();
    const std::string_view text = trimWhitespaceAndNewlines(state.whenText);
    if (!text.empty()) {
        const std::optional<TodoWhen> typed = TodoWhenInput::parse(text, now, calendar);
        if (!typed) return {};
        const std::optional<std::string> title = TodoWording::whenText(*typed, today.get(), calendar, locale, false);
        return {TodoWhenOption{.id = std::string(TodoWhenOption::kTypedID),
                               .title = title.value_or(std::string(TodoWording::kNoDate)),
                               .detail = whenDetail(*typed),
                               .when = *typed,
                               .isCurrent = state.current == typed}};
    }
    std::vector<TodoWhenOption> options;
    for (const TodoWhenInput::Preset& preset : TodoWhenInput::presets(now, calendar)) {
        bool isCurrent = false;
        // A preset names a day only, so the minute of the to-do's due time is not compared.
        if (state.current) isCurrent = state.current->day() == preset.when.day();
        options.push_back({.id = std::string(rawValue(preset.id)),
                           .title = preset.title,
                           .detail = whenDetail(preset.when),
                           .when = preset.when,
                           .isCurrent = isCurrent});
    }
    return options;
}

std::optional<std::string> TodoListModel::whenDetail(const TodoWhen& when) const {
    if (!when.day()) return std::nullopt;
    std::string detail = TodoWording::optionDayText(*when.day(), calendar, locale);
    if (when.minute()) detail += ", " + TodoWording::timeText(*when.minute(), calendar, locale);
    return detail;
}

std::optional<std::string> TodoListModel::whenError(const TodoTrayState& state) const {
    // Only spaces and tabs count as nothing typed here; a text of newlines reads as no day.
    if (trimSpacesAndTabs(state.whenText).empty()) return std::nullopt;
    if (!whenOptions(state).empty()) return std::nullopt;
    return std::string(kWhenErrorText);
}

bool TodoListModel::hasNoOpenTodo(const ThreadSummary& thread) const {
    return !link(thread.id) || !openEntry(thread.id);
}

}  // namespace velmo
