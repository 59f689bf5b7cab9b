#include "core/assist/assist_key_store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/assist/in_memory_assist_key_store.hpp"
#include "core/assist/keychain_assist_key_store.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/keychain/in_memory_keychain.hpp"
#include "platform/keychain/keychain_error.hpp"
#include "platform/keychain/private_keyring_fixture.hpp"
#include "platform/keychain/system_keychain.hpp"

namespace velmo {
namespace {

// Accounts are named after the test, so tests that share one keyring never meet.
std::string assistKeyStoreAccount() {
    return std::string("assist-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

struct InMemoryAssistKeyHolder {
    InMemoryAssistKeyStore store;
};

// The keyring store over a keyring: the in-memory one everywhere, the desktop's where a private
// session of it can start.
template <class K>
struct KeyringAssistKeyHolder {
    K keychain;
    KeychainAssistKeyStore store{keychain, std::string(KeychainAssistKeyStore::service), assistKeyStoreAccount()};
    KeychainQuery query() const { return {std::string(KeychainAssistKeyStore::service), assistKeyStoreAccount(), std::nullopt}; }
};

template <class H>
class AssistKeyStoreContract : public ::testing::Test {
protected:
    void SetUp() override {
        if constexpr (std::is_same_v<H, KeyringAssistKeyHolder<SystemKeychain>>) {
            const PrivateKeyring& keyring = PrivateKeyring::shared();
            if (!keyring.missingPrograms().empty()) GTEST_SKIP() << keyring.missingPrograms();
            ASSERT_TRUE(keyring.problem().empty()) << keyring.problem();
        }
    }

    static std::optional<AssistKeyStoreError::Case> failureOf(AssistKeyStore& store, std::string_view key) {
        try {
            store.write(key);
        } catch (const AssistKeyStoreError& error) {
            return error.which();
        }
        return std::nullopt;
    }

    H holder;
    AssistKeyStore& store = holder.store;
};

using AssistKeyStores = ::testing::Types<InMemoryAssistKeyHolder, KeyringAssistKeyHolder<InMemoryKeychain>,
                                         KeyringAssistKeyHolder<SystemKeychain>>;
TYPED_TEST_SUITE(AssistKeyStoreContract, AssistKeyStores);

TYPED_TEST(AssistKeyStoreContract, StoresTheKeyWithoutTheBlanksAroundIt) {
    this->store.write(" sk-ant-key-1\n");
    EXPECT_EQ(this->store.read(), "sk-ant-key-1");
}

TYPED_TEST(AssistKeyStoreContract, RefusesABlankOrUnprintableKeyAndKeepsTheStoredOne) {
    this->store.write("sk-ant-old");
    for (const std::string_view refused : {"", "   ", "sk ant", "sk\tant", "k\xc3\xa9", " \n\t"}) {
        SCOPED_TRACE(std::string(refused));
        EXPECT_EQ(this->failureOf(this->store, refused), AssistKeyStoreError::Case::invalidKey);
        EXPECT_EQ(this->store.read(), "sk-ant-old");
    }
}

TYPED_TEST(AssistKeyStoreContract, AMissingKeyReadsAsNoneAndRemovesTwice) {
    EXPECT_EQ(this->store.read(), std::nullopt);
    this->store.write("sk-ant-key-1");
    EXPECT_NO_THROW(this->store.remove());
    EXPECT_EQ(this->store.read(), std::nullopt);
    EXPECT_NO_THROW(this->store.remove());
    EXPECT_EQ(this->store.read(), std::nullopt);
}

TYPED_TEST(AssistKeyStoreContract, ASecondWriteReplacesTheFirst) {
    this->store.write("sk-ant-first");
    this->store.write("sk-ant-second");
    EXPECT_EQ(this->store.read(), "sk-ant-second");
    if constexpr (std::is_same_v<TypeParam, KeyringAssistKeyHolder<SystemKeychain>>) {
        // The keyring's own tool sees what the desktop's keyring manager would: one item.
        const auto tool = keyringProgramOnPath("secret-tool");
        if (!tool) GTEST_SKIP() << "counting keyring items needs secret-tool (Debian package libsecret-tools)";
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        TemporaryDirectory folder;
        KeyringChildProcess search({*tool, "search", "--all", "service", std::string(KeychainAssistKeyStore::service),
                                    "account", assistKeyStoreAccount()},
                                   {"DBUS_SESSION_BUS_ADDRESS=" + std::string(bus != nullptr ? bus : "")},
                                   folder.path() / "errors.txt");
        ASSERT_TRUE(search.started());
        const std::string found = search.readAll() + keyringFileText(folder.path() / "errors.txt");
        EXPECT_EQ(search.finish(), 0) << found;
        std::size_t items = 0;
        for (std::size_t at = found.find("[/"); at != std::string::npos; at = found.find("[/", at + 1)) ++items;
        EXPECT_EQ(items, 1u) << found;
        EXPECT_NE(found.find("sk-ant-second"), std::string::npos) << found;
    }
}

TYPED_TEST(AssistKeyStoreContract, AnItemThatIsNotUTF8ReadsAsNone) {
    if constexpr (std::is_same_v<TypeParam, InMemoryAssistKeyHolder>) {
        GTEST_SKIP() << "the in-memory store holds text its write validated, or its initial text as given";
    } else {
        this->holder.keychain.add(this->holder.query(), "sk-\xff\xfe", "Velmo writing help");
        EXPECT_EQ(this->store.read(), std::nullopt);
    }
}

TEST(KeychainAssistKeyStore, UpdatesOnlyTheDataOfItsItemAndCarriesItsAccessGroup) {
    InMemoryKeychain keychain;
    const KeychainQuery grouped{"Velmo.Assist", "anthropic-api-key", "group.velmo"};
    keychain.add(grouped, "sk-ant-old", "Labelled by hand");
    KeychainAssistKeyStore store(keychain, "Velmo.Assist", "anthropic-api-key", "group.velmo");

    store.write("sk-ant-new");

    EXPECT_EQ(keychain.read(grouped), "sk-ant-new");
    EXPECT_EQ(keychain.label(grouped), "Labelled by hand") << "an update leaves the item's other attributes";
    EXPECT_EQ(keychain.read({"Velmo.Assist", "anthropic-api-key", "group.other"}), std::nullopt);
    KeychainAssistKeyStore otherGroup(keychain, "Velmo.Assist", "anthropic-api-key", "group.other");
    EXPECT_EQ(otherGroup.read(), std::nullopt) << "a store with a group asks only for its group's item";
}

// A keyring whose every call fails, as a locked one whose unlock was dismissed does.
class AssistKeyStoreLockedKeychain final : public Keychain {
public:
    std::optional<std::string> read(const KeychainQuery&) override { throw locked(); }
    std::optional<std::string> label(const KeychainQuery&) override { throw locked(); }
    bool update(const KeychainQuery&, std::string_view) override { throw locked(); }
    void add(const KeychainQuery&, std::string_view, std::string_view) override { throw locked(); }
    bool remove(const KeychainQuery&) override { throw locked(); }

private:
    static KeychainError locked() { return KeychainError(KeychainError::interactionNotAllowed, "the keyring is locked"); }
};

TEST(KeychainAssistKeyStore, ThrowsTheKeyringsStatusWhenACallFails) {
    AssistKeyStoreLockedKeychain keychain;
    KeychainAssistKeyStore store(keychain, "Velmo.Assist", "anthropic-api-key");
    const auto expected = AssistKeyStoreError::keychain(KeychainError::interactionNotAllowed);
    const auto failureOf = [](const auto& call) -> std::optional<AssistKeyStoreError> {
        try {
            call();
        } catch (const AssistKeyStoreError& error) {
            return error;
        }
        return std::nullopt;
    };
    EXPECT_EQ(failureOf([&] { (void)store.read(); }), expected);
    EXPECT_EQ(failureOf([&] { store.write("sk-ant-1"); }), expected);
    EXPECT_EQ(failureOf([&] { store.remove(); }), expected);
    EXPECT_EQ(failureOf([&] { store.write("sk ant"); }), AssistKeyStoreError::invalidKey()) << "validation comes first";
}

TEST(InMemoryAssistKeyStore, KeepsItsInitialTextUnchecked) {
    InMemoryAssistKeyStore store(std::string("  "));
    EXPECT_EQ(store.read(), "  ");
}

TEST(AssistKeyStore, ValidatesByPrintableASCIIAfterTrimming) {
    const struct {
        const char* name;
        std::string_view key;
        std::optional<std::string> expected;
    } cases[] = {
        {"every printable character", "!~azAZ09-_", "!~azAZ09-_"},
        {"a no-break space around it", "\xc2\xa0sk-1\xe2\x80\xa8", "sk-1"},
        {"a control character inside", "sk\x01" "1", std::nullopt},
        {"a delete character", "sk\x7f", std::nullopt},
        {"a no-break space inside", "sk\xc2\xa0" "1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validatedAssistKey(c.key), c.expected);
    }
}

}  // namespace
}  // namespace velmo
