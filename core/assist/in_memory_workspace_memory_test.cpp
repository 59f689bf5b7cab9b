/*
 * Checks the workspace memory through its coroutines, each run by a manual executor. One typed
 * suite takes the store as a parameter, so the same expectations can be put to further store
 * types; a separate test covers the failure switch.
 */
#include "core/assist/in_memory_workspace_memory.hpp"

#include <gtest/gtest.h>

#include "core/assist/assist_error.hpp"
#include "platform/async/manual_main_executor.hpp"

namespace velmo {
namespace {

// A store type must be default-constructible, since the fixture holds it as a plain member; each
// test gets a fresh one.
template <class Store>
struct WorkspaceMemoryContract : ::testing::Test {
    ManualMainExecutor main;
    Store store;

    std::optional<std::string> read(const std::string& accountID) {
        return main.run(store.memory(accountID));
    }
};

using WorkspaceMemoryStores = ::testing::Types<InMemoryWorkspaceMemory>;
TYPED_TEST_SUITE(WorkspaceMemoryContract, WorkspaceMemoryStores);

TYPED_TEST(WorkspaceMemoryContract, KeepsOneTextPerAccountUntilItIsDeleted) {
    EXPECT_EQ(this->read("1"), std::nullopt);
    this->main.run(this->store.saveMemory("Sign as Ann.", "1"));
    this->main.run(this->store.saveMemory("Formal.", "2"));
    this->main.run(this->store.saveMemory("Sign as Ann B.", "1"));
    EXPECT_EQ(this->read("1"), "Sign as Ann B.");
    // The empty text is a stored text, not the absence of one.
    this->main.run(this->store.saveMemory("", "2"));
    EXPECT_EQ(this->read("2"), "");
    this->main.run(this->store.deleteMemory("1"));
    EXPECT_EQ(this->read("1"), std::nullopt);
    // Deleting what is not there is no failure.
    this->main.run(this->store.deleteMemory("1"));
}

TEST(InMemoryWorkspaceMemory, AFailingStoreThrowsAndChangesNothing) {
    ManualMainExecutor main;
    InMemoryWorkspaceMemory store({{"1", "kept"}});
    // The note is seeded before the switch goes on, so there is something a failing call could
    // wrongly change.
    store.setFails(true);
    EXPECT_THROW(main.run(store.saveMemory("new", "1")), AssistError);
    EXPECT_THROW(main.run(store.deleteMemory("1")), AssistError);
    EXPECT_THROW((void)main.run(store.memory("1")), AssistError);
    // texts() still answers while the switch is on, which lets the test see that the note survived
    // both failed changes.
    EXPECT_EQ(store.texts(), (std::map<std::string, std::string>{{"1", "kept"}}));
}

}  // namespace
}  // namespace velmo
