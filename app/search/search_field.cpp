/*
 * Keeps a text entry and the search's session in step both ways. Typing goes out through the
 * entry's changed handler; a session change comes back through follow(), which writes the entry
 * under the showing_ flag so that the handler ignores it. Focus makes a similar loop:
 * entryFocusChanged() reports it to the search, and applyFocus() moves it when the session's flag
 * or request count has changed.
 */
#include "app/search/search_field.hpp"

#include <gtk/gtk.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/root.h>
#include <gtkmm/window.h>

#include <utility>

#include "app/design/key_hint.hpp"
#include "app/design/symbol_view.hpp"
#include "app/design/text_well.hpp"
#include "app/gtk/focus_handoff.hpp"
#include "app/gtk/keyboard_form.hpp"
#include "app/trays/tray_field.hpp"
#include "ui/design/gtk_token_sheet.hpp"
#include "ui/design/icon.hpp"
#include "ui/inbox/inbox_search.hpp"
#include "ui/search/search_wording.hpp"

namespace velmo {
namespace {

constexpr double kSearchFieldIconSide = 16;
constexpr int kSearchFieldInset = 8;
constexpr const char* kSearchFieldHint = "Escape clears the text, then closes the search";

// Whether the keyboard is somewhere inside `widget` as its window sees it.
bool searchFieldHoldsRootFocus(Gtk::Widget& widget) {
    auto* root = widget.get_root();
    if (root == nullptr) return false;
    // Gtk::Entry gives the focus to a text widget inside it, so comparing the focus widget with
    // the entry alone would miss it; the walk climbs through the parents instead.
    for (Gtk::Widget* focus = rootFocus(root); focus != nullptr; focus = focus->get_parent()) {
        if (focus == &widget) return true;
    }
    return false;
}

}  // namespace

SearchField::SearchField(std::shared_ptr<InboxSearch> search)
    : Glib::ObjectBase("VelmoSearchField"),
      search_(std::move(search)),
      prompt_(search_->derive<std::string>([search = search_.get()] {
          return SearchWording::fieldPrompt(search->session.get() ? search->searchScopeTitle()
                                                                  : std::string(SearchWording::allMail));
      })) {
    markKeyboardForm(*this);
    icon_ = std::make_unique<SymbolView>(Symbol{Icon::search}, kSearchFieldIconSide, false);
    icon_->add_css_class(GtkTokenSheet::foregroundClass(ColorToken::textTertiary));
    icon_->set_valign(Gtk::Align::CENTER);
    gtk_accessible_update_state(GTK_ACCESSIBLE(icon_->gobj()), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    row_.append(*icon_);

    plainWellEntry(entry_);
    entry_.set_input_hints(Gtk::InputHints::NO_SPELLCHECK | Gtk::InputHints::NO_EMOJI);
    entry_.set_hexpand(true);
    entry_.set_valign(Gtk::Align::CENTER);
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry_.gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   kSearchFieldHint, -1);
    entry_.signal_changed().connect([this] {
        // set_text() in follow() emits this signal while it runs; without the flag the session's
        // own text would be taken for typing.
        if (showing_) return;
        std::string typed = entry_.get_text();
        // Re-committing the shown text asks the search for nothing.
        if (typed == search_->searchText()) return;
        search_->setSearchText(std::move(typed));
    });
    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_enter().connect([this] { entryFocusChanged(true); });
    focus->signal_leave().connect([this] { entryFocusChanged(false); });
    entry_.add_controller(focus);
    row_.append(entry_);

    escape_ = std::make_unique<KeyHint>(std::string(SearchWording::escapeKey), KeyHint::Style::plain);
    escape_->set_valign(Gtk::Align::CENTER);
    row_.append(*escape_);
    row_.set_margin_start(kSearchFieldInset);
    row_.set_margin_end(kSearchFieldInset);

    well_ = std::make_unique<TextWell>(row_, radius);
    well_->set_size_request(-1, static_cast<int>(height));
    well_->set_valign(Gtk::Align::CENTER);
    set_hexpand(true);
    setChild(well_.get());

    // Appearing: the field takes the keyboard when the session has it there.
    signal_map().connect([this] { applyFocus(keyboardInField()); });
    sessionChange_ = search_->session.subscribe([this] { follow(true); });
    promptChange_ = prompt_.subscribe([this] { showPrompt(); });
    follow(false);
    showPrompt();
    // Records the session as already seen, since follow(false) returns before doing so. Otherwise
    // the first change of the text alone would look like a new focus request and move the
    // keyboard.
    if (const auto& session = search_->session.get()) seen_.emplace(session->keyboardInField, session->focusRequests);
}

SearchField::~SearchField() {
    sessionChange_.cancel();
    promptChange_.cancel();
    setChild(nullptr);
    // The well was built around row_, so it goes while row_ still exists.
    well_.reset();
}

bool SearchField::keyboardInField() const {
    const auto& session = search_->session.get();
    return session && session->keyboardInField;
}

void SearchField::follow(bool focusNow) {
    const std::optional<SearchSession>& session = search_->session.get();
    const bool isOpen = session.has_value();
    const std::string text = isOpen ? session->text : std::string();
    // Writing an equal text would still send the cursor to the end. When the session only repeats
    // what was typed in the middle of a word, the cursor has to stay there.
    if (std::string(entry_.get_text()) != text) {
        showing_ = true;
        entry_.set_text(text);
        entry_.set_position(-1);
        showing_ = false;
    }
    const bool inField = isOpen && session->keyboardInField;
    // The ring shows the session's flag, not the entry's real focus, so it stays on while the
    // window is in the background.
    well_->setRingShown(inField);

    std::optional<std::pair<bool, int>> now;
    // The count makes a repeated request visible: with the flag already set, (true, 1) becomes
    // (true, 2) and the focus is applied again, while an edit of the text leaves the pair equal.
    if (isOpen) now.emplace(session->keyboardInField, session->focusRequests);
    if (!focusNow || now == seen_) return;
    // Stored before the focus moves, because the move sets off entryFocusChanged(), which calls
    // the search and may lead back here.
    seen_ = now;
    // A new request, a move of the keyboard, or the session's end: the focus follows the session.
    applyFocus(inField);
}

void SearchField::showPrompt() {
    const std::string& prompt = prompt_.get();
    entry_.set_placeholder_text(prompt);
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, prompt.c_str(), -1);
}

void SearchField::applyFocus(bool focused) {
    // An unmapped field skips the move even though seen_ is already updated; the map handler makes
    // up for it with the flag as it is then.
    if (!get_mapped()) return;
    if (focused) {
        // Grabbing the focus selects the entry's text, and setting the position drops that
        // selection, so typing adds to the text. An entry that already has the keyboard keeps its
        // cursor and selection.
        if (!searchFieldHoldsRootFocus(entry_)) {
            entry_.grab_focus();
            entry_.set_position(-1);
        }
        return;
    }
    // Checked first so that a closing search does not take the focus from some other widget in the
    // window.
    if (auto* root = get_root(); root != nullptr && searchFieldHoldsRootFocus(entry_)) root->unset_focus();
}

void SearchField::entryFocusChanged(bool focused) {
    if (focused) {
        search_->keyboardEnteredSearchField();
        return;
    }
    // The window going to the background takes the focus but keeps its focus widget: the field has
    // the keyboard again when the window comes back, so nothing changes.
    const auto* window = dynamic_cast<Gtk::Window*>(get_root());
    if (window == nullptr || !window->is_active() || searchFieldHoldsRootFocus(entry_)) return;
    search_->keyboardLeftSearchField();
}

}  // namespace velmo
