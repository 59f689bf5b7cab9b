#include "ui/showcase/site_parts.hpp"

#include <algorithm>
#include <cmath>

#include "ui/commands/shortcuts.hpp"
#include "ui/composer/composer_bar_look.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_wording.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/search/search_wording.hpp"

namespace velmo::SiteParts {

std::optional<UndoPill> undoPill(const InboxModel& model, double remaining) {
    const auto& notice = model.triageModel.undoNotice.get();
    if (!notice) return std::nullopt;
    return UndoPill{notice->title, remaining};
}

std::optional<ReplyCard> replyCard(std::shared_ptr<ComposerModel> model) {
    if (!model) return std::nullopt;
    const auto& session = model->session.get();
    if (!session) return std::nullopt;
    ComposerSession copy = *session;
    return ReplyCard{std::move(model), std::move(copy)};
}

FieldShown fieldShown(std::string_view text, std::string_view prompt) {
    if (text.empty()) return {std::string(prompt), true};
    return {std::string(text), false};
}

RingArc ringArc(double remaining) {
    // A NaN share draws nothing rather than an arc of undefined length.
    const double share = std::isnan(remaining) ? 0 : std::clamp(remaining, 0.0, 1.0);
    return {-90, 360 * share};
}

std::string searchText(const InboxModel& model) {
    const auto& session = model.search.session.get();
    return session ? session->text : std::string();
}

std::string searchPrompt(const InboxModel& model) {
    return SearchWording::fieldPrompt(model.search.searchScopeTitle());
}

std::vector<Chip> filterChips(bool isSearching, const ThreadFilters& filters) {
    std::vector<Chip> chips{{"Unread", filters.unreadOnly}};
    if (!isSearching) chips.push_back({"Needs reply", filters.needsReply});
    chips.push_back({"Has attachment", filters.hasAttachment});
    if (!filters.from) {
        chips.push_back({"From", false});
    } else {
        const auto& sender = *filters.from;
        chips.push_back({"From " + (sender.name.empty() ? sender.email : sender.name), true});
    }
    return chips;
}

std::vector<TriageOption> trayOptions(const InboxModel& model) { return model.triageModel.triageTrayOptions(); }

std::optional<std::string> snoozeHint(const InboxModel& model) { return model.triageModel.snoozeError(); }

std::string trayTitle(const InboxModel& model) { return model.triageModel.trayTitle().value_or(std::string()); }

std::vector<std::string> fieldButtons(const ComposerSession& session) {
    std::vector<std::string> titles;
    if (!session.showsCc) titles.emplace_back("Cc");
    if (!session.showsBcc) titles.emplace_back("Bcc");
    return titles;
}

std::string_view bodyPrompt(DraftKind kind) { return ComposerWording::bodyPlaceholder(kind); }

std::optional<std::string> quoteLine(const ComposeDraft& draft) {
    if (draft.kind != DraftKind::reply || !draft.quotedSender) return std::nullopt;
    return "Quotes the mail from " + *draft.quotedSender + ".";
}

std::size_t commandVariant(std::span<const int> widths, int available) noexcept {
    return ComposerBarLook::firstFitting(widths, available);
}

std::optional<std::string> rewriteKey(const StrokeOf& strokeOf) {
    const auto stroke = strokeOf(ShortcutAction::rewrite);
    return stroke ? std::optional<std::string>(stroke->hint()) : std::nullopt;
}

std::optional<std::string> rewriteKey() {
    return rewriteKey([](const ShortcutAction& action) { return Shortcuts::stroke(action); });
}

}  // namespace velmo::SiteParts
