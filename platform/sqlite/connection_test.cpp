/*
 * Checks the SQLite connection wrapper by running real SQL and comparing what comes back through
 * the wrapper's own calls. Each test opens its own connection, so no rows, cached statements or
 * table notes pass from one test to another. Most use a private in-memory database; the tests that
 * need a second connection or a missing file work in a temporary directory instead. Within a test
 * the order of statements matters, because later expectations count on the rows, cached statements
 * and change sets left by earlier ones.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/sqlite_error.hpp"

namespace velmo {
namespace {

using namespace std::string_literals;

// The column has no declared type, so SQLite applies no conversion and each value must come back
// as the kind that was bound.
TEST(Connection, RoundTripsEveryKindOfValue) {
    Connection db(":memory:", Connection::Mode::readWrite);
    db.execute("CREATE TABLE t (v)");
    // The strings carry the s suffix so that their length includes embedded zeros: the first is
    // four bytes, not one. The integer is -(2^53 + 1), which a double cannot hold, so a detour
    // through floating point would change it.
    const struct {
        const char* name;
        SqlValue value;
    } cases[] = {
        {"text holding U+0000", "a\0b\0"s},
        {"empty text", ""s},
        {"utf-8 text", "Grüße 👋"s},
        {"blob with zero bytes", Blob{{0, 1, 0, 255}}},
        {"empty blob stays a blob", Blob{}},
        {"null", nullptr},
        {"integer", std::int64_t{-9007199254740993}},
        {"real", 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.execute("DELETE FROM t");
        db.execute("INSERT INTO t (v) VALUES (:v)", {{":v", c.value}});
        auto read = db.fetchOne("SELECT v FROM t", {}, [](const Row& row) { return row.value(0); });
        // The optional says whether a row was found, not whether its value is NULL, so the null
        // case must pass here too.
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, c.value);
    }
}

TEST(Connection, ReusesCachedStatementsWithFreshBindings) {
    Connection db(":memory:", Connection::Mode::readWrite);
    Statement& first = db.cachedStatement("SELECT :x");
    EXPECT_EQ(&first, &db.cachedStatement("SELECT :x"));
    // Same text as above, so this binds and steps the very statement that `first` refers to.
    EXPECT_EQ(db.fetchInt64("SELECT :x", {{":x", 7}}), 7);
    // A binding from an earlier use never leaks into the next one.
    EXPECT_EQ(db.fetchInt64("SELECT :x"), std::nullopt);
}

TEST(Connection, CachedCopiesOfOneTextStepApart) {
    Connection db(":memory:", Connection::Mode::readWrite);
    db.execute("CREATE TABLE n (v INTEGER); INSERT INTO n VALUES (1), (2), (3)");
    const std::string_view sql = "SELECT v FROM n WHERE v >= :from ORDER BY v";
    Statement& first = db.cachedStatement(sql, 0);
    Statement& second = db.cachedStatement(sql, 1);
    EXPECT_EQ(&first, &db.cachedStatement(sql));
    EXPECT_NE(&first, &second);
    EXPECT_EQ(&second, &db.cachedStatement(sql, 1));

    // From 1 the first copy yields 1, 2, 3; from 3 the second yields only 3. Stepping them
    // alternately shows that neither moves the other's cursor: the first still gives 2 after the
    // second has given 3.
    first.bind({{":from", 1}});
    second.bind({{":from", 3}});
    ASSERT_TRUE(first.step());
    ASSERT_TRUE(second.step());
    EXPECT_EQ(second.row().int64(0), 3);
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.row().int64(0), 2);
    EXPECT_FALSE(second.step());
    // Row 3 is still unread here, so the reset is what ends this statement's read.
    first.reset();
}

TEST(Connection, ErrorsCarrySqlitesCodeAndMessage) {
    Connection db(":memory:", Connection::Mode::readWrite);
    db.execute("CREATE TABLE t (id TEXT PRIMARY KEY)");
    db.execute("INSERT INTO t (id) VALUES ('a')");
    try {
        db.execute("INSERT INTO t (id) VALUES (:id)", {{":id", "a"}});
        FAIL() << "duplicate key accepted";
    } catch (const SqliteError& error) {
        EXPECT_EQ(error.code(), SQLITE_CONSTRAINT);
        // The extended code keeps the primary code in its low byte: 1555 & 0xFF is 19,
        // SQLITE_CONSTRAINT.
        EXPECT_EQ(error.extendedCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
        // SQLite words a primary key clash as a UNIQUE failure too.
        EXPECT_NE(error.message().find("UNIQUE constraint failed: t.id"), std::string::npos);
    }
    EXPECT_THROW(db.execute("SELEC 1"), SqliteError);
    // An argument that matches no parameter is an error, not ignored.
    EXPECT_THROW(db.execute("SELECT :x", {{":y", 1}}), SqliteError);
    // The failed statement left nothing half-done behind.
    EXPECT_EQ(db.fetchInt64("SELECT count(*) FROM t"), 1);
}

TEST(Connection, EnforcesForeignKeysAndRunsMultiStatementTexts) {
    Connection db(":memory:", Connection::Mode::readWrite);
    // After the last semicolon only whitespace remains, which SQLite prepares to no statement at
    // all; running the text must accept that as its end.
    db.execute(R"sql(
        CREATE TABLE parent (id TEXT PRIMARY KEY);
        -- a comment between statements
        CREATE TABLE child (parent_id TEXT NOT NULL REFERENCES parent(id) ON DELETE CASCADE);
        INSERT INTO parent (id) VALUES ('p');
        INSERT INTO child (parent_id) VALUES ('p');
    )sql");
    EXPECT_THROW(db.execute("INSERT INTO child (parent_id) VALUES ('missing')"), SqliteError);
    db.execute("DELETE FROM parent");
    // The one child row went with its parent through the cascade, and the rejected insert had
    // added none.
    EXPECT_EQ(db.fetchInt64("SELECT count(*) FROM child"), 0);
}

// SQLite's lower() folds A to Z only; lowercased() is registered on every connection, writing or
// reading, and as deterministic, which an index on an expression requires.
TEST(Connection, LowercasedFoldsInFullUnicodeOnEveryConnection) {
    // Declared before the connections, so it is destroyed after they have closed their file. A
    // file is needed because two ":memory:" connections would not share a database.
    TemporaryDirectory directory;
    const std::string path = directory.file("fold.sqlite").string();
    Connection writer(path, Connection::Mode::readWrite);
    writer.execute("CREATE TABLE t (v); CREATE INDEX t_folded ON t (lowercased(v))");
    writer.execute("INSERT INTO t (v) VALUES ('J\xC3\x96RG@Example.DE')");
    Connection reader(path, Connection::Mode::readOnly);
    for (Connection* db : {&writer, &reader}) {
        SCOPED_TRACE(db->isReadOnly() ? "reader" : "writer");
        // The stored text has a capital Ö (C3 96) and the search a small ö (C3 B6), so they match
        // only if both sides are folded beyond ASCII. The original spelling is returned.
        EXPECT_EQ(db->fetchText("SELECT v FROM t WHERE lowercased(v) = lowercased('j\xC3\xB6rg@example.de')"),
                  "J\xC3\x96RG@Example.DE");
        EXPECT_EQ(db->fetchText("SELECT lower('\xC3\x96')"), "\xC3\x96") << "the built-in stays ASCII";
        EXPECT_EQ(db->fetchText("SELECT lowercased('\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91 \xC3\x85SA')"),
                  "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1 \xC3\xA5sa");
        EXPECT_EQ(db->fetchText("SELECT lowercased(NULL)"), std::nullopt);
        // A number is folded as its text, whereas NULL stays NULL.
        EXPECT_EQ(db->fetchText("SELECT lowercased(42)"), "42");
    }
}

TEST(Connection, ReportsTablesChangedByTriggersCascadesAndUnqualifiedDeletes) {
    Connection db(":memory:", Connection::Mode::readWrite);
    db.execute(R"sql(
        CREATE TABLE parent (id TEXT PRIMARY KEY);
        CREATE TABLE child (parent_id TEXT NOT NULL REFERENCES parent(id) ON DELETE CASCADE);
        CREATE TABLE audit (note TEXT);
        CREATE TRIGGER parent_insert AFTER INSERT ON parent BEGIN INSERT INTO audit (note) VALUES (new.id); END;
        CREATE TABLE other (x);
    )sql");
    db.execute("INSERT INTO parent (id) VALUES ('p')");
    db.execute("INSERT INTO child (parent_id) VALUES ('p')");
    db.execute("INSERT INTO other (x) VALUES (1)");
    (void)db.takeWrittenTables();

    db.execute("INSERT INTO parent (id) VALUES (:id)", {{":id", "q"}});
    // The trigger's insert counts as well as the statement's own. Taking the set also empties it,
    // so audit does not show up in the next one.
    EXPECT_EQ(db.takeWrittenTables(), (std::set<std::string>{"audit", "parent"}));
    db.execute("DELETE FROM parent WHERE id = 'p'");
    EXPECT_EQ(db.takeWrittenTables(), (std::set<std::string>{"child", "parent"}));
    // Without a WHERE clause SQLite may clear the whole table at once and skip its per-row update
    // hook, so this write has to be noticed another way.
    db.execute("DELETE FROM other");
    EXPECT_EQ(db.takeWrittenTables(), (std::set<std::string>{"other"}));
    db.execute("SELECT * FROM other");
    EXPECT_TRUE(db.takeWrittenTables().empty());
}

TEST(Connection, RecordsTheTablesAStatementReads) {
    Connection db(":memory:", Connection::Mode::readWrite);
    db.execute("CREATE TABLE a (x); CREATE TABLE b (y); CREATE TABLE c (z)");
    // Twice: the second run comes from the statement cache, where nothing is prepared again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        db.startRecordingReads();
        (void)db.fetchInt64("SELECT count(*) FROM a JOIN b ON a.x = b.y");
        // SQLite's authorizer reports tables while a statement is prepared, so the second run
        // passes only if the reads are remembered with the cached statement. Both tables are
        // empty: reads are noted per table, not per row, and c stays out.
        EXPECT_EQ(db.stopRecordingReads(), (std::set<std::string>{"a", "b"}));
    }
}

TEST(Connection, OpeningAMissingFileReadOnlyFails) {
    TemporaryDirectory directory;
    // The directory exists but the file does not, and read-only mode must not create it.
    EXPECT_THROW(Connection(directory.file("absent.sqlite").string(), Connection::Mode::readOnly), SqliteError);
}

}  // namespace
}  // namespace velmo
