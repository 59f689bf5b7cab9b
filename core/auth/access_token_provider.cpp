#include "core/auth/access_token_provider.hpp"

#include <asio/post.hpp>
#include <asio/strand.hpp>

#include <exception>
#include <map>
#include <set>
#include <type_traits>
#include <utility>

#include "core/auth/account_registry.hpp"
#include "core/auth/auth_error.hpp"
#include "core/auth/detail/auth_logger.hpp"
#include "core/auth/token_store.hpp"
#include "platform/async/run_on.hpp"
#include "platform/async/task.hpp"
#include "platform/log/logger.hpp"

namespace velmo {
namespace detail {

// One refresh of one account, shared by everyone who asks for the account while it runs.
struct SharedRefresh {
    std::optional<Task> task;
    std::optional<OAuthTokens> tokens;
    std::exception_ptr error;
};

// Lives on the provider's strand: `refreshes` and `refreshedWithoutIDToken` are touched only there.
struct AccessTokenProviderState {
    asio::strand<asio::any_io_executor> strand;
    asio::any_io_executor executor;
    asio::any_io_executor blocking;
    OAuthTokenClient tokenClient;
    TokenStore* tokenStore;
    AccountRegistry* registry;
    Clock now;
    std::map<std::string, std::shared_ptr<SharedRefresh>> refreshes{};
    // Accounts whose latest successful refresh brought no usable ID token.
    std::set<std::string> refreshedWithoutIDToken{};
};

}  // namespace detail

namespace {

using State = detail::AccessTokenProviderState;
using detail::SharedRefresh;

// The account's prefix that log lines name it by: its identifier, never its address.
std::string accessTokenProviderLogName(const std::string& accountID) { return accountID.substr(0, 8); }

bool isUnreadableStore(const AuthError& error) {
    return error.which() == AuthError::Case::keychain || error.which() == AuthError::Case::invalidResponse;
}

// The token store's call, on the blocking pool: a keyring call waits for D-Bus.
template <class Call>
asio::awaitable<std::invoke_result_t<Call>> onBlocking(const State& state, Call call) {
    using R = std::invoke_result_t<Call>;
    auto body = [call = std::move(call)]() mutable -> asio::awaitable<R> { co_return call(); };
    return runOn(asio::make_strand(state.blocking), std::move(body));
}

asio::awaitable<std::optional<OAuthTokens>> storedTokens(std::shared_ptr<State> state, std::string accountID) {
    auto read = [state, accountID] { return state->tokenStore->tokens(accountID); };
    co_return co_await onBlocking(*state, std::move(read));
}

// For the access-token operations a store that cannot be read holds no sign-in.
asio::awaitable<OAuthTokens> storedForAccess(std::shared_ptr<State> state, std::string accountID) {
    std::optional<OAuthTokens> stored;
    try {
        stored = co_await storedTokens(state, accountID);
    } catch (const AuthError& error) {
        if (!isUnreadableStore(error)) throw;
        detail::authLogger().error("Account %{public}s: stored tokens could not be read: %{public}s",
                                   accessTokenProviderLogName(accountID), error.what());
        throw AuthError::missingTokens(accountID);
    }
    if (!stored) throw AuthError::missingTokens(accountID);
    co_return std::move(*stored);
}

asio::awaitable<OAuthTokens> refreshJob(std::shared_ptr<State> state, std::string accountID, OAuthTokens tokens) {
    const auto account = co_await state->registry->account(accountID);
    if (!account) throw AuthError::unknownAccount();
    if (account->authState == SignedInAccount::AuthState::needsReauth) {
        detail::authLogger().info("Account %{public}s: not refreshed, it needs a new sign-in", accessTokenProviderLogName(accountID));
        throw AuthError::needsReauth(accountID);
    }
    try {
        OAuthTokens fresh = co_await state->tokenClient.refresh(std::move(tokens));
        auto save = [state, fresh, accountID] { state->tokenStore->save(fresh, accountID); };
        co_await onBlocking(*state, std::move(save));
        co_return fresh;
    } catch (const AuthError& error) {
        if (error.which() != AuthError::Case::invalidGrant) throw;
    }
    // Only the refused grant gets here; the mark is set outside the handler, which cannot wait.
    co_await state->registry->setAuthState(SignedInAccount::AuthState::needsReauth, accountID);
    detail::authLogger().notice("Account %{public}s: Google refused the grant; it needs a new sign-in",
                                accessTokenProviderLogName(accountID));
    throw AuthError::needsReauth(accountID);
}

asio::awaitable<void> runRefresh(std::shared_ptr<State> state, std::string accountID, OAuthTokens tokens,
                                 std::shared_ptr<SharedRefresh> refresh) {
    try {
        refresh->tokens = co_await refreshJob(state, accountID, std::move(tokens));
    } catch (...) {
        refresh->error = std::current_exception();
    }
    // Back on the provider's strand before anyone is woken: the entry goes, so a caller that
    // comes after the end reads the store afresh, and the ID token's outcome is noted.
    auto settle = [state, accountID, refresh]() -> asio::awaitable<void> {
        const auto entry = state->refreshes.find(accountID);
        if (entry != state->refreshes.end() && entry->second == refresh) state->refreshes.erase(entry);
        if (refresh->tokens) {
            if (refresh->tokens->idTokenValidAt(state->now(), AccessTokenProvider::leeway)) {
                state->refreshedWithoutIDToken.erase(accountID);
            } else {
                state->refreshedWithoutIDToken.insert(accountID);
            }
        }
        co_return;
    };
    co_await runOn(state->strand, std::move(settle));
}

asio::awaitable<OAuthTokens> outcomeOf(std::shared_ptr<SharedRefresh> refresh) {
    co_await refresh->task->join();
    if (refresh->error) std::rethrow_exception(refresh->error);
    co_return *refresh->tokens;
}

// Starts the account's refresh and waits for it. The entry is made before the first suspension,
// so no second caller can start another.
asio::awaitable<OAuthTokens> sharedRefresh(std::shared_ptr<State> state, std::string accountID, OAuthTokens tokens) {
    auto refresh = std::make_shared<SharedRefresh>();
    state->refreshes[accountID] = refresh;
    // Off the provider's strand, so the provider serves other accounts while Google answers.
    auto body = [state, accountID, tokens, refresh] { return runRefresh(state, accountID, tokens, refresh); };
    refresh->task = Task::spawn(state->executor, std::move(body));
    co_return co_await outcomeOf(std::move(refresh));
}

// The account's refresh under way, if any; read on the strand.
std::shared_ptr<SharedRefresh> runningRefresh(const State& state, const std::string& accountID) {
    const auto running = state.refreshes.find(accountID);
    return running == state.refreshes.end() ? nullptr : running->second;
}

asio::awaitable<std::string> accessTokenOnStrand(std::shared_ptr<State> state, std::string accountID,
                                                 std::optional<std::string> rejecting) {
    // Whatever the running refresh brings is newer than anything a caller could have refused.
    if (auto running = runningRefresh(*state, accountID)) co_return (co_await outcomeOf(running)).accessToken;
    OAuthTokens stored = co_await storedForAccess(state, accountID);
    // The strand served other callers while the keyring answered; one may have started a refresh.
    if (auto running = runningRefresh(*state, accountID)) co_return (co_await outcomeOf(running)).accessToken;
    const bool refused = rejecting && *rejecting == stored.accessToken;
    if (!refused && stored.isFresh(state->now(), AccessTokenProvider::leeway)) co_return stored.accessToken;
    co_return (co_await sharedRefresh(state, accountID, std::move(stored))).accessToken;
}

asio::awaitable<std::optional<std::string>> idTokenOnStrand(std::shared_ptr<State> state, std::string accountID) {
    const auto idTokenOf = [&state](const OAuthTokens& tokens) {
        return tokens.idTokenValidAt(state->now(), AccessTokenProvider::leeway);
    };
    if (auto running = runningRefresh(*state, accountID)) co_return idTokenOf(co_await outcomeOf(running));
    const auto stored = co_await storedTokens(state, accountID);
    if (!stored) throw AuthError::missingTokens(accountID);
    if (auto running = runningRefresh(*state, accountID)) co_return idTokenOf(co_await outcomeOf(running));
    if (auto usable = idTokenOf(*stored)) co_return usable;
    // An account whose grant brings no ID token would otherwise cost a refresh on every request.
    if (state->refreshedWithoutIDToken.contains(accountID)) co_return std::nullopt;
    co_return idTokenOf(co_await sharedRefresh(state, accountID, *stored));
}

}  // namespace

AccessTokenProvider::AccessTokenProvider(const asio::any_io_executor& executor, OAuthTokenClient tokenClient,
                                         TokenStore& tokenStore, AccountRegistry& registry, Clock now,
                                         const asio::any_io_executor& blocking)
    : Actor(executor),
      state_(std::make_shared<State>(State{
          .strand = strand(),
          .executor = executor,
          .blocking = blocking,
          .tokenClient = std::move(tokenClient),
          .tokenStore = &tokenStore,
          .registry = &registry,
          .now = std::move(now),
      })) {}

AccessTokenProvider::~AccessTokenProvider() {
    asio::post(state_->strand, [state = state_] {
        for (const auto& [accountID, refresh] : state->refreshes) refresh->task->cancel();
    });
}

asio::awaitable<std::string> AccessTokenProvider::accessToken(std::string accountID) {
    auto body = [state = state_, accountID = std::move(accountID)] {
        return accessTokenOnStrand(state, accountID, std::nullopt);
    };
    co_return co_await isolated(std::move(body));
}

asio::awaitable<std::string> AccessTokenProvider::accessToken(std::string accountID, std::string rejecting) {
    auto body = [state = state_, accountID = std::move(accountID), rejecting = std::move(rejecting)] {
        return accessTokenOnStrand(state, accountID, rejecting);
    };
    co_return co_await isolated(std::move(body));
}

asio::awaitable<std::optional<std::string>> AccessTokenProvider::idToken(std::string accountID) {
    auto body = [state = state_, accountID = std::move(accountID)] { return idTokenOnStrand(state, accountID); };
    co_return co_await isolated(std::move(body));
}

}  // namespace velmo
