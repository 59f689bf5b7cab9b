// The session's search wiring: where recent searches are kept, how outgoing results open, and
// which simulated Gmail search the practice mailbox answers with.
#include <memory>
#include <string>
#include <utility>

#include "platform/async/clock.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/practice/synthetic_search_provider.hpp"
#include "ui/search/recent_searches.hpp"
#include "ui/session/app_session.hpp"

namespace velmo {

void AppSession::wireSearch() {
    checkMainThread();
    const std::shared_ptr<InboxModel>& inbox = model.get();
    if (inbox) {
        // Scripted and fixture runs neither show nor keep the user's searches.
        const bool keepsSearches = !options_.script && !options_.settingsFixture;
        inbox->search.setRecentSearchStore(RecentSearches(keepsSearches ? environment_.defaults : nullptr,
                                                          std::string(SearchDefaults::recentSearchesKey),
                                                          SearchDefaults::recentSearchesLimit));
        inbox->onOpenOutgoing = [weak = std::weak_ptr<ComposerModel>(composer.get())](std::string id) {
            openOutgoing(id, weak);
        };
    }
    if (!options_.searchProvider) return;
    // A stored mailbox searches the real Gmail and ignores the option.
    if (const auto practice = std::dynamic_pointer_cast<SyntheticInboxSource>(source.get())) {
        practice->setSearchProvider(SyntheticSearchProvider::preset(*options_.searchProvider, searchProviderSleep()));
    }
}

Sleep AppSession::searchProviderSleep() const {
    return environment_.searchProviderSleep ? environment_.searchProviderSleep : systemSleep();
}

void AppSession::openOutgoing(const std::string& id, const std::weak_ptr<ComposerModel>& weak) {
    const std::shared_ptr<ComposerModel> composer = weak.lock();
    if (!composer) return;
    // A send due within the next 15 seconds is about to leave; only a draft of that id opens.
    for (const ComposeSendStatus& status : composer->outbox.scheduledSends(composer->clock())) {
        if (status.id != id) continue;
        composer->openScheduled(status);
        return;
    }
    for (const ComposeDraft& draft : composer->newDrafts.get()) {
        if (draft.id != id) continue;
        composer->continueDraft(draft);
        return;
    }
}

}  // namespace velmo
