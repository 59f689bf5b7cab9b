#include "core/auth/keychain_token_store.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/auth/auth_error.hpp"
#include "platform/keychain/in_memory_keychain.hpp"
#include "platform/keychain/keychain_error.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/recording_log_sink.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

OAuthTokens keychainTokenStoreSampleTokens() {
    return OAuthTokens{
        .accessToken = "ya29.access-secret",
        .refreshToken = "1//refresh-secret",
        .expiresAt = OAuthTokens::Time(1'767'225'600s),
        .scope = "openid email",
        .idToken = "id.token-secret.sig",
    };
}

// A keyring that refuses chosen calls with a status, and records the calls it gets.
class RefusingKeychain final : public Keychain {
public:
    std::optional<std::int32_t> refuseRead, refuseUpdate, refuseAdd, refuseRemove;
    std::vector<std::string> calls;

    std::optional<std::string> read(const KeychainQuery& query) override {
        record("read", refuseRead);
        return items.read(query);
    }
    std::optional<std::string> label(const KeychainQuery& query) override { return items.label(query); }
    bool update(const KeychainQuery& query, std::string_view data) override {
        record("update", refuseUpdate);
        return items.update(query, data);
    }
    void add(const KeychainQuery& query, std::string_view data, std::string_view label) override {
        record("add", refuseAdd);
        items.add(query, data, label);
    }
    bool remove(const KeychainQuery& query) override {
        record("remove", refuseRemove);
        return items.remove(query);
    }

    InMemoryKeychain items;

private:
    void record(const char* call, std::optional<std::int32_t> refusal) {
        calls.emplace_back(call);
        if (refusal) throw KeychainError(*refusal, std::string(call) + " refused by the session");
    }
};

AuthError authErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const AuthError& error) {
        return error;
    }
    ADD_FAILURE() << "no AuthError was thrown";
    return AuthError::cancelled();
}

TEST(KeychainTokenStore, KeepsOneLabelledItemPerAccountUnderItsService) {
    InMemoryKeychain keychain;
    KeychainTokenStore store(keychain);
    OAuthTokens tokens = keychainTokenStoreSampleTokens();
    tokens.idToken.reset();

    store.save(keychainTokenStoreSampleTokens(), "acct-1");
    store.save(tokens, "acct-1");

    const KeychainQuery item{"velmo.oauth-tokens", "acct-1", std::nullopt};
    EXPECT_EQ(keychain.label(item), "Velmo account");
    const auto stored = nlohmann::json::parse(keychain.read(item).value());
    EXPECT_FALSE(stored.contains("idToken")) << "an absent ID token is not written";
    EXPECT_EQ(stored.at("accessToken"), "ya29.access-secret");
    EXPECT_TRUE(keychain.remove(item));
    EXPECT_EQ(keychain.read(item), std::nullopt) << "the second save left no second item";
}

TEST(KeychainTokenStore, PutsItemsInItsAccessGroup) {
    InMemoryKeychain keychain;
    KeychainTokenStore store(keychain, "velmo.test-tokens", "group.velmo");

    store.save(keychainTokenStoreSampleTokens(), "acct-1");

    EXPECT_EQ(keychain.read({"velmo.test-tokens", "acct-1", "group.other"}), std::nullopt);
    EXPECT_TRUE(keychain.read({"velmo.test-tokens", "acct-1", "group.velmo"}).has_value());
    EXPECT_EQ(store.tokens("acct-1"), keychainTokenStoreSampleTokens());
}

TEST(KeychainTokenStore, AnItemThatIsNotThePersistedFormIsAnInvalidResponseAndStays) {
    const char* texts[] = {
        R"({"accessToken":"a","refreshToken":"r","expiresAt":1})",
        R"({"accessToken":"a","refreshToken":"r","expiresAt":"1","scope":"s"})",
        "not json",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        InMemoryKeychain keychain;
        KeychainTokenStore store(keychain);
        keychain.add(store.itemQuery("acct-1"), text, "Velmo account");

        EXPECT_EQ(authErrorOf([&] { (void)store.tokens("acct-1"); }), AuthError::invalidResponse());
        EXPECT_EQ(keychain.read(store.itemQuery("acct-1")), text);
    }
}

TEST(KeychainTokenStore, KeyringRefusalsBecomeKeychainErrorsWithTheStatus) {
    RefusingKeychain keychain;
    KeychainTokenStore store(keychain);
    keychain.refuseRead = keychain.refuseUpdate = keychain.refuseRemove = KeychainError::interactionNotAllowed;

    EXPECT_EQ(authErrorOf([&] { (void)store.tokens("acct-1"); }), AuthError::keychain(-25308));
    EXPECT_EQ(authErrorOf([&] { store.save(keychainTokenStoreSampleTokens(), "acct-1"); }), AuthError::keychain(-25308));
    EXPECT_EQ(authErrorOf([&] { store.removeTokens("acct-1"); }), AuthError::keychain(-25308));
    EXPECT_EQ(keychain.calls, (std::vector<std::string>{"read", "update", "remove"})) << "no add after a refused update";

    keychain.refuseUpdate.reset();
    keychain.refuseAdd = KeychainError::notAvailable;
    EXPECT_EQ(authErrorOf([&] { store.save(keychainTokenStoreSampleTokens(), "acct-1"); }), AuthError::keychain(-25291));
}

TEST(KeychainTokenStore, AnEncodingFailureIsThrownBeforeTheKeyringIsTouched) {
    RefusingKeychain keychain;
    KeychainTokenStore store(keychain);
    OAuthTokens tokens = keychainTokenStoreSampleTokens();
    tokens.accessToken = "\xff\xfe";

    EXPECT_THROW(store.save(tokens, "acct-1"), nlohmann::json::exception);
    EXPECT_TRUE(keychain.calls.empty());
}

TEST(KeychainTokenStore, NoTokenTextReachesTheLogOrAnError) {
    RecordingLogSink sink;
    ScopedLogSink scope(sink);
    RefusingKeychain keychain;
    KeychainTokenStore store(keychain);
    keychain.refuseAdd = KeychainError::internalError;

    const AuthError error = authErrorOf([&] { store.save(keychainTokenStoreSampleTokens(), "acct-1"); });

    std::vector<std::string> texts = sink.messages();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("add refused by the session"), std::string::npos) << texts.back();
    texts.push_back(error.what());
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        for (const char* secret : {"access-secret", "refresh-secret", "token-secret"}) {
            EXPECT_EQ(text.find(secret), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace velmo
