#include "platform/keychain/keychain.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/files/temporary_directory.hpp"
#include "platform/keychain/in_memory_keychain.hpp"
#include "platform/keychain/keychain_error.hpp"
#include "platform/keychain/private_keyring_fixture.hpp"
#include "platform/keychain/system_keychain.hpp"

extern char** environ;

namespace velmo {
namespace {

template <class K>
class KeychainContract : public ::testing::Test {
protected:
    void SetUp() override {
        if constexpr (std::is_same_v<K, SystemKeychain>) {
            const PrivateKeyring& keyring = PrivateKeyring::shared();
            if (!keyring.missingPrograms().empty()) GTEST_SKIP() << keyring.missingPrograms();
            ASSERT_TRUE(keyring.problem().empty()) << keyring.problem();
        }
    }

    // Accounts are named after the test, so tests that share one keyring never meet.
    KeychainQuery query(const std::string& account, std::optional<std::string> accessGroup = std::nullopt,
                        std::string service = "velmo.contract") const {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return KeychainQuery{std::move(service), std::string(test->name()) + "/" + account, std::move(accessGroup)};
    }

    K keychain;
};

using Keychains = ::testing::Types<InMemoryKeychain, SystemKeychain>;
TYPED_TEST_SUITE(KeychainContract, Keychains);

TYPED_TEST(KeychainContract, ReadsBackTheBytesItAddedAndNothingForAMissingItem) {
    const std::string bytes("{\"a\":1}\0\xff\n", 10);
    EXPECT_EQ(this->keychain.read(this->query("ann")), std::nullopt);
    EXPECT_EQ(this->keychain.label(this->query("ann")), std::nullopt);

    this->keychain.add(this->query("ann"), bytes, "Velmo account");

    EXPECT_EQ(this->keychain.read(this->query("ann")), bytes);
    EXPECT_EQ(this->keychain.label(this->query("ann")), "Velmo account");
}

TYPED_TEST(KeychainContract, UpdateReplacesOnlyTheDataOfAnExistingItem) {
    EXPECT_FALSE(this->keychain.update(this->query("ann"), "first"));
    EXPECT_EQ(this->keychain.read(this->query("ann")), std::nullopt) << "an update never creates an item";

    this->keychain.add(this->query("ann"), "first", "Velmo account");
    EXPECT_TRUE(this->keychain.update(this->query("ann"), "second"));

    EXPECT_EQ(this->keychain.read(this->query("ann")), "second");
    EXPECT_EQ(this->keychain.label(this->query("ann")), "Velmo account");
}

TYPED_TEST(KeychainContract, AddReplacesTheItemOfTheSameIdentity) {
    this->keychain.add(this->query("ann"), "first", "first label");
    this->keychain.add(this->query("ann"), "second", "second label");

    EXPECT_EQ(this->keychain.read(this->query("ann")), "second");
    EXPECT_EQ(this->keychain.label(this->query("ann")), "second label");
    EXPECT_TRUE(this->keychain.remove(this->query("ann")));
    EXPECT_EQ(this->keychain.read(this->query("ann")), std::nullopt) << "no second item was left behind";
}

TYPED_TEST(KeychainContract, RemoveDeletesTheItemAndSaysWhetherOneMatched) {
    this->keychain.add(this->query("ann"), "data", "Velmo account");

    EXPECT_TRUE(this->keychain.remove(this->query("ann")));
    EXPECT_EQ(this->keychain.read(this->query("ann")), std::nullopt);
    EXPECT_FALSE(this->keychain.remove(this->query("ann")));
}

TYPED_TEST(KeychainContract, KeepsItemsOfOtherAccountsAndServicesApart) {
    this->keychain.add(this->query("ann"), "ann's", "Velmo account");
    this->keychain.add(this->query("bob"), "bob's", "Velmo account");
    this->keychain.add(this->query("ann", std::nullopt, "velmo.other"), "other service", "Other");

    EXPECT_TRUE(this->keychain.update(this->query("ann"), "ann's new"));
    EXPECT_FALSE(this->keychain.remove(this->query("bob", std::nullopt, "velmo.other")));

    EXPECT_EQ(this->keychain.read(this->query("ann")), "ann's new");
    EXPECT_EQ(this->keychain.read(this->query("bob")), "bob's");
    EXPECT_EQ(this->keychain.read(this->query("ann", std::nullopt, "velmo.other")), "other service");
}

TYPED_TEST(KeychainContract, AQueryWithoutAccessGroupMatchesEveryGroup) {
    this->keychain.add(this->query("ann", "group.a"), "in group a", "Velmo account");

    EXPECT_EQ(this->keychain.read(this->query("ann", "group.b")), std::nullopt);
    EXPECT_FALSE(this->keychain.update(this->query("ann", "group.b"), "changed"));
    EXPECT_EQ(this->keychain.read(this->query("ann", "group.a")), "in group a");
    EXPECT_EQ(this->keychain.read(this->query("ann")), "in group a");

    EXPECT_TRUE(this->keychain.remove(this->query("ann")));
    EXPECT_EQ(this->keychain.read(this->query("ann", "group.a")), std::nullopt);
}

// Run in a child process whose session bus address leads nowhere, since libsecret keeps the
// first bus it reached for the life of the process.
TEST(SystemKeychain, FailsAsNotAvailableWhereNoKeyringServiceRuns) {
    if (std::getenv("VELMO_KEYCHAIN_WITHOUT_SERVICE") != nullptr) {
        SystemKeychain keychain;
        const KeychainQuery query{"velmo.contract", "ann", std::nullopt};
        const auto statusOf = [](const auto& call) {
            try {
                call();
            } catch (const KeychainError& error) {
                return error.status();
            }
            return 0;
        };
        EXPECT_EQ(statusOf([&] { (void)keychain.read(query); }), KeychainError::notAvailable);
        EXPECT_EQ(statusOf([&] { keychain.add(query, "data", "Velmo account"); }), KeychainError::notAvailable);
        EXPECT_EQ(statusOf([&] { keychain.remove(query); }), KeychainError::notAvailable);
        return;
    }
    TemporaryDirectory folder;
    std::vector<std::string> environment{
        "VELMO_KEYCHAIN_WITHOUT_SERVICE=1",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder.path() / "no-bus").string(),
        "XDG_RUNTIME_DIR=" + folder.path().string(),
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        if (text.starts_with("ASAN_OPTIONS=") || text.starts_with("UBSAN_OPTIONS=") || text.starts_with("TSAN_OPTIONS=") ||
            text.starts_with("PATH=")) {
            environment.push_back(text);
        }
    }
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    KeyringChildProcess child({std::filesystem::read_symlink("/proc/self/exe").string(),
                        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
                       environment, folder.path() / "errors.txt");
    ASSERT_TRUE(child.started());
    const std::string output = child.readAll();
    EXPECT_EQ(child.finish(), 0) << output << keyringFileText(folder.path() / "errors.txt");
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
}  // namespace velmo
