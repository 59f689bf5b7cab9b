// Fetches 2,000 messages in full format from the loopback fake Gmail, which enforces Google's
// per-user quota, and prints the rate achieved beside the rate the client's quota plan allows.
// The fake answers at once, so what is measured is the client's own pacing, in real time (the
// run takes about a minute). Run by hand from the build folder: ./bench_gmail_fetch
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/gmail/gmail_api.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_wire.hpp"
#include "core/gmail/scripted_gmail_token_provider.hpp"
#include "platform/async/async_runtime.hpp"
#include "tools/bench/bench_registry.hpp"
#include "tools/fake-gmail/fake_gmail_quota.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo::bench_gmail_fetch {
namespace {

constexpr int kMessages = 2000;
constexpr auto kPriority = velmo::GmailPriority::sync;  // what the forms without a priority use

}  // namespace

int benchMain(int, char**) {

    FakeGmailServer server;
    for (int i = 0; i < kMessages; ++i) {
        server.mailbox().addMessage({.id = "m" + std::to_string(i),
                                     .threadId = "t" + std::to_string(i / 3),
                                     .labelIds = {"INBOX"},
                                     .headers = {{"From", "Bea Kim <bea@example.org>"},
                                                 {"To", "ann@example.com"},
                                                 {"Subject", "Note " + std::to_string(i)}},
                                     .text = "The note numbered " + std::to_string(i) + ".\r\n",
                                     .internalDate = 1767225600000 + i,
                                     .attachments = {}});
    }
    auto quota = std::make_shared<FakeGmailQuota>();
    server.enforceQuota(quota);

    auto configuration = GmailClientConfiguration::shipped();
    configuration.baseURL = *Url::parse(server.baseUrl());
    const GmailQuotaPlan plan = configuration.quota;
    GmailClient client(std::make_shared<ScriptedGmailTokenProvider>(std::string("bench")), std::move(configuration));
    GmailAPI& gmail = client;

    std::vector<std::string> ids;
    for (int i = 0; i < kMessages; ++i) ids.push_back("m" + std::to_string(i));

    const auto start = std::chrono::steady_clock::now();
    const auto outcomes =
        blockOn(AsyncRuntime::shared().workers(), gmail.messages(std::move(ids), GmailMessageFormat::full));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    int fetched = 0;
    for (const auto& outcome : outcomes) fetched += std::holds_alternative<GmailMessage>(outcome) ? 1 : 0;

    // The steady rate the plan allows: the pace's units per second and the window's units per
    // minute at this priority, over the units of one full message.
    const double units = static_cast<double>(plan.costs.messagesGetFull);
    const double windowSeconds = std::chrono::duration<double>(plan.budget.window).count();
    const double windowBound = static_cast<double>(plan.budget.limit(kPriority)) / windowSeconds / units;
    const double paceBound =
        plan.budget.pace ? static_cast<double>(plan.budget.pace->limit(kPriority)) / units : windowBound;
    const double bound = std::min(paceBound, windowBound);

    std::printf("messages fetched       %d of %d (full format, sync priority)\n", fetched, kMessages);
    std::printf("elapsed                %.2f s\n", elapsed.count());
    std::printf("achieved               %.2f messages/s\n", fetched / elapsed.count());
    std::printf("bound of the plan      %.2f messages/s (pace %.2f, window %.2f)\n", bound, paceBound, windowBound);
    std::printf("fake's quota           %lld units charged, at most %lld in a minute of %lld, %lld refused\n",
                static_cast<long long>(quota->chargedUnits()), static_cast<long long>(quota->busiestMinute()),
                static_cast<long long>(FakeGmailQuota::kUnitsPerUserPerMinute),
                static_cast<long long>(quota->refusals()));
    return fetched == kMessages && quota->refusals() == 0 ? 0 : 1;
}

const BenchRegistration kRegistration{"bench_gmail_fetch", benchMain};

}  // namespace velmo::bench_gmail_fetch
