/*
 * Puts a PracticeAccountManager between two scripted managers, runs its operations on a
 * ManualMainExecutor, and reads the records on both sides to see which one was reached.
 * Capabilities are checked from a table, and failures by setting an error on the real side alone.
 * The last test asks AccountsController for its manager when it was made with no account stack.
 */
#include "ui/accounts/practice_account_manager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/gmail/gmail_signature_reading.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/accounts/scripted_account_manager.hpp"

namespace velmo {
namespace {

// The tests only compare a reader with null, so this text is never read.
class FixedSignature final : public GmailSignatureReading {
public:
    asio::awaitable<std::optional<std::string>> signature() override { co_return std::string("Ann"); }
};

// A real-side manager that can read signatures, so that one routed there would show.
class ReadingManager final : public AccountManaging {
public:
    [[nodiscard]] AccountCapabilities capabilities() const override { return inner->capabilities(); }
    // Not a coroutine itself: it hands on the inner manager's awaitable, whose frame refers to
    // that manager by plain pointer, so `inner` must stay alive until the operation ends.
    [[nodiscard]] asio::awaitable<void> addAccount() override { return inner->addAccount(); }
    [[nodiscard]] asio::awaitable<void> signInAgain(std::string accountID) override {
        return inner->signInAgain(std::move(accountID));
    }
    [[nodiscard]] asio::awaitable<void> remove(std::string accountID) override { return inner->remove(std::move(accountID)); }
    [[nodiscard]] std::shared_ptr<GmailSignatureReading> signatureReader(const std::string&) const override {
        return std::make_shared<FixedSignature>();
    }

    // ScriptedAccountManager is final, so it is wrapped here instead of derived from. The field is
    // public so that tests can read its records.
    std::shared_ptr<ScriptedAccountManager> inner = std::make_shared<ScriptedAccountManager>();
};

TEST(PracticeAccountManager, OffersOnlyWhatTheRealAccountsCanAdd) {
    const AccountCapabilities both = AccountCapabilities::add() | AccountCapabilities::reauthorize();
    // In the third row the practice side could add, yet the real side has only reauthorize, and
    // reauthorize & add leaves none: practice capabilities never widen the result.
    const struct {
        const char* name;
        AccountCapabilities real;
        AccountCapabilities practice;
        AccountCapabilities expected;
    } cases[] = {
        {"both", both, both, AccountCapabilities::add()},
        {"real adds only", AccountCapabilities::add(), AccountCapabilities::none(), AccountCapabilities::add()},
        {"real only signs in again", AccountCapabilities::reauthorize(), both, AccountCapabilities::none()},
        {"real can do nothing", AccountCapabilities::none(), both, AccountCapabilities::none()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto real = std::make_shared<ScriptedAccountManager>();
        const auto practice = std::make_shared<ScriptedAccountManager>();
        real->granted = c.real;
        practice->granted = c.practice;
        EXPECT_EQ(PracticeAccountManager(real, practice).capabilities(), c.expected);
    }
}

TEST(PracticeAccountManager, AddsRealAccountsButSignsInAgainAndRemovesPracticeOnes) {
    ManualMainExecutor main;
    const auto real = std::make_shared<ReadingManager>();
    const auto practice = std::make_shared<ScriptedAccountManager>();
    PracticeAccountManager manager(real, practice);

    main.run(manager.addAccount());
    // Different ids for the two operations make a call recorded in the wrong list show up below.
    main.run(manager.signInAgain("p1"));
    main.run(manager.remove("p2"));

    EXPECT_EQ(real->inner->adds, 1);
    EXPECT_TRUE(real->inner->signIns.empty());
    EXPECT_TRUE(real->inner->removals.empty());
    EXPECT_EQ(practice->adds, 0);
    EXPECT_EQ(practice->signIns, std::vector<std::string>{"p1"});
    EXPECT_EQ(practice->removals, std::vector<std::string>{"p2"});
    // Shows that the real side does hand out a reader, so the null on the next line comes from the
    // practice manager and not from an empty real one.
    ASSERT_NE(real->signatureReader("p1"), nullptr);
    EXPECT_EQ(manager.signatureReader("p1"), nullptr) << "practice accounts have no Gmail signature";
}

TEST(PracticeAccountManager, PassesTheRoutedManagersFailureOn) {
    ManualMainExecutor main;
    const auto real = std::make_shared<ScriptedAccountManager>();
    const auto practice = std::make_shared<ScriptedAccountManager>();
    // Only the real side fails. The add must therefore throw, while the remove below succeeds only
    // if it never touches the real manager.
    real->error = std::make_exception_ptr(std::runtime_error("no sign-in"));
    PracticeAccountManager manager(real, practice);
    EXPECT_THROW(main.run(manager.addAccount()), std::runtime_error);
    EXPECT_NO_THROW(main.run(manager.remove("p1")));
}

TEST(AccountsControllerManager, RoutesThroughThePracticeMailboxOnlyWithAStack) {
    ManualMainExecutor main;
    const auto practice = std::make_shared<ScriptedAccountManager>();
    const auto none = AccountsController::make(std::nullopt, {.main = main.executor()});
    // With no stack the result is null whether or not a practice manager is given, so callers have
    // to handle null.
    EXPECT_EQ(none->accountManager(practice), nullptr) << "no account stack";
    EXPECT_EQ(none->accountManager(nullptr), nullptr);
}

}  // namespace
}  // namespace velmo
