#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/composer/composer_model_fixture.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/search/recent_searches.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

LaunchOptions searchWiringOptions() {
    LaunchOptions options;
    options.scenario = InboxScenario::small;
    options.keepsOffUserData = true;
    return options;
}

// The provider states of one practice search, as its snapshots arrive on the main executor.
struct SearchWiringProviderLog {
    std::vector<SearchSummary::Provider> states;
};

std::shared_ptr<SearchWiringProviderLog> followProvider(const std::shared_ptr<InboxSource>& source,
                                                        const asio::any_io_executor& main, std::vector<Task>& tasks) {
    ThreadQuery query;
    query.search = ThreadSearch{"the", SearchScope::allMail(), true};
    auto stream = std::make_shared<InboxStream<ThreadListSnapshot>>(source->threads(query));
    auto log = std::make_shared<SearchWiringProviderLog>();
    tasks.push_back(Task::spawn(main, [stream, log]() -> asio::awaitable<void> {
        while (auto snapshot = co_await stream->next()) {
            if (snapshot->search) log->states.push_back(snapshot->search->provider);
        }
    }));
    return log;
}

TEST_F(AppSessionTest, RecentSearchesComeFromTheDefaultsUnlessTheRunIsScriptedOrAFixture) {
    const auto stored = std::make_shared<InMemoryUserDefaults>();
    nlohmann::json nine = nlohmann::json::array();
    for (int i = 1; i <= 9; ++i) nine.push_back("search " + std::to_string(i));
    stored->setValue("VelmoRecentSearches", nine);

    const struct {
        const char* name;
        std::optional<std::string> script;
        std::optional<SettingsFixture> fixture;
        std::size_t shown;
    } cases[] = {
        {"an ordinary run loads the first eight", std::nullopt, std::nullopt, 8},
        {"a scripted run", "wait:1", std::nullopt, 0},
        {"a settings fixture", std::nullopt, SettingsFixture::fresh, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchOptions options = searchWiringOptions();
        options.script = c.script;
        options.settingsFixture = c.fixture;
        auto given = environment(noStack());
        given.defaults = stored;
        const auto session = make(options, std::move(given));
        session->wireSearch();
        const auto& inbox = session->model.get();
        ASSERT_TRUE(inbox);
        ASSERT_EQ(inbox->search.recentSearches.get().size(), c.shown);
        if (c.shown > 0) EXPECT_EQ(inbox->search.recentSearches.get().front(), "search 1");
        inbox->search.editRecentSearchStore([](RecentSearches& store) { store.record("fresh"); });
        EXPECT_EQ(stored->value("VelmoRecentSearches")->at(0) == "fresh", c.shown > 0);
        stored->setValue("VelmoRecentSearches", nine);
    }
}

TEST_F(AppSessionTest, ThePracticeSearchProviderComesFromTheLaunchOptionOnly) {
    VirtualClock clock(main.context());
    std::vector<Task> tasks;
    const auto launch = [&](std::optional<std::string> mode, std::optional<std::string> storePath = std::nullopt) {
        LaunchOptions options = searchWiringOptions();
        options.searchProvider = std::move(mode);
        options.storePath = std::move(storePath);
        auto given = environment(noStack());
        given.searchProviderSleep = clock.sleep();
        given.clock = clock.clock();
        const auto session = make(options, std::move(given));
        session->wireSearch();
        return session;
    };

    {
        // "slow" asks only when asked, and then answers after an hour.
        const auto session = launch("slow");
        ASSERT_TRUE(std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get()));
        const auto log = followProvider(session->source.get(), main.executor(), tasks);
        ASSERT_TRUE(main.runUntil([&] { return !log->states.empty(); }, 10s));
        EXPECT_EQ(log->states.back(), SearchSummary::Provider::searching);
        // The provider's hour starts when its sleep does, which can come after the state under load.
        ASSERT_TRUE(main.runUntil([&] { return clock.sleeperCount() > 0; }, 10s));
        clock.advance(59min);
        main.runUntilIdle();
        EXPECT_EQ(log->states.back(), SearchSummary::Provider::searching) << "still pending after 59 minutes";
        clock.advance(1min);
        EXPECT_TRUE(main.runUntil([&] { return log->states.back() == SearchSummary::Provider::included; }, 10s));
    }
    for (const auto& task : tasks) task.cancel();
    main.runUntilIdle();
    {
        // The words are exact: "Asks" installs none, so Gmail cannot be asked.
        const auto session = launch("Asks");
        const auto log = followProvider(session->source.get(), main.executor(), tasks);
        ASSERT_TRUE(main.runUntil([&] { return !log->states.empty(); }, 10s));
        EXPECT_EQ(log->states.back(), SearchSummary::Provider::unavailable);
    }
    {
        // A stored mailbox has the real Gmail search and ignores the option.
        const auto session = launch("asks", "stored.sqlite");
        EXPECT_TRUE(std::dynamic_pointer_cast<StoreInboxSource>(session->source.get()));
        EXPECT_EQ(std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get()), nullptr);
    }
    for (const auto& task : tasks) task.cancel();
    main.runUntilIdle();
}

TEST(SearchWiring, AnOutgoingResultOpensItsScheduledSendOrItsDraftWhileTheComposerLives) {
    auto fixture = std::make_unique<ComposerFixture>();
    const std::shared_ptr<ComposerModel>& composer = fixture->model;
    const auto now = fixture->time.now();
    const auto scheduled = [&](std::string id, std::chrono::seconds ahead) {
        ComposeSendStatus status;
        status.id = std::move(id);
        status.draftID = "d-" + status.id;
        status.accountID = "a1";
        status.phase = ComposeSendPhase::scheduled(now + ahead);
        status.scheduledFor = now + ahead;
        return status;
    };
    ComposeDraft shared = composerDraft("soon");
    shared.subject = "A draft that shares the id";
    composer->outbox.outgoing.set({scheduled("soon", 10s), scheduled("later", 2h)});
    composer->newDrafts.set({shared});
    const std::weak_ptr<ComposerModel> weak = composer;

    AppSession::openOutgoing("later", weak);
    fixture->main.runUntilIdle();
    EXPECT_EQ(fixture->back->undoneSends, std::vector<std::string>{"later"}) << "the send comes back to be edited";
    EXPECT_FALSE(composer->session.get());

    // Due within 15 seconds: not reopened as a scheduled send; only the draft of that id opens.
    AppSession::openOutgoing("soon", weak);
    fixture->main.runUntilIdle();
    EXPECT_EQ(fixture->back->undoneSends, std::vector<std::string>{"later"});
    ASSERT_TRUE(composer->session.get());
    EXPECT_EQ(fixture->draft().subject, "A draft that shares the id");
    composer->closeSession();
    fixture->main.runUntilIdle();

    AppSession::openOutgoing("nothing", weak);
    fixture->main.runUntilIdle();
    EXPECT_FALSE(composer->session.get());
    EXPECT_EQ(fixture->back->undoneSends.size(), 1u);

    // With the composer gone, nothing happens and nothing fails.
    const std::shared_ptr<ScriptedMailComposing> back = fixture->back;
    fixture.reset();
    ASSERT_TRUE(weak.expired());
    AppSession::openOutgoing("later", weak);
    EXPECT_EQ(back->undoneSends.size(), 1u);
}

}  // namespace
}  // namespace velmo
