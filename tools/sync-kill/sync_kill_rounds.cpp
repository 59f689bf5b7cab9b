/*
 * Drives the sync program against a fake mailbox held by this process and gathers evidence of what
 * a kill does to its database. One seeded generator fills the mailbox, changes it from the second
 * round on and draws the kill moments. In a round the reference database is synced first, and its
 * request count bounds the moments at which runs on the second database are killed. After a kill,
 * and again after the round's last run, the stored rows are checked against the fake's own
 * answers. Both databases are finally dumped as sorted text lines, so that their contents can be
 * compared whatever the order of writing.
 */
#include "tools/sync-kill/sync_kill_rounds.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/sqlite/connection.hpp"
#include "tools/fake-gmail/fake_gmail_child_run.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

constexpr const char* kSyncKillUserPath = "/gmail/v1/users/me/";

// Starts the sync program on `database` and runs it as FakeGmailChildRun does.
class SyncKillChildRun {
public:
    // The server and the options are held by reference and must outlive this object; the database
    // path is copied.
    SyncKillChildRun(FakeGmailServer& server, const SyncKillOptions& options, const std::filesystem::path& database,
                     const std::filesystem::path& log)
        : server_(server), options_(options), database_(database), run_(server, log) {}

    // Passing no killAtRequest asks for a run without a kill. The count of requests comes back
    // through the last parameter.
    FakeGmailChildEnd run(std::optional<int> killAtRequest, std::chrono::microseconds killDelay, int& requests) {
        // The attachments folder is derived from the database's name, so killed.sqlite gets
        // killed-files beside it and the two databases never share attachment files.
        const std::string attachments = (database_.parent_path() / (database_.stem().string() + "-files")).string();
        return run_.run({options_.childProgram.string(), server_.baseUrl(), database_.string(), attachments},
                        killAtRequest, killDelay, requests);
    }
    [[nodiscard]] std::string logTail() const { return run_.logTail(); }

private:
    FakeGmailServer& server_;
    const SyncKillOptions& options_;
    std::filesystem::path database_;
    FakeGmailChildRun run_;
};

// Calls the mailbox's handler directly instead of going through the server's URL. Any status but
// 200 throws, which ends the whole run rather than becoming an entry in the problems.
nlohmann::json syncKillFakeGet(FakeGmailMailbox& mailbox, const std::string& path,
                               std::vector<std::pair<std::string, std::string>> query) {
    const FakeGmailReply reply = mailbox.handle(FakeRequest{.method = "GET",
                                                            .target = {},
                                                            .path = kSyncKillUserPath + path,
                                                            .query = std::move(query),
                                                            .headers = {},
                                                            .body = std::nullopt});
    if (reply.status != 200) throw std::runtime_error("the fake refused GET " + path);
    return nlohmann::json::parse(reply.body);
}

// Changes go through the same request handler as reads, with a JSON body; a refused change throws,
// so a round cannot go on with a mailbox that differs from the plan.
void syncKillFakePost(FakeGmailMailbox& mailbox, const std::string& path, const nlohmann::json& body) {
    const FakeGmailReply reply = mailbox.handle(FakeRequest{.method = "POST",
                                                            .target = {},
                                                            .path = kSyncKillUserPath + path,
                                                            .query = {},
                                                            .headers = {{"Content-Type", "application/json"}},
                                                            .body = body.dump()});
    if (reply.status != 200) throw std::runtime_error("the fake refused POST " + path);
}

// The mailbox's messages and threads as the parent made them, and the changes of each round.
class SyncKillMailbox {
public:
    // The generator is shared by the mailbox's contents and the kill moments, so one more or one
    // fewer draw anywhere shifts everything drawn after it for the same seed.
    SyncKillMailbox(FakeGmailMailbox& mailbox, std::uint64_t seed) : mailbox_(mailbox), random_(seed) {}

    // A thread gets one to three messages: a received one, then up to two replies. Reply 0 is the
    // account's own and reply 1 is received again, so a full thread reads received, sent,
    // received.
    void fill(int threads) {
        mailbox_.addLabel("Label_1", "Projects");
        mailbox_.addLabel("Label_2", "Travel");
        for (int index = 0; index < threads; ++index) {
            const std::string thread = newThread();
            const int replies = pick(0, 2);
            for (int reply = 0; reply < replies; ++reply) addMessage(thread, reply % 2 == 0);
        }
    }

    // Arrivals (new threads and replies), label changes, archives and a move to the trash.
    void change() {
        // The loop counts are drawn once, in the initialiser. New threads come first, which also
        // guarantees that anyThread() below has something to choose from when the mailbox was
        // filled with zero threads.
        for (int index = pick(1, 3); index > 0; --index) (void)newThread();
        for (int index = pick(1, 3); index > 0; --index) addMessage(anyThread(), pick(0, 1) == 0);
        for (int index = pick(2, 4); index > 0; --index) {
            const std::string thread = anyThread();
            // The second argument holds labels to add, the third labels to remove: archive, mark
            // as read, add a label, or return to the inbox as unread while dropping Label_1. The
            // same thread may be drawn twice, and a change may have no effect, such as archiving a
            // thread that has already left the inbox.
            switch (pick(0, 3)) {
                case 0: modify(thread, {}, {"INBOX"}); break;
                case 1: modify(thread, {}, {"UNREAD"}); break;
                case 2: modify(thread, {"Label_2"}, {}); break;
                default: modify(thread, {"INBOX", "UNREAD"}, {"Label_1"}); break;
            }
        }
        // An explicit object is sent as "{}"; a default-constructed JSON value would be sent as
        // "null".
        syncKillFakePost(mailbox_, "threads/" + anyThread() + "/trash", nlohmann::json::object());
    }

    [[nodiscard]] const std::vector<std::string>& messageIDs() const { return messages_; }
    std::mt19937_64& random() { return random_; }
    // Both ends are included, and low must not exceed high. The standard leaves the distribution's
    // algorithm to the library, so a seed repeats the same run only with the same standard
    // library.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

private:
    // Threads are numbered from t1 by the list's size, so entries must never be removed from the
    // list or a name would be given twice. The opening message is always a received one.
    std::string newThread() {
        const std::string thread = "t" + std::to_string(threads_.size() + 1);
        threads_.push_back(thread);
        addMessage(thread, false);
        return thread;
    }
    // Needs at least one thread: with none the range would be 0 to -1, which the distribution does
    // not allow.
    std::string anyThread() { return threads_[static_cast<std::size_t>(pick(0, static_cast<int>(threads_.size()) - 1))]; }

    void addMessage(const std::string& thread, bool mine) {
        // The number decides the id, the sender and the date. The eighth message is m8, comes from
        // s1 (8 % 7) and is dated eight hours after the base time, 1700028800000, so later
        // messages are always newer.
        const int number = static_cast<int>(messages_.size()) + 1;
        const std::string id = "m" + std::to_string(number);
        std::vector<std::string> labels;
        if (mine) {
            labels = {"SENT"};
        } else {
            // About four in five received messages land in the inbox, half are unread and one in
            // six has Label_1. Those outside the inbox matter: the initial pass need not have
            // stored them, which the history check allows for.
            if (pick(0, 4) != 0) labels.push_back("INBOX");
            if (pick(0, 1) == 0) labels.push_back("UNREAD");
            if (pick(0, 5) == 0) labels.push_back("Label_1");
            labels.push_back(pick(0, 2) == 0 ? "CATEGORY_UPDATES" : "CATEGORY_PERSONAL");
        }
        const std::string other = "Sender " + std::to_string(number % 7) + " <s" + std::to_string(number % 7) + "@example.org>";
        const std::string me(SyncKillRounds::kEmail);
        FakeGmailMessage message{.id = id,
                                 .threadId = thread,
                                 .labelIds = std::move(labels),
                                 .headers = {{"From", mine ? me : other},
                                             {"To", mine ? other : me},
                                             {"Subject", "Topic of " + thread},
                                             {"Message-ID", "<" + id + "@example.org>"}},
                                 .text = "Message " + id + " of " + thread + ": words about the river, the plan and lunch.\r\n",
                                 .internalDate = 1700000000000 + 3600000LL * number,
                                 .attachments = {}};
        // About one message in ten carries a small text attachment, with content and name made
        // from the message id so that it can be told apart.
        if (pick(0, 9) == 0) {
            message.attachments.push_back({.id = "a-" + id, .filename = "notes-" + id + ".txt", .mimeType = "text/plain",
                                           .data = "Notes of " + id + "\n"});
        }
        mailbox_.addMessage(std::move(message));
        // The id is kept here so that the history check can later ask the fake about every
        // message, including those in the trash.
        messages_.push_back(id);
    }

    void modify(const std::string& thread, std::vector<std::string> add, std::vector<std::string> remove) {
        // The JSON library turns a braced list of pairs that start with strings into an object,
        // and an empty vector into an empty array, so both keys are always sent.
        syncKillFakePost(mailbox_, "threads/" + thread + "/modify",
                         {{"addLabelIds", std::move(add)}, {"removeLabelIds", std::move(remove)}});
    }

    FakeGmailMailbox& mailbox_;
    std::mt19937_64 random_;
    std::vector<std::string> threads_{};
    std::vector<std::string> messages_{};
};

// The sync's stage as the database shows it.
std::string syncKillStage(Connection& db, const std::string& fakeHistory) {
    // The column name is joined into the statement because SQL parameters can stand for values
    // only; the callers below pass literals. The cast lets numeric columns be read as text too.
    const auto stored = [&db](const char* column) {
        return db.fetchText(std::string("SELECT CAST(") + column + " AS TEXT) FROM account WHERE id = :account",
                            {{":account", std::string(SyncKillRounds::kAccountID)}});
    };
    // The tests run from the earliest stage to the latest and the first match wins. An account
    // whose inbox is not yet marked as synced counts as the initial pass, even though its history
    // id may differ from the fake's as well.
    if (db.fetchInt64("SELECT count(*) FROM account").value_or(0) == 0 || !stored("inbox_synced_at")) {
        return "initial pass";
    }
    // The mailbox stands still during a round, so a stored id unlike the fake's means that the
    // changes have not been fully taken in. A missing id also compares as different.
    if (stored("history_id") != fakeHistory) return "delta pass";
    if (!stored("backfill_done_at")) return "walk of older mail";
    return "body loading";
}

// Every change the fake made at or before the stored history id must be in the rows: each message
// of a stored thread, and each inbox message once the initial pass has stored the inbox, is stored
// with the fake's labels.
void syncKillCheckHistory(Connection& db, FakeGmailMailbox& mailbox, const std::vector<std::string>& messages,
                          const std::string& when, std::vector<std::string>& problems) {
    const std::string account(SyncKillRounds::kAccountID);
    const auto history = db.fetchText("SELECT history_id FROM account WHERE id = :account", {{":account", account}});
    // Without a stored history id the database makes no claim about what it has taken in, so there
    // is nothing to check.
    if (!history) return;
    // History ids are compared as numbers, since as text "99" would sort after "100".
    const std::int64_t stored = std::stoll(*history);
    const bool inboxStored = db.fetchInt64("SELECT inbox_synced_at FROM account WHERE id = :account", {{":account", account}}).has_value();
    for (const std::string& id : messages) {
        const nlohmann::json fake = syncKillFakeGet(mailbox, "messages/" + id, {{"format", "minimal"}});
        // The fake shows just the present labels. With 40 stored, a message last changed at 42 is
        // skipped, because its labels at 40 can no longer be known, while one at 40 or below must
        // match.
        if (std::stoll(fake.at("historyId").get<std::string>()) > stored) continue;
        const std::string thread = fake.at("threadId").get<std::string>();
        std::set<std::string> labels;
        for (const auto& label : fake.at("labelIds")) labels.insert(label.get<std::string>());
        const bool threadStored =
            db.fetchInt64("SELECT count(*) FROM thread WHERE account_id = :account AND id = :thread",
                         {{":account", account}, {":thread", thread}}).value_or(0) > 0;
        // A message may be absent while its thread is not stored, unless it is in the inbox and
        // the inbox pass is complete. Once the thread is stored, every message of it is expected,
        // whatever its labels.
        if (!threadStored && !(inboxStored && labels.contains("INBOX"))) continue;
        // A NULL label list is read as an empty one, so that a missing result means a missing row
        // and not a message without labels.
        const auto row = db.fetchText("SELECT coalesce(label_ids, '[]') FROM message WHERE account_id = :account AND id = :id",
                                      {{":account", account}, {":id", id}});
        if (!row) {
            problems.push_back(when + ": history id " + *history + " passed message " + id + " of thread " + thread +
                               ", which is not stored");
            continue;
        }
        // Sets are compared, so the order in which either side lists the labels does not count as
        // a difference.
        std::set<std::string> storedLabels;
        for (const auto& label : nlohmann::json::parse(*row)) storedLabels.insert(label.get<std::string>());
        if (storedLabels != labels) {
            problems.push_back(when + ": history id " + *history + " passed a label change of message " + id +
                               ": stored " + *row + ", the fake has " + fake.at("labelIds").dump());
        }
    }
}

// Every row of every table (the full-text index through its own table, not its shadow tables),
// one line a row with the column names, the database's folder written as "<folder>", sorted.
std::vector<std::string> syncKillRows(const std::filesystem::path& database) {
    Connection db(database.string(), Connection::Mode::readWrite);
    const std::string folder = database.parent_path().string();
    // The underscore in LIKE stands for exactly one character, so 'search_index_%' needs something
    // after "search_index" and leaves the table of that name in the list.
    const std::vector<std::string> tables =
        db.fetchAll("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                    "AND name NOT LIKE 'search_index_%' ORDER BY name",
                    {}, [](const Row& row) { return row.text(0); });
    std::vector<std::string> lines;
    for (const std::string& table : tables) {
        // A table name cannot be bound as a parameter, hence the quoted name in the statement.
        db.forEachRow("SELECT * FROM \"" + table + "\"", {}, [&](const Row& row) {
            std::string line = table;
            for (int column = 0; column < row.columnCount(); ++column) {
                std::string value = row.isNull(column) ? "NULL" : row.text(column);
                // The folder's path is replaced wherever it occurs, also inside longer text: with
                // the folder /tmp/x, the value /tmp/x/a.txt becomes <folder>/a.txt.
                for (std::size_t at = value.find(folder); at != std::string::npos; at = value.find(folder, at)) {
                    value.replace(at, folder.size(), "<folder>");
                }
                line += " | " + row.columnName(column) + "=" + value;
            }
            lines.push_back(std::move(line));
        });
    }
    // Rows come in storage order, which depends on how often a sync was interrupted; sorting
    // removes that difference.
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

SyncKillOutcome SyncKillRounds::run(const SyncKillOptions& options) {
    SyncKillOutcome outcome;
    // Declared before the objects that refer to it or to its mailbox, so it is destroyed after
    // them.
    FakeGmailServer server;
    FakeGmailMailbox& fake = server.mailbox();
    SyncKillMailbox mailbox(fake, options.seed);
    mailbox.fill(options.threads);

    const std::filesystem::path killedDatabase = options.folder / "killed.sqlite";
    const std::filesystem::path uninterruptedDatabase = options.folder / "uninterrupted.sqlite";
    SyncKillChildRun killedRun(server, options, killedDatabase, options.folder / "killed.log");
    SyncKillChildRun uninterruptedRun(server, options, uninterruptedDatabase, options.folder / "uninterrupted.log");

    // The planned rounds always run unless the reference fails. With 2 rounds and 5 minimum kills,
    // further rounds follow while fewer than 5 kills have struck, up to 8 in all.
    for (int round = 0; round < options.rounds || (outcome.kills < options.minimumKills && round < 4 * options.rounds);
         ++round) {
        // The change comes before both databases are synced, so within a round they see the same
        // mailbox.
        if (round > 0) mailbox.change();
        const std::string roundName = "round " + std::to_string(round + 1);
        int requests = 0;
        const FakeGmailChildEnd reference = uninterruptedRun.run(std::nullopt, {}, requests);
        // Without a good reference run there is no request count to draw from and nothing to
        // compare with, so the rounds stop; the integrity check and the dumps below still take
        // place.
        if (reference.exitStatus != 0) {
            outcome.problems.push_back(roundName + ": the uninterrupted run failed: " + uninterruptedRun.logTail());
            break;
        }
        bool finished = false;
        for (int attempt = 0; attempt < options.killsPerRound && !finished; ++attempt) {
            // The lower bound of 1 keeps the range valid when the reference made no requests. An
            // attempt that resumes earlier work may need fewer requests than the reference, and
            // then ends before its kill moment.
            const int killAt = mailbox.pick(1, std::max(1, requests));
            const auto delay = std::chrono::microseconds(mailbox.pick(0, 1500));
            int made = 0;
            const FakeGmailChildEnd end = killedRun.run(killAt, delay, made);
            ++outcome.runs;
            // The program ended by itself. Success finishes the round; a failure is recorded and
            // leaves finished false, so the loop below still makes one restart.
            if (!end.killed) {
                finished = end.exitStatus == 0;
                if (!finished) {
                    outcome.problems.push_back(roundName + ": a run failed: " + killedRun.logTail());
                }
                break;
            }
            ++outcome.kills;
            // Opened after the child is dead and closed at the end of this pass, before the next
            // child starts. Read-write access lets SQLite recover from the journal that a killed
            // writer may leave behind.
            Connection db(killedDatabase.string(), Connection::Mode::readWrite);
            ++outcome.killsByStage[syncKillStage(db, fake.historyId())];
            syncKillCheckHistory(db, fake, mailbox.messageIDs(),
                                 roundName + ", kill at request " + std::to_string(killAt), outcome.problems);
        }
        // Runs at most once, because finished is set whatever the result. It is reached when every
        // attempt was killed, when one failed, or when no kills were asked for. Two kills and this
        // restart add 3 to the runs and 2 to the kills.
        while (!finished) {
            int made = 0;
            const FakeGmailChildEnd end = killedRun.run(std::nullopt, {}, made);
            ++outcome.runs;
            finished = true;
            if (end.exitStatus != 0) {
                outcome.problems.push_back(roundName + ": the restart failed: " + killedRun.logTail());
            }
        }
        Connection db(killedDatabase.string(), Connection::Mode::readWrite);
        syncKillCheckHistory(db, fake, mailbox.messageIDs(), roundName + ", finished", outcome.problems);
        const auto history = db.fetchText("SELECT history_id FROM account");
        // A database can pass the history check by stopping early, so a finished run must also
        // have reached the fake's present position. A missing id differs too and is reported as
        // "none".
        if (history != fake.historyId()) {
            outcome.problems.push_back(roundName + ": the finished sync stored history id " + history.value_or("none") +
                                       ", the fake is at " + fake.historyId());
        }
    }
    {
        // The block closes this connection before the dump opens its own. SQLite answers "ok" when
        // it finds no damage; the answer is handed on without being judged here.
        Connection db(killedDatabase.string(), Connection::Mode::readWrite);
        outcome.integrity = db.fetchText("PRAGMA integrity_check").value_or("");
    }
    // The two lists are returned as they are: a difference between them adds nothing to the
    // problems.
    outcome.killedRows = syncKillRows(killedDatabase);
    outcome.uninterruptedRows = syncKillRows(uninterruptedDatabase);
    return outcome;
}

}  // namespace velmo
