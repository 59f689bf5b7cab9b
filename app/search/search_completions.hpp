#pragma once
#include <gtkmm/box.h>

#include <memory>
#include <vector>

#include "app/design/sideways_strip.hpp"
#include "app/gtk/idle_release.hpp"
#include "app/gtk/single_child_widget.hpp"
#include "ui/observation/derived.hpp"
#include "ui/search/search_input.hpp"

namespace velmo {

class InboxSearch;
class KeyHint;
class StyledButton;

// The strip of completions under the search field: one button per suggestion of the search, in its
// order, the first with the "Tab" cap, each whole on one line that scrolls sideways where they do
// not all fit, one group "Suggestions" for assistive technologies. The buttons never take the
// keyboard, which stays in the field; a click completes the word being typed, without animation.
// Follows one value of the suggestions; main thread only.
class SearchCompletions : public SingleChildWidget {
public:
    static constexpr double height = 28;

    explicit SearchCompletions(std::shared_ptr<InboxSearch> search);
    ~SearchCompletions() override;
    SearchCompletions(const SearchCompletions&) = delete;
    SearchCompletions& operator=(const SearchCompletions&) = delete;

    [[nodiscard]] const std::vector<SearchCompletion>& suggestions() const noexcept { return shown_; }
    [[nodiscard]] StyledButton& button(std::size_t index) noexcept;
    // The "Tab" cap of a button; none on all but the first.
    [[nodiscard]] const KeyHint* keyHint(std::size_t index) const noexcept;
    [[nodiscard]] Gtk::Box& strip() noexcept { return strip_; }
    [[nodiscard]] SidewaysStrip& scroller() noexcept { return scroller_; }

private:
    struct Suggestion;
    void refresh();

    std::shared_ptr<InboxSearch> search_;
    Derived<std::vector<SearchCompletion>> suggestions_;
    Gtk::Box strip_{Gtk::Orientation::HORIZONTAL, 4};
    SidewaysStrip scroller_{strip_, "Suggestions"};
    std::vector<SearchCompletion> shown_{};
    std::vector<std::unique_ptr<Suggestion>> buttons_;
    // A button that leaves may be the one whose click completed the text.
    IdleRelease<Suggestion> leaving_;
    Subscription suggestionsChange_;
};

}  // namespace velmo
