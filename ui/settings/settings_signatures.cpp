/*
 * Wraps each question in a coroutine that captures what it needs by value and awaits it through
 * runOn, so the model's fields are touched on its own executor.
 */
#include "ui/settings/settings_signatures.hpp"

#include <algorithm>
#include <utility>

#include "platform/async/run_on.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {

// The model must not be null here. Its executor is kept separately, so a call can still hop after
// the model is gone.
SettingsSignatures::SettingsSignatures(const std::shared_ptr<SettingsModel>& settings)
    : settings_(settings), main_(settings->mainExecutor()) {}

asio::awaitable<std::optional<std::string>> SettingsSignatures::signature(std::string accountID,
                                                                          std::optional<std::string> address) {
    auto read = [weak = settings_, accountID = std::move(accountID),
                 address = std::move(address)]() -> asio::awaitable<std::optional<std::string>> {
        // Locked after the hop, and held until the read ends, so the references into the model
        // stay valid.
        const auto settings = weak.lock();
        if (!settings) co_return std::nullopt;
        const auto& accounts = settings->accounts().get();
        const auto account = std::find_if(accounts.begin(), accounts.end(),
                                          [&](const AccountSummary& each) { return each.id == accountID; });
        if (account == accounts.end()) co_return std::nullopt;
        std::string text = settings->signature(*account, address);
        // Trimming only decides blankness: " \n" gives none, "Ann\n" keeps its newline.
        if (trimWhitespaceAndNewlines(text).empty()) co_return std::nullopt;
        co_return text;
    };
    co_return co_await runOn(main_, std::move(read));
}

asio::awaitable<bool> SettingsSignatures::requestsReadReceiptByDefault() {
    auto read = [weak = settings_]() -> asio::awaitable<bool> {
        const auto settings = weak.lock();
        co_return settings && settings->asksForReadReceipts();
    };
    co_return co_await runOn(main_, std::move(read));
}

}  // namespace velmo
