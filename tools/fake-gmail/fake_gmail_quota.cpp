/*
 * Prices a Gmail REST request in quota units and keeps a sliding one-minute account of what was
 * spent. units() is a pure lookup on method and path; its result goes to charge(), which first
 * drops expired entries, then either books the units or returns a wait. The deque and its running
 * sum inWindow_ change together under the mutex, so the sum equals the entries still in the deque.
 */
#include "tools/fake-gmail/fake_gmail_quota.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace velmo {
namespace {

constexpr std::string_view kUserPrefix = "/gmail/v1/users/me";
constexpr std::string_view kUploadSendPath = "/upload/gmail/v1/users/me/messages/send";

// The path must start with the prefix. "/gmail/v1/users/me/messages/42" gives {"messages", "42"},
// while "/gmail/v1/users/median" leaves "dian", which has no leading slash, and gives nothing. The
// views point into the caller's path.
std::vector<std::string_view> segmentsAfter(std::string_view path, std::string_view prefix) {
    std::vector<std::string_view> segments;
    path.remove_prefix(prefix.size());
    while (!path.empty()) {
        if (path.front() != '/') return {};
        path.remove_prefix(1);
        const auto end = path.find('/');
        segments.push_back(path.substr(0, end));
        path.remove_prefix(end == std::string_view::npos ? path.size() : end);
    }
    return segments;
}

}  // namespace

FakeGmailQuota::FakeGmailQuota(std::int64_t unitsPerMinute, Now now)
    : unitsPerMinute_(unitsPerMinute), now_(std::move(now)) {
    if (!now_) {
        now_ = [] {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
    }
}

// Units per method from Google's published table of the Gmail API's usage limits.
std::int64_t FakeGmailQuota::units(std::string_view method, std::string_view path) {
    // The upload path lies outside the user prefix, so it has to be matched before the prefix
    // test.
    if (path == kUploadSendPath) return method == "POST" ? 100 : 0;
    if (!path.starts_with(kUserPrefix)) return 0;
    const auto segments = segmentsAfter(path, kUserPrefix);
    if (segments.empty()) return 0;
    const std::string_view collection = segments[0];
    const std::size_t depth = segments.size();
    const bool get = method == "GET";
    const bool post = method == "POST";

    if (collection == "profile" && depth == 1 && get) return 1;
    if (collection == "history" && depth == 1 && get) return 2;
    if (collection == "watch" && depth == 1 && post) return 100;
    if (collection == "settings" && depth == 2 && segments[1] == "sendAs" && get) return 1;
    if (collection == "labels") {
        if (depth == 1) return get ? 1 : post ? 5 : 0;
        if (depth == 2) return get ? 1 : (method == "PATCH" || method == "DELETE") ? 5 : 0;
        return 0;
    }
    if (collection == "threads") {
        if (depth <= 2) return get ? 10 : 0;
        const bool change = segments[2] == "modify" || segments[2] == "trash" || segments[2] == "untrash";
        return depth == 3 && post && change ? 10 : 0;
    }
    if (collection == "messages") {
        // Tested before the general depth rule, which would otherwise price "send" as a message
        // id.
        if (depth == 2 && segments[1] == "send") return post ? 100 : 0;
        if (depth <= 2) return get ? 5 : 0;
        return depth == 4 && segments[2] == "attachments" && get ? 5 : 0;
    }
    return 0;
}

std::optional<std::chrono::nanoseconds> FakeGmailQuota::charge(std::int64_t units) {
    std::lock_guard lock(mutex_);
    // Read under the lock so that entries are appended in the order of their clock readings; the
    // clock must not call back into this object.
    const auto now = now_();
    // Only what was charged within the minute that ends now still counts.
    while (!spent_.empty() && spent_.front().first <= now - kWindow) {
        inWindow_ -= spent_.front().second;
        spent_.pop_front();
    }
    if (inWindow_ + units > unitsPerMinute_) {
        ++refusals_;
        if (units > unitsPerMinute_) return kWindow;
        // The wait until enough of the oldest charges have left the minute.
        std::int64_t toFree = inWindow_ + units - unitsPerMinute_;
        // With a limit of 100, 60 units spent at 0 s and 30 at 20 s, a charge of 50 at 40 s must
        // free 40. The first entry covers that, so the wait is 0 + 60 - 40 = 20 s.
        for (const auto& [at, spent] : spent_) {
            toFree -= spent;
            if (toFree <= 0) return std::max(at + kWindow - now, std::chrono::nanoseconds(0));
        }
        return kWindow;
    }
    spent_.emplace_back(now, units);
    charges_.emplace_back(now, units);
    inWindow_ += units;
    charged_ += units;
    busiest_ = std::max(busiest_, inWindow_);
    return std::nullopt;
}

std::int64_t FakeGmailQuota::chargedUnits() const {
    std::lock_guard lock(mutex_);
    return charged_;
}

std::int64_t FakeGmailQuota::refusals() const {
    std::lock_guard lock(mutex_);
    return refusals_;
}

std::vector<std::pair<std::chrono::nanoseconds, std::int64_t>> FakeGmailQuota::charges() const {
    std::lock_guard lock(mutex_);
    return charges_;
}

std::int64_t FakeGmailQuota::busiestMinute() const {
    std::lock_guard lock(mutex_);
    return busiest_;
}

}  // namespace velmo
