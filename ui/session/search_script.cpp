/*
 * Drives the inbox search from short text steps and describes the resulting state as lines of
 * text. A step is split into a verb and a value, and the verb then acts on the session's current
 * inbox model, its practice source or the window's scroll callback. The dump changes nothing: it
 * gives the place and the keyboard, then either the off line or the details of the open search.
 * The model is fetched anew on each call, and nothing is kept between calls.
 */
#include "ui/session/search_script.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/enums/raw_value.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/practice/synthetic_search_provider.hpp"
#include "ui/session/app_session.hpp"

namespace velmo {
namespace {

// An optional sign, then digits only.
std::optional<long> searchStepNumber(std::string_view text) {
    // std::from_chars accepts a minus but no plus, so one leading plus is removed first: "+2"
    // gives 2. "++1" still begins with a plus afterwards and gives none, as does a lone "+".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must reach the end of the text: "1.5" stops at the point and gives none. A number
    // too large for long comes back as an error and gives none too.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A decimal number that fills the whole text.
std::optional<double> searchStepDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12px" stops after 12 and gives none, while "250.5" is read to its end. No plus is removed
    // here, so "+5" gives none.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}


std::string_view providerName(SearchSummary::Provider provider) {
    // Without a default case a compiler can warn when a new enumerator is not named here; the
    // return after the switch answers only for a value outside the listed ones.
    switch (provider) {
        case SearchSummary::Provider::unavailable: return "unavailable";
        case SearchSummary::Provider::available: return "available";
        case SearchSummary::Provider::searching: return "searching";
        case SearchSummary::Provider::included: return "included";
        case SearchSummary::Provider::failed: return "failed";
    }
    return "unavailable";
}

std::string_view locationName(ThreadLocation location) {
    switch (location) {
        case ThreadLocation::inbox: return "inbox";
        case ThreadLocation::archive: return "archive";
        case ThreadLocation::later: return "later";
        case ThreadLocation::trash: return "trash";
        case ThreadLocation::drafts: return "drafts";
        case ThreadLocation::scheduled: return "scheduled";
    }
    return "inbox";
}

std::string contentName(const ListContent& content) {
    // Empty is tested first because the std::get below expects a State and throws on anything
    // else. Without a detail the text ends in the space after the title.
    if (const auto* empty = std::get_if<ListContent::Empty>(&content.value)) {
        return "empty: " + empty->title + " " + empty->detail.value_or("");
    }
    switch (std::get<ListContent::State>(content.value)) {
        case ListContent::State::waiting: return "waiting";
        case ListContent::State::firstSync: return "firstSync";
        case ListContent::State::failed: return "failed";
        case ListContent::State::threads: return "threads";
        case ListContent::State::searchPrompt: return "searchPrompt";
    }
    return "threads";
}

std::string footerLine(const ThreadListLayout& layout) {
    // The count is checked first because an empty layout has no last item to ask for. The footer
    // is looked for in the last place only; any other kind of item there gives "none".
    if (layout.count() == 0) return "none";
    const ThreadListLayout::Item last = layout.item(layout.count() - 1);
    if (const auto* footer = std::get_if<ThreadListLayout::Item::FooterRow>(&last.value)) return footer->footer.text().text;
    return "none";
}

void runVerb(std::string_view verb, const std::string& value, InboxModel& inbox, AppSession& session,
             const SearchListView& list) {
    InboxSearch& search = inbox.search;
    if (verb == "text") {
        // Search is opened first, so a script needs no step of its own for that; when it is open
        // already, the text is set in the same session. "text" alone arrives with an empty value
        // and opens search with no words.
        if (!search.session.get()) search.openSearch();
        search.setSearchText(value);
    } else if (verb == "chip") {
        if (value == "unread") search.toggleUnreadOnly();
        else if (value == "attachment") search.toggleHasAttachment();
        else if (value == "from") search.toggleFromFilter();
        else if (value == "scope") search.toggleSearchScopeChip();
    } else if (verb == "recent") {
        const auto n = searchStepNumber(value);
        // This is a copy, so the string handed to useRecentSearch stays valid even if that call
        // changes the stored list.
        const std::vector<std::string> recents = search.recentSearches.get();
        // Scripts count from 1, so "recent=2" takes recents[1]. The lower bound matters for 0,
        // which would pass the size check and then index before the first entry.
        if (n && *n >= 1 && static_cast<std::size_t>(*n) <= recents.size()) search.useRecentSearch(recents[*n - 1]);
    } else if (verb == "complete") {
        const auto n = searchStepNumber(value);
        const std::vector<SearchCompletion> suggestions = search.searchSuggestions();
        // The same bounds as for "recent": with three suggestions, 1 to 3 are accepted and 0 or 4
        // does nothing.
        if (n && *n >= 1 && static_cast<std::size_t>(*n) <= suggestions.size()) {
            search.acceptSearchSuggestion(suggestions[*n - 1]);
        }
    } else if (verb == "provider") {
        // A stored mailbox searches the real Gmail; only the practice one takes a scripted server.
        if (const auto practice = std::dynamic_pointer_cast<SyntheticInboxSource>(session.source.get())) {
            practice->setSearchProvider(SyntheticSearchProvider::preset(value, session.searchProviderSleep()));
        }
    } else if (verb == "note") {
        search.rememberSearch();
    } else if (verb == "scroll") {
        // scrollTo is empty when the window has no list, and calling an empty std::function
        // throws.
        if (const auto y = searchStepDecimal(value); y && list.scrollTo) list.scrollTo(*y);
    }
}

}  // namespace

std::string dumpJoined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string line;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        // The separator goes before every part but the first, so none is left at the end. An empty
        // part still gets its separators.
        if (index) line += separator;
        line += parts[index];
    }
    return line;
}

void runSearchVerb(std::string_view argument, AppSession& session, const SearchListView& list) {
    std::vector<std::string_view> pieces;
    if (const auto equals = argument.find('='); equals == std::string_view::npos) {
        pieces.push_back(argument);
    } else {
        // Only the first "=" splits, so a value may hold more of them. An empty side is dropped:
        // "recent=" leaves a verb without a value, and "=text" leaves "text" as the verb.
        for (const std::string_view piece : {argument.substr(0, equals), argument.substr(equals + 1)}) {
            if (!piece.empty()) pieces.push_back(piece);
        }
    }
    // "=" alone leaves no piece at all, and an empty argument leaves one empty piece; both end
    // here.
    if (pieces.empty() || pieces.front().empty()) return;
    std::string value;
    if (pieces.size() == 2) {
        value = std::string(pieces[1]);
        // Only the value is changed, the verb is compared as written: "text=invoice_march"
        // searches for "invoice march".
        std::ranges::replace(value, '_', ' ');
    }
    // Holding the shared pointer keeps this model alive until the verb is done, even if the
    // session takes another one meanwhile.
    const std::shared_ptr<InboxModel> inbox = session.model.get();
    if (!inbox) return;
    runVerb(pieces.front(), value, *inbox, session, list);
}

std::string destinationName(const Destination& destination) {
    if (std::holds_alternative<Destination::Inbox>(destination.value)) return "inbox";
    if (std::holds_alternative<Destination::Later>(destination.value)) return "later";
    // Reached once Inbox and Later are ruled out. A further alternative in the variant needs its
    // own test above, or this std::get throws.
    return "stack(" + std::string(rawValue(std::get<Destination::OneStack>(destination.value).stack)) + ")";
}

std::vector<std::string> locationNames(const std::set<ThreadLocation>& locations) {
    std::vector<std::string> names;
    for (const ThreadLocation location : locations) names.emplace_back(locationName(location));
    return names;
}

std::vector<std::string> searchStateLines(const AppSession& session, const SearchListView& list) {
    const std::shared_ptr<InboxModel> inbox = session.model.get();
    std::vector<std::string> lines;
    // The cast cuts the fraction instead of rounding, so 120.9 prints as 120; a missing scroll
    // position prints as 0.
    const long scroll = list.scroll ? static_cast<long>(*list.scroll) : 0;
    lines.push_back("place: " + (inbox ? inbox->currentSpaceName() + ", " + destinationName(inbox->query->destination) : std::string("none")) +
                    ", scroll " + std::to_string(scroll));
    // "key window true" needs both a focused widget and an active window; an active window without
    // focus prints false.
    lines.push_back("keyboard: first responder " + list.focusType.value_or("none") + ", key window " +
                    truthWord(list.focusType && list.isActiveWindow));
    // One copy of the search session serves all the lines below, so the text, field and pending
    // marks belong to the same moment.
    const std::optional<SearchSession> open = inbox ? inbox->search.session.get() : std::nullopt;
    if (!open) {
        lines.emplace_back("search: off");
        return lines;
    }
    // The model cannot be null from here on: without one, the open search is none and the function
    // has already returned.
    const InboxSearch& search = inbox->search;
    const ThreadListLayout& layout = inbox->layout.get();
    std::vector<ThreadSummary> results;
    for (ThreadListLayout::Row row = 0; row < layout.count(); ++row) {
        // Rows that hold no thread, such as the footer, give nothing here, so the results line
        // counts threads and not rows.
        if (auto thread = layout.thread(row)) results.push_back(std::move(*thread));
    }
    lines.push_back("search: \"" + open->text + "\"");
    lines.push_back("search scope: " + search.searchScopeTitle());
    lines.push_back(std::string("search keyboard: ") + (open->keyboardInField ? "field" : "list") +
                    (open->isPending ? ", results pending" : ""));
    lines.push_back("search content: " + contentName(inbox->content()));
    lines.push_back("search results: " + std::to_string(results.size()));
    const ThreadFilters filters = search.activeFilters();
    const std::optional<SearchScopeChip> chip = search.searchScopeChip();
    lines.push_back("search chips: unread " + truthWord(filters.unreadOnly) + ", attachment " + truthWord(filters.hasAttachment) +
                    ", from " + (filters.from ? filters.from->email : std::string("none")) + ", scope " +
                    (chip ? chip->title + (chip->isOn ? " on" : " off") : std::string("none")));
    std::vector<std::string> completions;
    for (const SearchCompletion& completion : search.searchSuggestions()) completions.push_back(completion.insert);
    lines.push_back("search completions: " + dumpJoined(completions, " | "));
    lines.push_back("search provider: " + std::string(providerName(search.searchProviderState())));
    std::vector<std::string> offers;
    for (const SearchOffer& offer : search.searchOffers()) offers.push_back(offer.title);
    lines.push_back("search offers: " + dumpJoined(offers, " | "));
    lines.push_back("search footer: " + footerLine(layout));
    lines.push_back("search recents: " + dumpJoined(search.recentSearches.get(), " | "));
    const auto firstRow = layout.firstThreadRow();
    // Either step can come back empty: no thread row, or a row without a presentation. The two
    // lines below then print "none" and zero marks.
    const auto row = firstRow ? inbox->rowPresentation(*firstRow) : std::nullopt;
    lines.push_back("search first row: " +
                    (row ? row->subject + " / " + row->snippet + " / " + row->location.value_or("Inbox") : std::string("none")));
    lines.push_back("search first row marks: subject " + std::to_string(row ? row->subjectMatches.size() : 0) +
                    ", snippet " + std::to_string(row ? row->snippetMatches.size() : 0) + ", sender " +
                    std::to_string(row ? row->senderMatches.size() : 0));
    std::set<ThreadLocation> locations;
    std::size_t fromProvider = 0;
    for (const ThreadSummary& thread : results) {
        // A thread without a match still counts in the results line but adds neither a location
        // nor a provider hit.
        if (!thread.match) continue;
        locations.insert(thread.match->location);
        if (thread.match->isFromProvider) ++fromProvider;
    }
    std::vector<std::string> names = locationNames(locations);
    // The set is ordered by enumeration value. Sorting the names as text keeps this line the same
    // if the enumerators are reordered.
    std::ranges::sort(names);
    lines.push_back("search locations: " + dumpJoined(names, ", "));
    lines.push_back("search from provider: " + std::to_string(fromProvider));
    return lines;
}

}  // namespace velmo
