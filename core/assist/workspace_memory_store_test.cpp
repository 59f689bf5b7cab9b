/*
 * Holds the in-memory and the database-backed memory store to one contract by running the same
 * typed test on both. Each type gets its own makeMemory specialization, and the fixture calls it
 * to build a fresh store for each test. A separate test covers the failure switch and the starting
 * texts, which it reaches through the in-memory class itself.
 */
#include "core/assist/workspace_memory_store.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/assist/assist_error.hpp"
#include "core/assist/in_memory_workspace_memory.hpp"
#include "core/assist/note_rows_fixture.hpp"
#include "core/assist/store_workspace_memory.hpp"
#include "platform/async/manual_main_executor.hpp"

namespace velmo {
namespace {

// Makes the store under test over the fixture's database (the in-memory one ignores it).
template <class S>
std::unique_ptr<S> makeMemory(const Store& store, Clock clock);
// Starts with no texts, so both stores begin the contract empty.
template <>
std::unique_ptr<InMemoryWorkspaceMemory> makeMemory(const Store&, Clock clock) {
    return std::make_unique<InMemoryWorkspaceMemory>(std::map<std::string, std::string>{}, std::move(clock));
}
template <>
std::unique_ptr<StoreWorkspaceMemory> makeMemory(const Store& store, Clock clock) {
    return std::make_unique<StoreWorkspaceMemory>(store, std::move(clock));
}

// The base class is constructed before the memory member, so the database and the clock exist when
// makeMemory uses them.
template <class S>
struct WorkspaceMemoryContract : NoteRowsTest {
    std::unique_ptr<S> memory = makeMemory<S>(store, steppingClock());

    std::optional<AssistNote> read(const std::string& accountID) { return run(memory->memory(accountID)); }
};

using WorkspaceMemoryStores = ::testing::Types<InMemoryWorkspaceMemory, StoreWorkspaceMemory>;
TYPED_TEST_SUITE(WorkspaceMemoryContract, WorkspaceMemoryStores);

TYPED_TEST(WorkspaceMemoryContract, KeepsOneTextPerAccountUntilItIsDeleted) {
    EXPECT_EQ(this->read("a1"), std::nullopt);
    this->run(this->memory->saveMemory("Sign as Ann.", "a1"));
    this->run(this->memory->saveMemory("Formal.", "a2"));
    // The second save for "a1" must replace the first, and the line breaks at both ends must
    // survive. The clock was read once for each save, so this one carries stamp(2), counted from
    // 0.
    this->run(this->memory->saveMemory("\nSign as Ann B.\n\n", "a1"));
    // Exactly as saved, stamped by the clock's third reading.
    EXPECT_EQ(this->read("a1"), (AssistNote{.text = "\nSign as Ann B.\n\n", .updatedAt = Timestamp{this->stamp(2)}}));
    // A blank text is no memory.
    this->run(this->memory->saveMemory("  \n", "a2"));
    // The blank save also removes the "Formal." stored before it.
    EXPECT_EQ(this->read("a2"), std::nullopt);
    this->run(this->memory->deleteMemory("a1"));
    EXPECT_EQ(this->read("a1"), std::nullopt);
    // Deleting what is not there is no failure.
    EXPECT_NO_THROW(this->run(this->memory->deleteMemory("a1")));
}

TEST(InMemoryWorkspaceMemory, AFailingStoreThrowsAndChangesNothing) {
    ManualMainExecutor main;
    // The blank text given for "2" is dropped at construction, so only "1" is listed.
    InMemoryWorkspaceMemory store({{"1", "kept"}, {"2", " "}});
    EXPECT_EQ(store.texts(), (std::map<std::string, std::string>{{"1", "kept"}}));
    store.setFails(true);
    EXPECT_THROW(main.run(store.saveMemory("new", "1")), AssistError);
    EXPECT_THROW(main.run(store.deleteMemory("1")), AssistError);
    // Reading throws as well; a failing store must not look like an account without a memory.
    EXPECT_THROW((void)main.run(store.memory("1")), AssistError);
    EXPECT_EQ(store.texts(), (std::map<std::string, std::string>{{"1", "kept"}}));
}

}  // namespace
}  // namespace velmo
