// The sync's two rates. (a) The processor's part: 10,000, 100,000 and 500,000 Gmail full-format
// message payloads, as the loopback fake answers them, decoded, converted and written by the sync
// writer in the engine's slices of threads, one transaction a slice, all on the store's one writer
// thread, in messages per second (the aim: at least 10,000 at each size, so that the network
// bounds a sync, with a cost a message that stays as at the smallest size). (b) The whole
// engine (initial pass, walk of older mail, body rounds) against the loopback fake Gmail enforcing
// Google's per-user quota, in messages per second beside the bound the client's quota plan sets
// for the units the run needed (the aim: at least 95% of it), once with two messages a thread and
// once with four, and beside it the seconds of the pace its charges fell in, which bound the run
// however short its waits. Part (b) runs in real time, about a minute a run. Run by hand from the build
// folder: ./bench_sync
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "core/store/store.hpp"
#include "core/sync/body_loader.hpp"
#include "core/sync/gmail_remote_message.hpp"
#include "core/sync/gmail_sync_plan.hpp"
#include "core/sync/mailbox_traits.hpp"
#include "core/sync/remote_thread.hpp"
#include "core/sync/sync_configuration.hpp"
#include "core/sync/sync_engine.hpp"
#include "core/sync/sync_writer.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/bench/bench_registry.hpp"
#include "tools/fake-gmail/fake_gmail_quota.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo::bench_sync {
namespace {

using namespace velmo;

constexpr int kWriterThreadSize = 4;  // messages a thread
constexpr int kEngineMessages = 1000;
constexpr int kEngineThreadSizes[] = {2, 4};  // messages a thread in part (b), each its own run
constexpr const char* kBenchSyncAccount = "0b5e55ed-0000-4000-8000-0000000be0c4";
constexpr std::int64_t kBenchSyncNow = 1767225600000;

// A message as the fake's mailbox keeps it: headers of a real mail, a paragraph of text, every
// tenth with a small attachment, two labels of three inbox messages in four.
FakeGmailMessage benchSyncMessage(int number, int threadSize) {
    const std::string id = "m" + std::to_string(number);
    const std::string thread = "t" + std::to_string(number / threadSize);
    std::vector<std::string> labels{"CATEGORY_PERSONAL"};
    if (number % 4 != 0) labels.push_back("INBOX");
    if (number % 3 == 0) labels.push_back("UNREAD");
    FakeGmailMessage message{.id = id,
                             .threadId = thread,
                             .labelIds = std::move(labels),
                             .headers = {{"From", "Sender " + std::to_string(number % 50) + " <s" +
                                                      std::to_string(number % 50) + "@example.org>"},
                                         {"To", "Ann Lee <ann@example.com>"},
                                         {"Subject", "Quarterly figures, part " + std::to_string(number / threadSize)},
                                         {"Date", "Mon, 3 Mar 2025 09:15:00 +0000"},
                                         {"Message-ID", "<" + id + "@example.org>"}},
                             .text = "Hello Ann,\r\n\r\nthe figures for the quarter are in; the totals moved by a few "
                                     "points since the last report, mostly in the north. Message " + id +
                                     ".\r\n\r\nBest,\r\nthe sender\r\n",
                             .internalDate = 1700000000000 + 60000LL * number,
                             .attachments = {}};
    if (number % 10 == 0) {
        message.attachments.push_back(
            {.id = "a" + id, .filename = "figures.csv", .mimeType = "text/csv", .data = "region,total\nnorth,12\n"});
    }
    return message;
}

Store benchSyncStore(const TemporaryDirectory& folder, const std::string& name) {
    Store store((folder.path() / name).string());
    blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork([](Connection& db) {
        db.execute("INSERT INTO account (id, email, sync_state) VALUES (:id, 'ann@example.com', 'idle')",
                   {{":id", std::string(kBenchSyncAccount)}});
    }));
    return store;
}

// The payloads of messages [first, last) exactly as the fake sends them, each message on its own.
std::vector<std::string> benchSyncPayloads(int first, int last) {
    FakeGmailMailbox mailbox;
    for (int number = first; number < last; ++number) mailbox.addMessage(benchSyncMessage(number, kWriterThreadSize));
    std::vector<std::string> payloads;
    payloads.reserve(static_cast<std::size_t>(last - first));
    for (int number = first; number < last; ++number) {
        payloads.push_back(mailbox
                               .handle(FakeRequest{.method = "GET",
                                                   .target = {},
                                                   .path = "/gmail/v1/users/me/messages/m" + std::to_string(number),
                                                   .query = {{"format", "full"}},
                                                   .headers = {},
                                                   .body = std::nullopt})
                               .body);
    }
    return payloads;
}

struct WriterRun {
    std::int64_t written = 0;
    double seconds = 0;         // decoding, converting, writing and committing
    double convertSeconds = 0;  // the same decoding and converting alone, nothing written
};

// Every slice's payloads are made before its clock starts, so a large run never holds them all.
WriterRun benchSyncWriterRun(int messageCount) {
    const GmailSyncPlan plan(GmailQuota::standard(), SyncConfiguration::standard(std::nullopt));
    const int sliceMessages = static_cast<int>(plan.sliceSize) * kWriterThreadSize;
    TemporaryDirectory folder;
    Store store = benchSyncStore(folder, "writer.sqlite");
    WriterRun run;
    for (int first = 0; first < messageCount; first += sliceMessages) {
        const std::vector<std::string> payloads = benchSyncPayloads(first, std::min(messageCount, first + sliceMessages));

        const auto convertStart = std::chrono::steady_clock::now();
        for (const std::string& payload : payloads) {
            (void)remoteMessageFromGmail(decodeGmailRecord<GmailMessage>(payload), std::nullopt);
        }
        run.convertSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - convertStart).count();

        auto slice = [&payloads](Connection& db) {
            SyncWriter writer = SyncWriter::make(db, kBenchSyncAccount, "ann@example.com", MailboxTraits::gmail());
            RemoteThread thread;
            const auto flush = [&writer, &thread] {
                if (!thread.messages.empty()) (void)writer.writeThread(thread);
                thread = RemoteThread{};
            };
            for (const std::string& payload : payloads) {
                auto message = remoteMessageFromGmail(decodeGmailRecord<GmailMessage>(payload), std::nullopt);
                if (!message) continue;
                if (message->threadID != thread.id) {
                    flush();
                    thread.id = message->threadID;
                    thread.historyID = "1";
                    thread.isComplete = true;
                }
                thread.messages.push_back(*std::move(message));
            }
            flush();
            writer.restackIfLearned();
        };
        const auto start = std::chrono::steady_clock::now();
        blockOn(AsyncRuntime::shared().workers(), store.write(std::move(slice)));
        run.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    run.written = store.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM message").value_or(0); });
    return run;
}

void benchSyncWriter(const std::vector<int>& sizes) {
    const GmailSyncPlan plan(GmailQuota::standard(), SyncConfiguration::standard(std::nullopt));
    std::printf("(a) payload -> conversion -> sync writer -> commit (%lld threads a transaction)\n",
                static_cast<long long>(plan.sliceSize));
    double firstCost = 0;  // seconds a message at the first size, the reference of the others
    for (const int size : sizes) {
        const WriterRun run = benchSyncWriterRun(size);
        const double rate = static_cast<double>(run.written) / run.seconds;
        const double cost = run.seconds / static_cast<double>(std::max<std::int64_t>(1, run.written));
        if (firstCost == 0) firstCost = cost;
        std::printf("    %7d messages: %lld committed in %.2f s, %.0f messages/s (aim: at least 10000), "
                    "cost a message %.2fx the first size's; decoding and converting alone %.2f s (%.0f/s)\n",
                    size, static_cast<long long>(run.written), run.seconds, rate, cost / firstCost,
                    run.convertSeconds, static_cast<double>(run.written) / run.convertSeconds);
    }
}

void benchSyncEngine(int threadSize) {
    FakeGmailServer server;
    for (int number = 0; number < kEngineMessages; ++number) {
        server.mailbox().addMessage(benchSyncMessage(number, threadSize));
    }
    auto quota = std::make_shared<FakeGmailQuota>();
    server.enforceQuota(quota);

    const auto workers = AsyncRuntime::shared().workers();
    TemporaryDirectory folder;
    Store store = benchSyncStore(folder, "engine.sqlite");
    GmailClientConfiguration client = GmailClientConfiguration::shipped();
    client.baseURL = *Url::parse(server.baseUrl());
    const GmailQuotaPlan plan = client.quota;
    auto gmail = std::make_shared<GmailClient>(std::make_shared<ScriptedGmailTokenProvider>(std::string("bench")),
                                               std::move(client));
    SyncConfiguration configuration = SyncConfiguration::standard(folder.path() / "files");
    configuration.now = [] { return Timestamp{kBenchSyncNow}; };
    configuration.newestBodyCount = kEngineMessages;  // every thread gets its bodies
    auto loader = std::make_shared<BodyLoader>(configuration.now);
    SyncEngine::Work work;
    SyncEngine::installPasses(work);
    BodyLoader::install(loader, work);
    const auto engine = SyncEngine::make(workers, kBenchSyncAccount, store, gmail, plan, std::move(configuration),
                                         std::move(work));

    const auto start = std::chrono::steady_clock::now();
    (void)blockOn(workers, engine->sync());
    blockOn(workers, engine->stop());  // the walk and the rounds below run in order, timed as one
    const std::int64_t initialUnits = quota->chargedUnits();
    (void)blockOn(workers, engine->backfill(0, true));
    const std::int64_t walkUnits = quota->chargedUnits() - initialUnits;
    for (;;) {
        auto round = [&loader, &engine] { return loader->loadBodies(*engine, SyncPriority::sync, kEngineMessages); };
        if (blockOn(workers, engine->guardStep(round)).messages == 0) break;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const std::int64_t bodyUnits = quota->chargedUnits() - initialUnits - walkUnits;
    const auto counts = store.readSync([](Connection& db) {
        return std::pair{db.fetchInt64("SELECT count(*) FROM message").value_or(0),
                         db.fetchInt64("SELECT count(*) FROM message WHERE body_state = 'loaded'").value_or(0)};
    });

    // The plan's bound: each phase's units spent at the steadiest rate the plan allows its
    // priority (the per-second pace, or the window if that is tighter): the initial pass and the
    // body rounds at sync priority, the walk of older mail at background priority.
    const double windowSeconds = std::chrono::duration<double>(plan.budget.window).count();
    const auto unitRate = [&plan, windowSeconds](GmailPriority priority) {
        const double window = static_cast<double>(plan.budget.limit(priority)) / windowSeconds;
        return plan.budget.pace ? std::min(window, static_cast<double>(plan.budget.pace->limit(priority))) : window;
    };
    const double syncRate = unitRate(GmailPriority::sync);
    const double backgroundRate = unitRate(GmailPriority::background);
    const double boundSeconds = static_cast<double>(initialUnits + bodyUnits) / syncRate +
                                static_cast<double>(walkUnits) / backgroundRate;
    const double bound = boundSeconds > 0 ? static_cast<double>(counts.first) / boundSeconds : 0;
    const double achieved = static_cast<double>(counts.first) / elapsed.count();
    const double charged = static_cast<double>(quota->chargedUnits());

    std::printf("(b) the engine against the loopback fake under Google's quota, %d messages a thread\n", threadSize);
    std::printf("    messages stored      %lld of %d, %lld with bodies\n", static_cast<long long>(counts.first),
                kEngineMessages, static_cast<long long>(counts.second));
    std::printf("    elapsed              %.2f s\n", elapsed.count());
    std::printf("    fake's quota         %lld units charged (%.1f a message), at most %lld in a minute, %lld refused\n",
                static_cast<long long>(quota->chargedUnits()), charged / std::max<double>(1, static_cast<double>(counts.first)),
                static_cast<long long>(quota->busiestMinute()), static_cast<long long>(quota->refusals()));
    std::printf("    achieved             %.2f messages/s\n", achieved);
    std::printf("    units by phase       initial pass %lld, walk of older mail %lld, bodies %lld (%.1f a body)\n",
                static_cast<long long>(initialUnits), static_cast<long long>(walkUnits), static_cast<long long>(bodyUnits),
                static_cast<double>(bodyUnits) / std::max<double>(1, static_cast<double>(counts.second)));
    std::printf("    bound of the plan    %.2f messages/s (%.1f s: %.0f units/s at sync priority, %.0f at background)\n",
                bound, boundSeconds, syncRate, backgroundRate);
    std::printf("    share of the bound   %.1f%% (aim: at least 95%%)\n", bound > 0 ? 100 * achieved / bound : 0);

    // The seconds of the pace the fake saw charges in, a second starting at the first charge after
    // a pause of half a second, and how many of them held under half a second's units. A second
    // left part empty (a fetch's last, smaller batch with nothing admitted beside it) bounds the
    // run: it cannot end before its last second begins, one second after another from the first.
    const std::int64_t halfSecond = plan.budget.pace ? plan.budget.pace->limit(GmailPriority::sync) / 2 : 0;
    int paceSeconds = 0;
    int sparseSeconds = 0;
    std::int64_t secondUnits = 0;
    std::optional<std::chrono::nanoseconds> previous;
    const auto closeSecond = [&] {
        if (paceSeconds > 0 && secondUnits < halfSecond) ++sparseSeconds;
    };
    for (const auto& [at, units] : quota->charges()) {
        if (!previous || at - *previous > std::chrono::milliseconds(500)) {
            closeSecond();
            ++paceSeconds;
            secondUnits = 0;
        }
        secondUnits += units;
        previous = at;
    }
    closeSecond();
    // The most units the fake saw charged within any one second, against the plan's pace: filling
    // the seconds must not overfill one (the fake sees each charge a request's travel after the
    // client's admission).
    const auto charges = quota->charges();
    std::int64_t busiestSecond = 0;
    std::int64_t inSecond = 0;
    for (std::size_t last = 0, first = 0; last < charges.size(); ++last) {
        inSecond += charges[last].second;
        while (charges[last].first - charges[first].first >= std::chrono::seconds(1)) inSecond -= charges[first++].second;
        busiestSecond = std::max(busiestSecond, inSecond);
    }
    std::printf("    busiest second       %lld units charged (pace %lld a second, %lld at sync priority)\n",
                static_cast<long long>(busiestSecond),
                static_cast<long long>(plan.budget.pace ? plan.budget.pace->unitsPerSecond : 0),
                static_cast<long long>(plan.budget.pace ? plan.budget.pace->limit(GmailPriority::sync) : 0));
    const double fewestSeconds = std::max(1, paceSeconds - 1);
    std::printf("    seconds of the pace  %d with charges, %d of them under half a second's units: the run takes at "
                "least %.0f s so, %.1f%% of the bound at most\n",
                paceSeconds, sparseSeconds, fewestSeconds, 100 * boundSeconds / fewestSeconds);
}

}  // namespace

int benchMain(int argc, char** argv) {
    // "./bench_sync writer [messages ...]" runs (a) alone, for a profiler; "./bench_sync engine
    // [messages a thread ...]" runs (b) alone.
    const std::string part = argc > 1 ? argv[1] : "";
    std::vector<int> sizes{10'000, 100'000, 500'000};
    if (part == "writer" && argc > 2) {
        sizes.clear();
        for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    }
    if (part != "engine") benchSyncWriter(sizes);
    std::vector<int> threadSizes(std::begin(kEngineThreadSizes), std::end(kEngineThreadSizes));
    if (part == "engine" && argc > 2) {
        threadSizes.clear();
        for (int i = 2; i < argc; ++i) threadSizes.push_back(std::atoi(argv[i]));
    }
    if (part != "writer") {
        for (const int threadSize : threadSizes) benchSyncEngine(threadSize);
    }
    return 0;
}

const BenchRegistration kRegistration{"bench_sync", benchMain};

}  // namespace velmo::bench_sync
