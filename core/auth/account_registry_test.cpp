/*
 * Checks the account registries in two ways. The contract suite runs the same tests on the memory,
 * file and store registries, each supplied by a small holder, and states what a caller may expect
 * of any of them. The tests after it cover what is particular to one kind: how the store maps an
 * account's state to its sync state and what a removal leaves behind, and how the file registry
 * creates, replaces and rereads its file. The operations are coroutines, and run() takes each to
 * its end before the test goes on.
 */
#include "core/auth/account_registry.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/auth/auth_error.hpp"
#include "core/auth/detail/auth_test_support.hpp"
#include "core/auth/file_account_registry.hpp"
#include "core/auth/in_memory_account_registry.hpp"
#include "core/auth/store_account_registry.hpp"
#include "core/store/account.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/timestamp.hpp"
#include "core/sync/remote_thread.hpp"
#include "core/sync/stored_body.hpp"
#include "core/sync/sync_writer.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using detail::run;
using detail::thrownAuthError;

using AccountRegistryState = SignedInAccount::AuthState;

const SignedInAccount kAccountRegistryAnn{.id = "A1", .email = "ann@example.com", .authState = AccountRegistryState::active};
const SignedInAccount kAccountRegistryBob{.id = "B2", .email = "bob@example.com", .authState = AccountRegistryState::active};
// The only one of the three that needs a sign-in, so a registry that loses the state fails the
// comparison of lists.
const SignedInAccount kCyd{.id = "C3", .email = "cyd@example.com", .authState = AccountRegistryState::needsReauth};

struct InMemoryHolder {
    InMemoryAccountRegistry registry;
};
// The folder comes first because the registry's path is made from it; it is also removed last.
struct FileHolder {
    TemporaryDirectory folder;
    FileAccountRegistry registry{folder.file("accounts.json")};
};
struct StoreHolder {
    StoreAccountRegistry registry{Store::inMemory()};
};

// H needs a member `registry` derived from AccountRegistry. The tests use it through the base
// class only, which keeps them to the shared interface. GoogleTest builds a new fixture for every
// test, so each starts with a new holder.
template <class H>
class AccountRegistryContract : public ::testing::Test {
protected:
    void saveAll(std::initializer_list<SignedInAccount> accounts) {
        for (const auto& account : accounts) run(registry.save(account));
    }
    std::vector<SignedInAccount> list() { return run(registry.accounts()); }

    H holder;
    AccountRegistry& registry = holder.registry;
};

using Registries = ::testing::Types<InMemoryHolder, FileHolder, StoreHolder>;
TYPED_TEST_SUITE(AccountRegistryContract, Registries);

TYPED_TEST(AccountRegistryContract, StartsEmptyAndKeepsTheOrderOfSaving) {
    // The fixture is a template, so its members are found only through `this->`.
    EXPECT_TRUE(this->list().empty());
    this->saveAll({kAccountRegistryAnn, kAccountRegistryBob, kCyd});
    EXPECT_EQ(this->list(), (std::vector{kAccountRegistryAnn, kAccountRegistryBob, kCyd}));
}

TYPED_TEST(AccountRegistryContract, SavingAKnownIdReplacesTheAccountInPlace) {
    this->saveAll({kAccountRegistryAnn, kAccountRegistryBob, kCyd});
    // The account in the middle is the one replaced: a registry that removed it and added it again
    // would list it after Cyd.
    const SignedInAccount renamed{.id = "B2", .email = "Bob@New.example.com", .authState = AccountRegistryState::needsReauth};
    run(this->registry.save(renamed));
    EXPECT_EQ(this->list(), (std::vector{kAccountRegistryAnn, renamed, kCyd}));
}

TYPED_TEST(AccountRegistryContract, LooksUpIdsExactlyAndAddressesWithoutLetterCase) {
    this->saveAll({kAccountRegistryAnn, kAccountRegistryBob});
    EXPECT_EQ(run(this->registry.account("B2")), kAccountRegistryBob);
    // Ids are compared byte for byte, unlike the address two lines on.
    EXPECT_EQ(run(this->registry.account("b2")), std::nullopt);
    EXPECT_EQ(run(this->registry.accountMatchingEmail("BOB@Example.COM")), kAccountRegistryBob);
    EXPECT_EQ(run(this->registry.accountMatchingEmail("bob@example.org")), std::nullopt);
}

TYPED_TEST(AccountRegistryContract, SetsTheAuthStateOfAKnownAccountOnly) {
    this->saveAll({kAccountRegistryAnn, kAccountRegistryBob});
    run(this->registry.setAuthState(AccountRegistryState::needsReauth, "A1"));
    EXPECT_EQ(run(this->registry.account("A1"))->authState, AccountRegistryState::needsReauth);
    // Back to active, so the comparison at the end can use the accounts as first saved and show
    // that the failed call changed nothing.
    run(this->registry.setAuthState(AccountRegistryState::active, "A1"));
    EXPECT_EQ(run(this->registry.account("A1"))->authState, AccountRegistryState::active);

    EXPECT_EQ(thrownAuthError([&] { run(this->registry.setAuthState(AccountRegistryState::needsReauth, "Z9")); }),
              AuthError::unknownAccount());
    EXPECT_EQ(this->list(), (std::vector{kAccountRegistryAnn, kAccountRegistryBob}));
}

TYPED_TEST(AccountRegistryContract, RemovesOneAccountAndAcceptsAnUnknownId) {
    this->saveAll({kAccountRegistryAnn, kAccountRegistryBob, kCyd});
    run(this->registry.remove("B2"));
    EXPECT_EQ(this->list(), (std::vector{kAccountRegistryAnn, kCyd}));
    run(this->registry.remove("Z9"));
    EXPECT_EQ(this->list(), (std::vector{kAccountRegistryAnn, kCyd}));
}

// The store registry: the account row's sync_state is the account's state.

class StoreAccountRegistryTest : public ::testing::Test {
protected:
    template <class F>
    void write(F work) {
        run(store.write(std::move(work)));
    }
    std::string syncState(const std::string& id) {
        auto work = [id](Connection& db) {
            return db.fetchText("SELECT sync_state FROM account WHERE id = :id", {{":id", id}});
        };
        // A missing row turns into a text that is no sync state, so a failed comparison tells it
        // apart from a wrong state.
        return run(store.read(std::move(work))).value_or("(no row)");
    }
    std::int64_t count(const std::string& sql) {
        // A count is never negative, so -1 marks a query that gave no value.
        auto work = [sql](Connection& db) { return db.fetchInt64(sql).value_or(-1); };
        return run(store.read(std::move(work)));
    }

    // The registry works on the same database, so the tests can plant rows it did not write and
    // read the columns it does not show.
    Store store = Store::inMemory();
    StoreAccountRegistry registry{store};
};

TEST_F(StoreAccountRegistryTest, SavingMapsTheAuthStateOntoTheSyncState) {
    // The rule behind the table: needsReauth replaces whatever is stored, while active replaces
    // only needsReauth, with idle, and otherwise leaves the sync state alone. Saving an account
    // therefore does not disturb a pass that is running or hide one that failed.
    const struct {
        const char* name;
        std::optional<SyncState> stored;  // absent: no row yet
        AccountRegistryState saved;
        const char* expected;
    } cases[] = {
        {"a new active account is idle", std::nullopt, AccountRegistryState::active, "idle"},
        {"a new account that needs a sign-in", std::nullopt, AccountRegistryState::needsReauth, "needsReauth"},
        {"active over needsReauth", SyncState::needsReauth, AccountRegistryState::active, "idle"},
        {"active keeps a running delta pass", SyncState::delta, AccountRegistryState::active, "delta"},
        {"active keeps a failed pass", SyncState::error, AccountRegistryState::active, "error"},
        {"needsReauth over a running pass", SyncState::initial, AccountRegistryState::needsReauth, "needsReauth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the row of the case before; in the first round there is none, which remove()
        // accepts.
        run(registry.remove("A1"));
        if (c.stored) {
            auto work = [stored = *c.stored](Connection& db) {
                MailRecords::insert(db, Account{.id = "A1", .email = "ann@example.com", .syncState = stored});
            };
            write(std::move(work));
        }
        run(registry.save(SignedInAccount{.id = "A1", .email = "ann@example.com", .authState = c.saved}));
        EXPECT_EQ(syncState("A1"), c.expected);
    }
}

TEST_F(StoreAccountRegistryTest, SettingTheStateFollowsTheSameMapping) {
    write([](Connection& db) {
        MailRecords::insert(db, Account{.id = "A1", .email = "ann@example.com", .syncState = SyncState::delta});
    });
    // The row goes from delta to delta, then to needsReauth, then to idle: needsReauth overwrites
    // the running pass, so the return to active cannot bring delta back.
    run(registry.setAuthState(AccountRegistryState::active, "A1"));
    EXPECT_EQ(syncState("A1"), "delta");
    run(registry.setAuthState(AccountRegistryState::needsReauth, "A1"));
    EXPECT_EQ(syncState("A1"), "needsReauth");
    run(registry.setAuthState(AccountRegistryState::active, "A1"));
    EXPECT_EQ(syncState("A1"), "idle");
}

// The mapping read backwards: the rows are planted directly, since saving through the registry
// would not produce error or initial.
TEST_F(StoreAccountRegistryTest, ListsEveryStateButNeedsReauthAsActive) {
    write([](Connection& db) {
        MailRecords::insert(db, Account{.id = "A1", .email = "ann@example.com", .syncState = SyncState::error});
        MailRecords::insert(db, Account{.id = "B2", .email = "bob@example.com", .syncState = SyncState::needsReauth});
        MailRecords::insert(db, Account{.id = "C3", .email = "cyd@example.com", .syncState = SyncState::initial});
    });
    EXPECT_EQ(run(registry.accounts()),
              (std::vector<SignedInAccount>{{"A1", "ann@example.com", AccountRegistryState::active},
                                            {"B2", "bob@example.com", AccountRegistryState::needsReauth},
                                            {"C3", "cyd@example.com", AccountRegistryState::active}}));
}

TEST_F(StoreAccountRegistryTest, ANewRowHasNoSyncPosition) {
    run(registry.save(kAccountRegistryAnn));
    auto work = [](Connection& db) { return MailRecords::fetchByKey<Account>(db, {"A1"}); };
    // Compares the whole row, so any further column a save filled in would show up here.
    EXPECT_EQ(run(store.read(std::move(work))),
              (Account{.id = "A1", .email = "ann@example.com", .syncState = SyncState::idle}));
}

TEST_F(StoreAccountRegistryTest, AnAddressAnotherRowHoldsChangesNothing) {
    run(registry.save(kAccountRegistryAnn));
    run(registry.save(kAccountRegistryBob));
    // Bob's save would change an existing row and Cyd's would add one; both want Ann's address,
    // and neither may leave a trace in the list.
    EXPECT_ANY_THROW(run(registry.save(SignedInAccount{.id = "B2", .email = "ann@example.com"})));
    EXPECT_ANY_THROW(run(registry.save(SignedInAccount{.id = "C3", .email = "ann@example.com"})));
    EXPECT_EQ(run(registry.accounts()), (std::vector{kAccountRegistryAnn, kAccountRegistryBob}));
}

TEST_F(StoreAccountRegistryTest, RemovalClearsEveryTableWithAnAccountColumnAndNoOtherAccount) {
    // A table that a later migration might add, known to no list of tables.
    write([](Connection& db) {
        // The table's name is `later "feature"`, with a space and double quotes in it, so a
        // removal that puts names into SQL without quoting them and doubling the quotes fails
        // here.
        db.execute("CREATE TABLE \"later \"\"feature\"\"\" (account_id TEXT NOT NULL, note TEXT)");
    });
    for (const auto& account : {kAccountRegistryAnn, kAccountRegistryBob}) run(registry.save(account));
    write([](Connection& db) {
        // Both accounts get the same label, thread and message ids, so a removal that went by
        // those ids without the account would take B2's rows as well.
        for (const std::string id : {"A1", "B2"}) {
            db.execute("INSERT INTO label (account_id, id, name, type) VALUES (:id, 'L1', 'Work', 'user')",
                       {{":id", id}});
            db.execute(
                "INSERT INTO thread (account_id, id, last_date, message_count, is_unread, in_inbox, stack, "
                "has_attachment) VALUES (:id, 'T1', 1, 1, 0, 1, 'primary', 0)",
                {{":id", id}});
            db.execute("INSERT INTO message (account_id, id, thread_id, date, body_state) "
                       "VALUES (:id, 'M1', 'T1', 1, 'none')",
                       {{":id", id}});
            // This id is made from the account's, giving "A1-p" and "B2-p", so the two rows do not
            // share one.
            db.execute("INSERT INTO pending_action (id, account_id, kind, created_at, state) VALUES (:id || '-p', :id, "
                       "'archive', 1, 'queued')",
                       {{":id", id}});
            db.execute("INSERT INTO search_index (subject, sender, body, account_id, thread_id, message_id) VALUES "
                       "('s', 'f', 'b', :id, 'T1', 'M1')",
                       {{":id", id}});
            db.execute("INSERT INTO \"later \"\"feature\"\"\" (account_id, note) VALUES (:id, 'n')", {{":id", id}});
        }
    });

    run(registry.remove("A1"));

    for (const std::string table : {"label", "thread", "message", "pending_action", "search_index",
                                    "\"later \"\"feature\"\"\"", "account"}) {
        SCOPED_TRACE(table);
        // The account's own row carries the id in `id`; the other tables refer to it through
        // `account_id`.
        const std::string column = table == "account" ? "id" : "account_id";
        EXPECT_EQ(count("SELECT count(*) FROM " + table + " WHERE " + column + " = 'A1'"), 0);
        // One row left for B2 in each table shows that the zeros above come from a removal limited
        // to A1, not from emptied tables.
        EXPECT_EQ(count("SELECT count(*) FROM " + table + " WHERE " + column + " = 'B2'"), 1);
    }
    run(registry.remove("Z9"));
    EXPECT_EQ(run(registry.accounts()), (std::vector{kAccountRegistryBob}));
}

// The file registry.

std::string fileText(const std::filesystem::path& path) {
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

mode_t permissions(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    // Drops the file type and keeps all the permission bits, the set-id and sticky ones included,
    // so a comparison with 0600 is exact.
    return info.st_mode & 07777;
}

// Tells a replaced file from one rewritten in place: a new file made while the old one still
// exists has another inode.
ino_t inode(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_ino;
}

// Sets the process's umask for one test and puts the old one back.
class ScopedUmask {
public:
    // umask() sets the new mask and returns the old one in a single call. The mask belongs to the
    // whole process, so every thread is affected while this object lives.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

// Points XDG_DATA_HOME at a folder for one test.
class ScopedDataHome {
public:
    explicit ScopedDataHome(const std::filesystem::path& folder) {
        // The value is copied at once, because the pointer from getenv() may not outlast the
        // setenv() that follows.
        if (const char* value = std::getenv("XDG_DATA_HOME")) previous_ = value;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~ScopedDataHome() {
        if (previous_) ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }

private:
    // Empty when the variable was not set before; it is then unset again rather than left as an
    // empty text.
    std::optional<std::string> previous_;
};

// A removal on a file database, the account's mail written as a sync writes it: afterwards no
// table (shadow tables of the full-text indexes and SQLite's own included) and no file of the
// folder holds a word of it, and the files are the user's alone.

// Words of one account's mail, each the only indexed word with its first letters, so that the
// full-text index stores it whole.
struct RemovalMailWords {
    std::string account;
    std::string email;
    std::string subject;     // a word of every subject
    std::string body;        // a word of every body
    std::string correspondent;  // the local part of every correspondent's address
};
// The two accounts have no word in common, so whatever a search finds belongs to one of them
// alone.
const RemovalMailWords kRemovedMail{"acct-removed", "zelda@example.com", "quartzite", "xylograph", "jacaranda"};
const RemovalMailWords kKeptMail{"acct-kept", "bob@example.com", "lighthouse", "marmalade", "hollyhock"};

RemoteMessage removalMessage(const RemovalMailWords& words, int thread, int message) {
    const std::string id = words.account + "-m" + std::to_string(thread) + "-" + std::to_string(message);
    const std::string correspondent = words.correspondent + std::to_string(thread) + "@corr.example";
    return RemoteMessage{.id = id,
                         .threadID = words.account + "-t" + std::to_string(thread),
                         .labelIDs = {"INBOX", "UNREAD"},
                         .snippet = words.body + " snippet",
                         .date = Timestamp{1700000000000 + thread * 1000 + message},
                         .from = MailAddress{.name = "Ann " + words.correspondent, .email = correspondent},
                         .to = {MailAddress{.name = std::nullopt, .email = words.email}},
                         .cc = {MailAddress{.name = std::nullopt, .email = "cc-" + correspondent}},
                         .subject = words.subject + " plans " + std::to_string(thread)};
}

// Every table's every value, read through SQL: the words of `words` it holds, by table.
std::set<std::string> tablesHolding(Connection& db, const RemovalMailWords& words) {
    std::set<std::string> holding;
    // sqlite_master lists virtual tables and their shadow tables as well, so the full-text index
    // is read both through its table and in its raw parts.
    const auto tables = db.fetchAll("SELECT name FROM sqlite_master WHERE type = 'table'", {},
                                    [](const Row& row) { return row.text(0); });
    for (const std::string& table : tables) {
        db.forEachRow("SELECT * FROM \"" + table + "\"", {}, [&](const Row& row) {
            for (int column = 0; column < row.columnCount(); ++column) {
                const std::string value = row.text(column);
                for (const std::string& word : {words.account, words.email, words.subject, words.body, words.correspondent}) {
                    // Entries read like "message_body: marmalade", and a set keeps one for however
                    // many rows hold the word. The removal test compares with this exact form.
                    if (value.find(word) != std::string::npos) holding.insert(table + ": " + word);
                }
            }
        });
    }
    return holding;
}

// Every file under the folder that holds one of the words, byte for byte, and any file or folder
// others may read.
struct RemovalFolderScan {
    std::vector<std::string> holding;
    std::vector<std::string> notPrivate;
};
// Walks everything below the folder, not the folder's own mode.
RemovalFolderScan scanFolder(const std::filesystem::path& folder, const RemovalMailWords& words) {
    RemovalFolderScan scan;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Takes the mode of the entry itself, without following a symbolic link.
        const auto mode = entry.symlink_status().permissions();
        const bool isFolder = entry.is_directory();
        // The mode must match exactly, 0700 for a folder and 0600 for a file; a stricter one is
        // reported just as a looser one is.
        const auto wanted = isFolder ? std::filesystem::perms::owner_all
                                     : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
        const std::string name = entry.path().filename().string();
        if (mode != wanted) scan.notPrivate.push_back(name);
        if (isFolder) continue;
        const std::string bytes = fileText(entry.path());
        for (const std::string& word : {words.account, words.email, words.subject, words.body, words.correspondent}) {
            if (bytes.find(word) != std::string::npos) scan.holding.push_back(name + ": " + word);
        }
    }
    return scan;
}

TEST(StoreAccountRemoval, LeavesNoWordOfTheMailInAnyTableOrFileOfTheFolder) {
    // Under this mask a file created with 0666 ends up as 0644, readable by others, so private
    // files cannot be owed to the environment.
    const ScopedUmask umask(022);
    TemporaryDirectory folder;
    // Optional, so that the test can destroy the store while the folder is still there to be
    // scanned.
    std::optional<Store> store(std::in_place, folder.file("mail.sqlite").string());
    StoreAccountRegistry registry(*store);
    for (const RemovalMailWords* words : {&kRemovedMail, &kKeptMail}) {
        run(registry.save(SignedInAccount{.id = words->account, .email = words->email}));
        // A batch a thread, each with its own full-text segment, then every body loaded and
        // loaded again: the index merges and frees pages, and the log keeps every page it wrote.
        for (int thread = 0; thread < 24; ++thread) {
            run(store->write([words, thread](Connection& db) {
                SyncWriter writer = SyncWriter::make(db, words->account, words->email, MailboxTraits::gmail());
                // Each of the 24 threads is written on its own with two messages, which makes 48
                // messages for each account.
                writer.writeThread(RemoteThread{.id = words->account + "-t" + std::to_string(thread),
                                                .historyID = "7",
                                                .messages = {removalMessage(*words, thread, 0), removalMessage(*words, thread, 1)},
                                                .isComplete = true});
                writer.restackIfLearned();
            }));
        }
        for (int round = 0; round < 2; ++round) {
            for (int thread = 0; thread < 24; ++thread) {
                run(store->write([words, thread, round](Connection& db) {
                    SyncWriter writer = SyncWriter::make(db, words->account, words->email, MailboxTraits::gmail());
                    for (int message = 0; message < 2; ++message) {
                        // The id has to be that of a message stored above; removalMessage() gives
                        // the same one again for the same thread and number.
                        StoredBody body{.messageID = removalMessage(*words, thread, message).id};
                        // The filler makes every body several hundred characters long and contains
                        // none of the words searched for. The second round stores other text over
                        // the first.
                        body.body.text = "Round " + std::to_string(round) + ": the " + words->body +
                                         " notes, as promised, " + std::string(600, 'w');
                        (void)writer.storeBody(body);
                    }
                }));
            }
        }
    }
    // Without this check, a search that finds nothing after the removal could just as well be
    // looking in the wrong place.
    ASSERT_FALSE(run(store->read([](Connection& db) { return tablesHolding(db, kRemovedMail); })).empty())
        << "the check reads the words where the sync wrote them";

    run(registry.remove(kRemovedMail.account));

    // One read serves both searches, so they see the same state of the database.
    const auto [removedTables, keptTables] = run(store->read([](Connection& db) {
        return std::pair(tablesHolding(db, kRemovedMail), tablesHolding(db, kKeptMail));
    }));
    EXPECT_EQ(removedTables, std::set<std::string>{}) << "rows of the removed account's mail";
    for (const std::string& kept : {"message_body: marmalade", "search_recipients: hollyhock", "thread: lighthouse"}) {
        EXPECT_TRUE(keptTables.contains(kept)) << "the other account keeps " << kept;
    }
    // While the database is still open, and once it is closed as at quit.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "closed");
        if (!open) store.reset();
        const RemovalFolderScan scan = scanFolder(folder.path(), kRemovedMail);
        EXPECT_EQ(scan.holding, std::vector<std::string>{}) << "files with the removed account's words";
        EXPECT_EQ(scan.notPrivate, std::vector<std::string>{}) << "files others may read";
    }
    // The counterpart for the files: the kept words are found in them, so the empty result above
    // is not due to files the scan could not read.
    EXPECT_FALSE(scanFolder(folder.path(), kKeptMail).holding.empty()) << "the file scan reads the kept mail";
}

TEST(FileAccountRegistry, AtTheDefaultLocationNothingIsWrittenUntilTheFirstSave) {
    TemporaryDirectory folder;
    const ScopedDataHome dataHome(folder.path() / "data");
    // Asking for the path creates the data folder, but not "velmo" inside it; that one appears
    // with the first save. The variable must be set before this call.
    const auto file = FileAccountRegistry::defaultFileURL();
    EXPECT_EQ(file, folder.path() / "data" / "velmo" / "accounts.json");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "data"));

    FileAccountRegistry registry(file);
    // A file that does not exist reads as an empty list, and reading creates nothing.
    EXPECT_TRUE(run(registry.accounts()).empty());
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));

    run(registry.save(kAccountRegistryAnn));
    EXPECT_EQ(permissions(file), 0600);
    // Fixes the format to the byte: keys in alphabetical order, two spaces for each level and no
    // line break at the end.
    EXPECT_EQ(fileText(file),
              "[\n  {\n    \"authState\": \"active\",\n    \"email\": \"ann@example.com\",\n"
              "    \"id\": \"A1\"\n  }\n]");
}

TEST(FileAccountRegistry, TheFileIsTheOwnersAloneWhateverTheUmaskOrTheOldFile) {
    TemporaryDirectory folder;
    const auto file = folder.file("accounts.json");
    std::ofstream(file) << "[]";
    std::filesystem::permissions(file, std::filesystem::perms(0644));

    // Mask 0 takes nothing away and 022 leaves the owner's bits alone, but 0277 turns 0600 into
    // 0400. The mode therefore has to be set explicitly, not just asked for when the file is
    // created. The first round also meets the old file with 0644.
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        SCOPED_TRACE(mask);
        const ScopedUmask umask(mask);
        FileAccountRegistry registry(file);
        run(registry.save(kAccountRegistryAnn));
        EXPECT_EQ(permissions(file), 0600);
    }
    // Counts the folder's entries: accounts.json has to be the only one after three saves.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
        << "no temporary file is left behind";
}

TEST(FileAccountRegistry, RemovingAnUnknownIdRewritesTheSameList) {
    TemporaryDirectory folder;
    const auto file = folder.file("accounts.json");
    FileAccountRegistry registry(file);
    run(registry.save(kAccountRegistryAnn));
    const std::string before = fileText(file);
    // Taken before the removal, as the path leads to another file afterwards.
    const auto node = inode(file);

    run(registry.remove("Z9"));
    EXPECT_NE(inode(file), node) << "a new file replaced the old one";
    EXPECT_EQ(fileText(file), before);
}

TEST(FileAccountRegistry, ReadsTheFileOnceAndTriesAgainAfterAFailedRead) {
    TemporaryDirectory folder;
    const auto file = folder.file("accounts.json");
    const struct {
        const char* name;
        const char* text;
    } unreadable[] = {
        {"not JSON", "accounts"},
        {"an object", R"({"id": "A1"})"},
        {"an unknown state", R"([{"id": "A1", "email": "ann@example.com", "authState": "paused"}])"},
        {"a missing key", R"([{"id": "A1", "authState": "active"}])"},
        {"a number for a text", R"([{"id": 1, "email": "ann@example.com", "authState": "active"}])"},
    };
    FileAccountRegistry registry(file);
    // The same registry goes through all the cases, so each one also shows that the failure before
    // it was not kept as a result.
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.name);
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the registry reads it.
        std::ofstream(file) << c.text;
        EXPECT_ANY_THROW(run(registry.accounts()));
        // Saving needs the present list first, so it fails as well instead of replacing a file it
        // could not understand.
        EXPECT_ANY_THROW(run(registry.save(kAccountRegistryBob)));
    }

    // The same registry now reads a valid file, and a key it does not know is ignored.
    std::ofstream(file) << R"([{"id": "A1", "email": "ann@example.com", "authState": "needsReauth", "extra": 1}])";
    const std::vector<SignedInAccount> expected{{"A1", "ann@example.com", AccountRegistryState::needsReauth}};
    EXPECT_EQ(run(registry.accounts()), expected);
    // Empties the file behind the registry's back; a second read would give an empty list.
    std::ofstream(file) << "[]";
    EXPECT_EQ(run(registry.accounts()), expected) << "once read, the file is not read again";
}

TEST(FileAccountRegistry, AFailedWriteKeepsThePreviousList) {
    TemporaryDirectory folder;
    const auto file = folder.file("accounts.json");
    FileAccountRegistry registry(file);
    run(registry.save(kAccountRegistryAnn));

    // A folder where the file should be: the new list cannot be renamed over it.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_THROW(run(registry.save(kAccountRegistryBob)), std::filesystem::filesystem_error);
    // The list in memory changes only when the write has succeeded: Bob's save failed, so Ann is
    // still alone in it.
    EXPECT_EQ(run(registry.accounts()), std::vector{kAccountRegistryAnn});
    // The one entry is the folder created above in the file's place.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
        << "the temporary file was removed";
}

TEST(SignedInAccount, CodesItsStateByItsRawText) {
    const SignedInAccount account{.id = "A1", .email = "ann@example.com", .authState = AccountRegistryState::needsReauth};
    const nlohmann::json json = account;
    // Compares parsed values, so the order of the keys plays no part; the next line goes back from
    // JSON to the account.
    EXPECT_EQ(json, nlohmann::json::parse(R"({"id": "A1", "email": "ann@example.com", "authState": "needsReauth"})"));
    EXPECT_EQ(json.get<SignedInAccount>(), account);
}

}  // namespace
}  // namespace velmo
