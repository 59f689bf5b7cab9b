#include "core/store/synthetic_mailbox.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/store/account_generator.hpp"
#include "core/store/detail/fixture_mailbox.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/record_columns.hpp"
#include "core/store/store.hpp"

namespace velmo {

namespace {

// One local part per supported account; the account count is bounded by this table.
constexpr std::array<std::string_view, 4> kLocalParts{"fixture.one", "fixture.two", "fixture.three", "fixture.four"};
constexpr std::int64_t kMaximumAccounts = static_cast<std::int64_t>(kLocalParts.size());

constexpr std::array<std::string_view, 10> kSystemLabels{
    "INBOX", "UNREAD", "IMPORTANT", "SENT", "TRASH", "CATEGORY_PERSONAL", "CATEGORY_UPDATES", "CATEGORY_FORUMS",
    "CATEGORY_PROMOTIONS", "CATEGORY_SOCIAL"};
constexpr std::array<std::string_view, 4> kSpaceNames{"Atlas", "Harbor", "Lantern", "Orchard"};

Account fixtureAccount(std::int64_t number) {
    const auto index = static_cast<std::size_t>(number);
    return Account{
        .id = "fixture-account-" + std::to_string(number + 1),
        .email = std::string(kLocalParts[index]) + "@" + std::string(detail::kExampleDomains[index % 3]),
        .historyID = "1000000",
        .syncState = SyncState::idle,
        .backfillPage = std::nullopt,
        .watchExpires = std::nullopt,
        .inboxSyncedAt = SyntheticMailbox::referenceTime,
        .backfillDoneAt = SyntheticMailbox::referenceTime,
    };
}

}  // namespace

namespace SyntheticMailbox {

Options::Options(std::int64_t threadCount, std::int64_t accountCount, std::uint64_t seed, double inboxFraction,
                 std::int64_t threadsWithBodies) noexcept
    : threadCount(threadCount),
      accountCount(std::clamp<std::int64_t>(accountCount, 1, kMaximumAccounts)),
      seed(seed),
      inboxFraction(inboxFraction),
      threadsWithBodies(threadsWithBodies) {}

std::vector<MailLabel> labels(std::string_view accountID) {
    std::vector<MailLabel> result;
    result.reserve(kSystemLabels.size() + kSpaceNames.size() + 1);
    for (const auto id : kSystemLabels) {
        result.push_back({std::string(accountID), std::string(id), std::string(id), LabelType::system, std::nullopt});
    }
    for (std::size_t i = 0; i < kSpaceNames.size(); ++i) {
        result.push_back({std::string(accountID), "Label_space_" + std::to_string(i + 1),
                          "Spaces/" + std::string(kSpaceNames[i]), LabelType::user, LabelRole::space});
    }
    result.push_back({std::string(accountID), "Label_snoozed", "Snoozed", LabelType::user, LabelRole::snoozed});
    return result;
}

void insertAccount(const Account& account, const std::vector<MailLabel>& labels, Connection& db) {
    MailRecords::insert(db, account);
    for (const auto& label : labels) MailRecords::insert(db, label);
}

asio::awaitable<Summary> populate(Store store, Options options) {
    co_return co_await detail::populateInBatches(std::move(store), options, detail::kFixtureBatchSize);
}

}  // namespace SyntheticMailbox

namespace detail {

std::vector<AccountGenerator::Range> threadBatches(std::int64_t threadCount, std::int64_t batchSize) {
    std::vector<AccountGenerator::Range> batches;
    for (std::int64_t start = 0; start < threadCount; start += batchSize) {
        batches.push_back({start, std::min(start + batchSize, threadCount)});
    }
    return batches;
}

asio::awaitable<SyntheticMailbox::Summary> populateInBatches(Store store, SyntheticMailbox::Options options,
                                                             std::int64_t batchSize) {
    if (options.threadCount < 0) throw std::invalid_argument("a fixture mailbox needs 0 or more threads");
    if (options.accountCount > kMaximumAccounts) throw std::invalid_argument("a fixture mailbox has at most 4 accounts");
    if (batchSize < 1) throw std::invalid_argument("a fixture batch holds at least one thread");
    SyntheticMailbox::Summary summary;
    if (options.accountCount <= 0) co_return summary;

    // The accounts share one stream: each continues where the one before it stopped.
    SplitMix64 random{options.seed};
    for (std::int64_t number = 0; number < options.accountCount; ++number) {
        const std::int64_t threadCount = options.threadCount / options.accountCount +
                                         (number < options.threadCount % options.accountCount ? 1 : 0);
        const Account account = fixtureAccount(number);
        const std::vector<MailLabel> accountLabels = SyntheticMailbox::labels(account.id);
        auto insert = [&account, &accountLabels](Connection& db) {
            SyntheticMailbox::insertAccount(account, accountLabels, db);
        };
        co_await store.write(insert);
        summary.labels += static_cast<std::int64_t>(accountLabels.size());

        AccountGenerator generator(account, options, random);
        for (const auto& range : threadBatches(threadCount, batchSize)) {
            auto batch = [&generator, &range](Connection& db) { return generator.writeThreads(range, db); };
            generator = co_await store.write(batch);
        }
        summary.threads += threadCount;
        summary.threadLabels += generator.threadLabels;
        summary.messages += generator.messages;
        summary.bodies += generator.bodies;
        summary.attachments += generator.attachments;
        random = generator.random;
    }
    summary.accounts = options.accountCount;
    co_return summary;
}

}  // namespace detail

}  // namespace velmo

std::size_t std::hash<velmo::SyntheticMailbox::Options>::operator()(
    const velmo::SyntheticMailbox::Options& o) const noexcept {
    return velmo::detail::hashFields(o.threadCount, o.accountCount, o.seed, o.inboxFraction, o.threadsWithBodies);
}

std::size_t std::hash<velmo::SyntheticMailbox::Summary>::operator()(
    const velmo::SyntheticMailbox::Summary& s) const noexcept {
    return velmo::detail::hashFields(s.accounts, s.labels, s.threads, s.threadLabels, s.messages, s.bodies,
                                     s.attachments);
}
