#include "core/gmail/gmail_quota.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace velmo {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Budgets come from configuration; a reserve near the edge of the range must give the floor
// of 1, not an overflow.
std::int64_t gmailQuotaMinus(std::int64_t value, std::int64_t reserve) noexcept {
    std::int64_t result;
    if (__builtin_sub_overflow(value, reserve, &result)) return reserve > 0 ? kMin : kMax;
    return result;
}

std::int64_t afterReserves(std::int64_t base, std::int64_t interactiveReserve, std::int64_t backgroundReserve,
                           GmailPriority priority) noexcept {
    std::int64_t limit = base;
    if (priority != GmailPriority::userInitiated) limit = gmailQuotaMinus(limit, interactiveReserve);
    if (priority == GmailPriority::background) limit = gmailQuotaMinus(limit, backgroundReserve);
    return std::max<std::int64_t>(limit, 1);
}

// Truncated toward zero; a product outside the range (which a usable budget never has) is
// held at its edge rather than converted with undefined behaviour.
std::int64_t shareOf(std::int64_t unitsPerWindow, double usableShare) noexcept {
    const double product = static_cast<double>(unitsPerWindow) * usableShare;
    if (std::isnan(product)) return 0;
    if (product >= 9223372036854775808.0) return kMax;
    if (product < -9223372036854775808.0) return kMin;
    return static_cast<std::int64_t>(product);
}

}  // namespace

std::int64_t GmailPace::limit(GmailPriority priority) const noexcept {
    return afterReserves(unitsPerSecond, interactiveReserve, backgroundReserve, priority);
}

std::int64_t GmailQuotaBudget::usableUnits() const noexcept { return shareOf(unitsPerWindow, usableShare); }

std::int64_t GmailQuotaBudget::limit(GmailPriority priority) const noexcept {
    return afterReserves(usableUnits(), interactiveReserve, backgroundReserve, priority);
}

std::int64_t GmailQuotaBudget::batchUnits(GmailPriority priority) const noexcept {
    const std::int64_t units = pace ? std::min(pace->limit(priority), maxUnitsPerBatch) : maxUnitsPerBatch;
    return std::max<std::int64_t>(units, 1);
}

std::int64_t GmailQuotaCosts::units(GmailCost cost) const noexcept {
    using Method = GmailCost::Method;
    switch (cost.method()) {
        case Method::threadsGet: return cost.full() ? threadsGetFull : threadsGet;
        case Method::messagesGet: return cost.full() ? messagesGetFull : messagesGet;
        case Method::getProfile: return getProfile;
        case Method::historyList: return historyList;
        case Method::labelsList: return labelsList;
        case Method::labelsCreate: return labelsCreate;
        case Method::labelsGet: return labelsGet;
        case Method::labelsPatch: return labelsPatch;
        case Method::labelsDelete: return labelsDelete;
        case Method::threadsList: return threadsList;
        case Method::threadsModify: return threadsModify;
        case Method::threadsTrash: return threadsTrash;
        case Method::messagesList: return messagesList;
        case Method::messagesSend: return messagesSend;
        case Method::attachmentsGet: return attachmentsGet;
        case Method::watch: return watch;
        case Method::settingsSendAsList: return settingsSendAsList;
    }
    return 0;
}

const GmailQuotaPlan& GmailQuota::standard() {
    static const GmailQuotaPlan plan{
        .budget = {.unitsPerWindow = 15000,
                   .window = 60s,
                   .usableShare = 0.9,
                   .interactiveReserve = 1500,
                   .backgroundReserve = 3000,
                   .maxConcurrentRequests = 4,
                   .maxCallsPerBatch = 50,
                   .maxUnitsPerBatch = 200,
                   .pace = GmailPace{.unitsPerSecond = 200, .interactiveReserve = 20, .backgroundReserve = 30}},
        .costs = {.getProfile = 1,
                  .historyList = 2,
                  .labelsList = 1,
                  .labelsCreate = 5,
                  .threadsList = 10,
                  .threadsGet = 10,
                  .threadsGetFull = 10,
                  .threadsModify = 10,
                  .threadsTrash = 10,
                  .messagesList = 5,
                  .messagesGet = 5,
                  .messagesGetFull = 5,
                  .messagesSend = 100,
                  .attachmentsGet = 5,
                  .watch = 100,
                  .settingsSendAsList = 1,
                  .labelsGet = 1,
                  .labelsPatch = 5,
                  .labelsDelete = 5},
    };
    return plan;
}

const GmailQuotaPlan& GmailQuota::conservative() {
    static const GmailQuotaPlan plan{
        .budget = {.unitsPerWindow = 6000,
                   .window = 60s,
                   .usableShare = 0.9,
                   .interactiveReserve = 600,
                   .backgroundReserve = 1200,
                   .maxConcurrentRequests = 4,
                   .maxCallsPerBatch = 50,
                   .maxUnitsPerBatch = 80,
                   .pace = GmailPace{.unitsPerSecond = 80, .interactiveReserve = 8, .backgroundReserve = 12}},
        .costs = {.getProfile = 1,
                  .historyList = 2,
                  .labelsList = 1,
                  .labelsCreate = 5,
                  .threadsList = 10,
                  .threadsGet = 40,
                  .threadsGetFull = 120,
                  .threadsModify = 10,
                  .threadsTrash = 20,
                  .messagesList = 5,
                  .messagesGet = 20,
                  .messagesGetFull = 60,
                  .messagesSend = 100,
                  .attachmentsGet = 20,
                  .watch = 100,
                  .settingsSendAsList = 1,
                  .labelsGet = 1,
                  .labelsPatch = 5,
                  .labelsDelete = 5},
    };
    return plan;
}

const GmailQuotaPlan& GmailQuota::plan() {
    static const GmailQuotaPlan plan = standard();
    return plan;
}

}  // namespace velmo
