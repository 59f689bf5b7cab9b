// One whole sync of one account into a file database, as a program of its own so that a test can
// kill it with SIGKILL at any moment: the pass the account is due (the initial pass, else a delta
// pass), the walk of older mail to its end, then body rounds until one finds
// nothing to load.
// Run as: velmo_sync_kill_child <Gmail base URL> <database file> <attachments folder>
// Exits 0 once all of that is stored, 1 (with the error on stderr) when a step fails.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "core/store/store.hpp"
#include "core/sync/body_loader.hpp"
#include "core/sync/sync_engine.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/sync-kill/sync_kill_rounds.hpp"

namespace {

using namespace velmo;

std::int64_t syncKillChildBodiesLoading(Store& store) {
    return store.readSync([](Connection& db) {
        return db.fetchInt64("SELECT count(*) FROM message WHERE body_state = 'loading'").value_or(-1);
    });
}

int syncKillChildRun(const std::string& baseURL, const std::string& database, const std::string& attachments) {
    const auto workers = AsyncRuntime::shared().workers();
    Store store(database);
    const std::string accountID(SyncKillRounds::kAccountID);
    blockOn(workers, store.writer()->writeWork([&accountID](Connection& db) {
        db.execute("INSERT OR IGNORE INTO account (id, email, sync_state) VALUES (:id, :email, 'idle')",
                   {{":id", accountID}, {":email", std::string(SyncKillRounds::kEmail)}});
    }));

    GmailClientConfiguration client = GmailClientConfiguration::shipped();
    client.baseURL = *Url::parse(baseURL);
    auto gmail = std::make_shared<GmailClient>(std::make_shared<ScriptedGmailTokenProvider>(std::string("kill")),
                                               std::move(client));

    SyncConfiguration configuration = SyncConfiguration::standard(attachments);
    // One fixed wall clock, so that two databases synced at different times hold equal rows.
    configuration.now = [] { return Timestamp{SyncKillRounds::kNow}; };
    configuration.newestBodyCount = 1000000;  // every thread is among the newest
    auto loader = std::make_shared<BodyLoader>(configuration.now);
    SyncEngine::Work work;
    SyncEngine::installPasses(work);
    BodyLoader::install(loader, work);
    const auto engine = SyncEngine::make(workers, accountID, store, gmail, GmailQuota::standard(),
                                         std::move(configuration), std::move(work));

    (void)blockOn(workers, engine->sync());
    // The background work the pass started is stopped: the walk and the rounds below do it in order.
    blockOn(workers, engine->stop());
    // A walk ends early only on a page that failed; the fake answers every page.
    if (!blockOn(workers, engine->backfill(0, true)).isFinished) {
        std::fprintf(stderr, "the walk of older mail did not reach its end\n");
        return 1;
    }
    // Rounds until one finds nothing to load: the bodies the loader's choice of threads wants
    // (others wait until their thread is opened). A killed run's 'loading' marks are reset by the
    // first round.
    for (;;) {
        auto round = [&loader, &engine] { return loader->loadBodies(*engine, SyncPriority::background, 1000000); };
        const BodyLoadReport report = blockOn(workers, engine->guardStep(round));
        if (report.failed > 0) {
            std::fprintf(stderr, "%d bodies failed to load\n", report.failed);
            return 1;
        }
        if (report.messages == 0) break;
    }
    if (syncKillChildBodiesLoading(store) > 0) {
        std::fprintf(stderr, "bodies are still marked as loading\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <Gmail base URL> <database file> <attachments folder>\n", argv[0]);
        return 2;
    }
    try {
        return syncKillChildRun(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sync failed: %s\n", error.what());
        return 1;
    }
}
