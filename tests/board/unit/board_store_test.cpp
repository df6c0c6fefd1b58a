/*
 * Checks a board store against real SQLite files: how it ranks entries, recognises runs and games
 * it has seen, brings an old schema up to date, and behaves when the database fails. The store
 * never gets a connection directly but a factory that makes them, so a test can slip in a
 * connection that misreports a lookup, refuses writes or holds statements, with a real SQLite
 * connection behind it. The fixture gives a test one database path, and stores or connections
 * opened on it one after another see the same data. State builds up within a test, so the order of
 * its calls matters.
 */
#include "board/board_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "board/sqlite_connection.h"

namespace board {
namespace {

// Each test's database in a folder of its own, removed afterwards.
class BoardStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X's, so it must be given the string's own
        // buffer; folder_ then holds the folder that was really made.
        folder_ = (std::filesystem::temp_directory_path() / "board-store-XXXXXX").string();
        if (!mkdtemp(folder_.data())) throw std::runtime_error("no temporary folder");
    }
    // Runs after the test body has returned, so stores and connections local to the test are
    // already closed when their files go.
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // The path is the same at each call within a test. Despite the name, the file is fresh only
    // until something first opens it.
    std::string freshDatabase() const { return folder_ + "/board.sqlite"; }

  private:
    std::string folder_;
};

// The path is captured by value, so the factory may outlive the argument. Each call opens another
// connection to the same file.
BoardStore::ConnectionFactory sqliteAt(const std::string& path) {
    return [path] { return std::make_unique<SqliteConnection>(path); };
}

// A run's entries get fingerprints of their own unless a test gives them one.
Submission run(const std::string& id, const std::string& name, std::int64_t at,
               std::vector<Entry> entries) {
    // Run "a" gets "a/0", "a/1" and so on. Sending the same id again therefore repeats its
    // fingerprints, while runs of different ids share none unless a test gives them one.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].fingerprint.empty()) entries[i].fingerprint = id + "/" + std::to_string(i);
    return {id, name, at, 1000, "text of " + id, std::move(entries)};
}

// An entry's numbers are its round, the two that choose the board, and its score. Ann has 90 and
// 95 on board (4, 2), and only the 95 may count.
TEST_F(BoardStoreTest, RanksOneBestEntryPerNameByScoreThenByArrival) {
    BoardStore store(sqliteAt(freshDatabase()));
    EXPECT_EQ(store
                  .store(run("a", "Ann", 10,
                             {{
                                  1,
                                  4,
                                  2,
                                  90,
                                  true,
                              },
                              {2, 4, 2, 95, true}}))
                  .how,
              Stored::New);
    EXPECT_EQ(store.store(run("b", "Bob", 20, {{1, 4, 2, 95, true}})).how, Stored::New);
    EXPECT_EQ(store.store(run("c", "Cy", 5, {{1, 4, 2, 99.5, true}, {2, 4, 1, 7, true}})).how,
              Stored::New);
    // Cy leads with 99.5. Ann and Bob both have 95, but Ann's run arrived at 10 and Bob's at 20,
    // so she is second although her name has a lower entry too.
    auto board = store.board(4, 2, 10);
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0].name, "Cy");
    EXPECT_EQ(board[0].score, 99.5);
    EXPECT_EQ(board[1].name, "Ann") << "as good as Bob, and earlier";
    EXPECT_EQ(board[1].round, 2);
    EXPECT_EQ(board[2].name, "Bob");
    EXPECT_EQ(board[2].rank, 3);
    // The third argument caps the rows: three names stand on this board, one is returned.
    EXPECT_EQ(store.board(4, 2, 1).size(), 1u);
    // Cy's second entry is the only one on board (4, 1), so a run may place entries on several
    // boards.
    EXPECT_EQ(store.board(4, 1, 10).size(), 1u);
}

// What POST /api/runs answers for each entry: the place its name holds, and whether that place
// is the entry's own.
std::vector<std::pair<int, bool>> placings(BoardStore& store, const Submission& submission) {
    // The run is stored before its places are asked for, so the places already count it. placesOf
    // also needs this result, which says where each entry is kept.
    const StoredRun stored = store.store(submission);
    EXPECT_EQ(stored.how, Stored::New);
    std::vector<std::pair<int, bool>> places;
    for (const std::optional<Placing>& placing : store.placesOf(submission, stored)) {
        // value() throws when an entry has no place, so this helper suits only runs whose entries
        // all stand under the sender's name.
        places.emplace_back(placing.value().rank, placing.value().shown);
    }
    return places;
}

// The runs pile up in one store, and each expected place depends on those sent before it.
TEST_F(BoardStoreTest, PlacesEachEntryWhereItsNameStandsAndSaysWhetherItIsTheOneShown) {
    BoardStore store(sqliteAt(freshDatabase()));
    using Places = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(placings(store, run("a", "Ann", 10, {{1, 4, 2, 90, true}})), (Places{{1, true}}));
    // Bob's 80 is below Ann's 90, while his 5 is alone on board (4, 3) and so is first there.
    EXPECT_EQ(placings(store, run("b", "Bob", 20, {{1, 4, 2, 80, true}, {2, 4, 3, 5, true}})),
              (Places{{2, true}, {1, true}}));
    EXPECT_EQ(placings(store, run("c", "Dee", 30, {{1, 4, 2, 85, true}})), (Places{{2, true}}))
        << "between Ann and Bob";
    // Below Bob and Dee, but Ann's best holds the first place: that is the place told.
    EXPECT_EQ(placings(store, run("d", "Ann", 40, {{1, 4, 2, 70, true}})), (Places{{1, false}}));
    // Two rounds of one run on one board: the better one is the name's; the same place for both.
    EXPECT_EQ(placings(store, run("e", "Cy", 50, {{1, 4, 2, 60, true}, {2, 4, 2, 95, true}})),
              (Places{{1, false}, {1, true}}));
    EXPECT_EQ(store.board(4, 2, 10)[1].name, "Ann") << "Cy's 95 took the first place";
    // The order is now Cy 95, Ann 90, Dee 85 from 30, Eve 85 from 40, Bob 80, which makes Eve
    // fourth.
    EXPECT_EQ(placings(store, run("f", "Eve", 40, {{1, 4, 2, 85, true}})), (Places{{4, true}}))
        << "as good as Dee, and later";
}

// The repeated sends match in id and in fingerprint, "a/0". The name alone then decides between
// AlreadyThere and TakenByAnotherName, and the later arrival time changes nothing.
TEST_F(BoardStoreTest, KeepsARunOnceAndForTheNameThatSentItFirst) {
    BoardStore store(sqliteAt(freshDatabase()));
    EXPECT_EQ(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}})).how, Stored::New);
    EXPECT_EQ(store.store(run("a", "Ann", 11, {{1, 4, 2, 90, true}})).how, Stored::AlreadyThere);
    EXPECT_EQ(store.store(run("a", "Eve", 12, {{1, 4, 2, 90, true}})).how,
              Stored::TakenByAnotherName);
    EXPECT_EQ(store.entryCount(), 1);
    EXPECT_EQ(store.runText("a"), "text of a");
    EXPECT_EQ(store.runText("b"), std::nullopt);
}

// An entry with the fingerprint `game`.
Entry played(int round, double score, const std::string& game) {
    // The board is fixed at (4, 2), so games made here compete with each other and differ only in
    // round, score and fingerprint.
    return {round, 4, 2, score, true, game};
}

using Places = std::vector<std::optional<EntryPlace>>;

// A game is known by its fingerprint, whichever run brings it: another name's is not stored again,
// the name's own is the same entry, and what is new of a run is stored with it.
TEST_F(BoardStoreTest, KnowsEachGameByItsFingerprintWhicheverRunBringsIt) {
    BoardStore store(sqliteAt(freshDatabase()));
    const Entry x = played(3, 42, "x"), y = played(5, 7, "y"), z = played(7, 9, "z"),
                w = played(2, 30, "w");
    // One send and what must hold after it. The cases run in order against one store, so moving or
    // dropping one changes what the later ones should give.
    struct Case {
        const char* what;
        Submission sent;
        Stored how;
        // The id of the run the result names: the sent run when something new was stored, the
        // earlier one when the sender already had it all, empty when it was another name's.
        std::string keptIn;
        // Where each entry is kept, as run id and round. An entry held by another name is nullopt,
        // and a refused run has no list at all.
        Places places;
        int entries;  // on the board after it
    };
    // The count grows only with unseen games: x and y make 2, z makes 3, w makes 4. In run "d" x
    // and y still point to run "a", where they were first stored, and only z points to "d".
    const std::vector<Case> cases = {
        {"Ann's run", run("a", "Ann", 10, {x, y}), Stored::New, "a", {{{"a", 3}}, {{"a", 5}}}, 2},
        {"a copy of it by Eve", run("b", "Eve", 20, {x, y}), Stored::TakenByAnotherName, "", {}, 2},
        {"a copy of it by Ann",
         run("c", "Ann", 30, {x, y}),
         Stored::AlreadyThere,
         "a",
         {{{"a", 3}}, {{"a", 5}}},
         2},
        {"Ann's run played on",
         run("d", "Ann", 40, {x, y, z}),
         Stored::New,
         "d",
         {{{"a", 3}}, {{"a", 5}}, {{"d", 7}}},
         3},
        {"Eve's own round after a copied one",
         run("e", "Eve", 50, {x, w}),
         Stored::New,
         "e",
         {std::nullopt, {{"e", 2}}},
         4},
        {"that again, re-written",
         run("f", "Eve", 60, {x, w}),
         Stored::AlreadyThere,
         "e",
         {std::nullopt, {{"e", 2}}},
         4},
        {"Ann's first run by Eve, unchanged",
         run("a", "Eve", 70, {x, y}),
         Stored::TakenByAnotherName,
         "",
         {},
         4},
    };
    // The message names the case, since a failure inside the loop would not tell which send went
    // wrong.
    for (const Case& c : cases) {
        const StoredRun stored = store.store(c.sent);
        EXPECT_EQ(stored.how, c.how) << c.what;
        EXPECT_EQ(stored.runId, c.keptIn) << c.what;
        EXPECT_EQ(stored.places, c.places) << c.what;
        EXPECT_EQ(store.entryCount(), c.entries) << c.what;
    }
    EXPECT_EQ(store.runText("b"), std::nullopt);
    EXPECT_EQ(store.runText("c"), std::nullopt) << "a run that brings nothing new is not kept";
    EXPECT_EQ(store.runText("d"), "text of d");
    // Each entry's place is the one its name holds; the copied round has none under Eve.
    const Submission onward = run("d", "Ann", 40, {x, y, z});
    // Sending the run again stores nothing. It is the way to get a StoredRun for placesOf, whose
    // places point to runs "a" and "d".
    const auto places = store.placesOf(onward, store.store(onward));
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0]->rank, 1);
    EXPECT_TRUE(places[0]->shown) << "Ann's 42 is held by her first run's round 3";
    // Entry y scores 7 and Ann's 42 is the one shown, so y has her place without being it.
    EXPECT_FALSE(places[1]->shown);
    const Submission evesOwn = run("e", "Eve", 50, {x, w});
    const auto evesPlaces = store.placesOf(evesOwn, store.store(evesOwn));
    // Game x belongs to Ann, so it earns Eve no place, though she does stand on that board with w.
    EXPECT_EQ(evesPlaces[0], std::nullopt);
    EXPECT_EQ(evesPlaces[1]->rank, 2) << "Eve's 30 stands below Ann's 42";
    // Four entries are stored, but they belong to two names, and a name has one row.
    EXPECT_EQ(store.board(4, 2, 10).size(), 2u);
}

// What a database of the first schema held stays, and takes fingerprints from then on.
TEST_F(BoardStoreTest, ADatabaseOfTheFirstSchemaKeepsItsEntriesAndTakesFingerprints) {
    const std::string path = freshDatabase();
    {
        // The inner scope closes this connection before the store opens the same file.
        SqliteConnection old(path);
        // Two names hold the same score here. Without fingerprints nothing tells a copied game
        // from an honest tie, so both entries must survive the change of schema.
        for (const char* statement :
             {"CREATE TABLE board_schema (version INTEGER NOT NULL)",
              "INSERT INTO board_schema (version) VALUES (1)",
              "CREATE TABLE runs (id TEXT PRIMARY KEY, name TEXT NOT NULL, received_us BIGINT NOT "
              "NULL, machine_ms BIGINT NOT NULL, run_text TEXT NOT NULL)",
              "CREATE TABLE entries (run_id TEXT NOT NULL REFERENCES runs (id), round INTEGER NOT "
              "NULL, minigame INTEGER NOT NULL, level INTEGER NOT NULL, score DOUBLE PRECISION NOT "
              "NULL, best INTEGER NOT NULL, name TEXT NOT NULL, received_us BIGINT NOT NULL, "
              "PRIMARY KEY (run_id, round))",
              "INSERT INTO runs VALUES ('old', 'Ann', 5, 1000, 'text of old')",
              "INSERT INTO entries VALUES ('old', 1, 4, 2, 50, 1, 'Ann', 5)",
              "INSERT INTO runs VALUES ('copy', 'Eve', 6, 1000, 'text of copy')",
              "INSERT INTO entries VALUES ('copy', 1, 4, 2, 50, 1, 'Eve', 6)"}) {
            old.query(statement, {});
        }
    }
    BoardStore store(sqliteAt(path));
    // The constructor has done the migration by the time it returns; a separate connection reads
    // the version to show that it is in the file.
    EXPECT_EQ(SqliteConnection(path).query("SELECT version FROM board_schema", {}),
              std::vector<SqlRow>{{"2"}});
    EXPECT_EQ(store.board(4, 2, 10).size(), 2u) << "entries of no fingerprint stay where they are";
    // The old entry has no fingerprint, so "o" is unknown to the store. The run is recognised by
    // its id and name instead.
    EXPECT_EQ(store.store(run("old", "Ann", 10, {played(1, 50, "o")})).how, Stored::AlreadyThere);
    EXPECT_EQ(store.store(run("new", "Bob", 20, {played(1, 60, "n")})).how, Stored::New);
    // This id is new, but game "n" is already Bob's, so the fingerprint decides. The count is then
    // the two old entries and Bob's one.
    EXPECT_EQ(store.store(run("again", "Cy", 30, {played(1, 60, "n")})).how,
              Stored::TakenByAnotherName);
    EXPECT_EQ(store.entryCount(), 3);
}

// A connection that does not see, the first time it looks, the game that another board stored:
// as when another board's commit lands between this board's look and its write.
class LookingTooEarly : public SqlConnection {
  public:
    // The counter belongs to the test and is shared by reference, so it goes on counting if the
    // store opens a further connection.
    LookingTooEarly(const std::string& path, int& looks) : inner_(path), looks_(looks) {}
    std::vector<SqlRow> query(const std::string& sql,
                              const std::vector<SqlValue>& parameters) override {
        auto rows = inner_.query(sql, parameters);
        // The query has really run, and only its rows are dropped. The text is tested first, so
        // other statements do not use up the one false answer.
        if (sql.find("WHERE fingerprint") != std::string::npos && looks_++ == 0) return {};
        return rows;
    }
    void beginWriting() override { inner_.beginWriting(); }
    void commit() override { inner_.commit(); }
    void rollback() noexcept override { inner_.rollback(); }
    // Left empty because no second store opens the file while one with this connection is
    // starting.
    void lockSchema() override {}

  private:
    SqliteConnection inner_;
    int& looks_;
};

TEST_F(BoardStoreTest, AGameStoredMeanwhileByAnotherNameIsNotStoredAgain) {
    const std::string path = freshDatabase();
    // This store is a temporary, gone at the end of the statement; Ann's run is in the file before
    // Eve's store opens it.
    BoardStore(sqliteAt(path)).store(run("a", "Ann", 10, {played(3, 42, "x")}));
    int looks = 0;
    // The lambda holds references to path and looks, so both are declared before the store and
    // outlive it.
    BoardStore store([&] { return std::make_unique<LookingTooEarly>(path, looks); });
    // The first look finds no game, so the store tries to write and meets Ann's fingerprint. It
    // has to undo that try and look again, and only then can it name the reason.
    EXPECT_EQ(store.store(run("b", "Eve", 20, {played(3, 42, "x")})).how,
              Stored::TakenByAnotherName);
    EXPECT_EQ(looks, 2) << "looked again after its write found the game there";
    EXPECT_EQ(store.entryCount(), 1);
    EXPECT_EQ(store.runText("b"), std::nullopt) << "nothing of the first try is left";
}

TEST_F(BoardStoreTest, AFailedStoreLeavesNothingOfTheRun) {
    BoardStore store(sqliteAt(freshDatabase()));
    // Two entries for one round: the second breaks the key, after the run and one entry went in.
    EXPECT_ANY_THROW(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}, {1, 4, 2, 91, true}})));
    // Both the run's row and its first entry had been written when the second entry failed, so
    // zero shows that they were rolled back together.
    EXPECT_EQ(store.entryCount(), 0);
    EXPECT_EQ(store.runText("a"), std::nullopt);
    // The failure must not leave the connection inside a broken transaction: the same store takes
    // the next run.
    EXPECT_EQ(store.store(run("b", "Bob", 20, {{1, 4, 2, 95, true}})).how, Stored::New);
}

TEST_F(BoardStoreTest, OpensNoMoreConnectionsThanItMayHowManyEverAskAtOnce) {
    std::string path = freshDatabase();
    // Atomic because the factory may be called from several asking threads at once.
    std::atomic<int> opened = 0;
    BoardStore store(
        [&] {
            ++opened;
            return std::make_unique<SqliteConnection>(path);
        },
        2);
    std::vector<std::thread> askers;
    for (int i = 0; i < 8; ++i) {
        askers.emplace_back([&] {
            for (int j = 0; j < 20; ++j) store.board(1, 1, 10);
        });
    }
    // The threads use the store and the counter by reference, so they must end before the count is
    // read and the store destroyed.
    for (std::thread& asker : askers) asker.join();
    EXPECT_LE(opened, 2);
}

TEST_F(BoardStoreTest, MigratesOnceAndRefusesADatabaseOfANewerBoard) {
    std::string path = freshDatabase();
    {
        BoardStore first(sqliteAt(path));
        first.store(run("a", "Ann", 10, {{1, 1, 1, 3, true}}));
    }
    {
        BoardStore again(sqliteAt(path));
        EXPECT_EQ(again.entryCount(), 1) << "opening again keeps what was stored";
    }
    // 99 stands for a schema later than the one this store writes, which is 2. The constructor
    // must throw rather than work on tables it does not know.
    SqliteConnection(path).query("UPDATE board_schema SET version = 99", {});
    EXPECT_THROW(BoardStore newer(sqliteAt(path)), std::runtime_error);
}

// A database the test can make fail: its writes refused as a full disk refuses them, or its
// statements held until released, as a server that stopped answering holds them.
struct Trouble {
    // Read by query() after it has let go of the mutex, hence atomic; holding and held are guarded
    // by the mutex instead.
    std::atomic<bool> diskFull = false;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    int held = 0;  // statements waiting now

    // Affects statements that reach the gate from now on. One that has passed it runs to its end.
    void hold() {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            holding = false;
        }
        // Held statements and waitUntilHeld share this condition, so all must be woken; notifying
        // one might wake a waiter whose condition is still false.
        changed.notify_all();
    }
    // Lets a test go on only when another thread is known to be stuck in the database, with no
    // guess at a sleep time. Call hold() first, or a statement is counted for a moment only.
    void waitUntilHeld(int statements) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held >= statements; });
    }
};

class TroubledConnection : public SqlConnection {
  public:
    TroubledConnection(const std::string& path, Trouble& trouble)
        : inner_(path), trouble_(trouble) {}

    std::vector<SqlRow> query(const std::string& sql,
                              const std::vector<SqlValue>& parameters) override {
        {
            std::unique_lock lock(trouble_.mutex);
            // Counted and announced before waiting; otherwise waitUntilHeld would not learn that
            // this statement has arrived. When nothing is held the wait ends at once.
            ++trouble_.held;
            trouble_.changed.notify_all();
            trouble_.changed.wait(lock, [&] { return !trouble_.holding; });
            --trouble_.held;
        }
        // Statements that begin with SELECT or WITH pass, as a full disk can still be read. The
        // check comes after the gate, so a held write meets the disk as it is when released.
        if (trouble_.diskFull && !sql.starts_with("SELECT") && !sql.starts_with("WITH")) {
            // The first text is the one the tests expect back in the store's reason, in brackets.
            throw DatabaseCannotWrite("the disk is full", "database: no space left on device");
        }
        return inner_.query(sql, parameters);
    }
    void beginWriting() override { inner_.beginWriting(); }
    void commit() override { inner_.commit(); }
    void rollback() noexcept override { inner_.rollback(); }
    void lockSchema() override {}

  private:
    SqliteConnection inner_;
    Trouble& trouble_;
};

class TroubledStoreTest : public BoardStoreTest {
  protected:
    BoardStore::ConnectionFactory troubled() {
        // The connections refer to the fixture's trouble_, which outlives a store that is local to
        // the test body.
        return [this] { return std::make_unique<TroubledConnection>(freshDatabase(), trouble_); };
    }
    Trouble trouble_;
};

TEST_F(TroubledStoreTest, AFailedWriteRefusesRunsUntilAWriteSucceedsAgain) {
    BoardStore store(troubled());
    EXPECT_EQ(store.whyNotStoring(), std::nullopt);
    // Set only after the store is built, so that its schema could still be written.
    trouble_.diskFull = true;
    EXPECT_THROW(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}})), DatabaseCannotWrite);
    // Asking tries the failed write again. The disk is still full, so the reason stays.
    EXPECT_EQ(store.whyNotStoring(), "its last write failed (the disk is full)");
    EXPECT_EQ(store.health(), "its last write failed (the disk is full)");
    EXPECT_EQ(store.board(4, 2, 10).size(), 0u) << "reading still works";
    EXPECT_EQ(store.whyNotStoring(), "its last write failed (the disk is full)")
        << "a read is no sign that writes work";
    trouble_.diskFull = false;
    EXPECT_EQ(store.whyNotStoring(), std::nullopt) << "the probe's write succeeded";
    EXPECT_EQ(store.health(), std::nullopt);
    EXPECT_EQ(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}})).how, Stored::AlreadyThere)
        << "the probe was the run that could not be stored";
    EXPECT_EQ(store.board(4, 2, 10).size(), 1u);
}

// The probe is caught half way: the disk has room again, but its statement is held, so it has
// neither succeeded nor failed when the second caller asks.
TEST_F(TroubledStoreTest, WhileOneCallerProbesTheOthersHearTheReasonAtOnce) {
    BoardStore store(troubled());
    trouble_.diskFull = true;
    EXPECT_THROW(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}})), DatabaseCannotWrite);
    trouble_.diskFull = false;
    trouble_.hold();
    // A value the store would not give, so the nullopt checked below can only come from the
    // prober's call.
    std::optional<std::string> probed = "not yet";
    std::thread prober([&] { probed = store.whyNotStoring(); });
    trouble_.waitUntilHeld(1);
    // This must answer without a statement of its own, which would be held too: release() comes
    // only after it.
    EXPECT_EQ(store.whyNotStoring(), "its last write failed (the disk is full)");
    trouble_.release();
    // Joining first makes it sound to read what the other thread wrote to probed.
    prober.join();
    EXPECT_EQ(probed, std::nullopt);
    EXPECT_EQ(store.whyNotStoring(), std::nullopt);
}

TEST_F(TroubledStoreTest, ACallThatFindsEveryConnectionHeldGivesUpAtItsAnswerTime) {
    // One connection at most, and 50 ms for a call to get its answer.
    BoardStore store(troubled(), 1, std::chrono::milliseconds(50));
    trouble_.hold();
    std::thread holder([&] { store.board(1, 1, 10); });
    // Without this wait the main thread might take the only connection itself and be the one held.
    trouble_.waitUntilHeld(1);
    EXPECT_THROW(store.board(1, 1, 10), DatabaseUnavailable);
    EXPECT_EQ(store.health(), "its database is out of reach");
    trouble_.release();
    holder.join();
    EXPECT_EQ(store.board(1, 1, 10).size(), 0u);
    EXPECT_EQ(store.whyNotStoring(), std::nullopt) << "a busy database is no failed write";
}

// Keeps the process's files from growing past `bytes` while it lives, as a full disk does.
class FilesCannotGrow {
  public:
    // The order matters: a write past the limit raises SIGXFSZ, which by default ends the process.
    // Ignored, it lets the write fail with an error that SQLite can report.
    explicit FilesCannotGrow(rlim_t bytes) {
        previousSignal_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without privileges.
        rlimit limit{bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FilesCannotGrow() {
        // The limit goes back first, so no write can meet it once the signal has its old effect
        // again.
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousSignal_);
    }
    // A copy's destructor would lift the limit while the original still counts on it.
    FilesCannotGrow(const FilesCannotGrow&) = delete;
    FilesCannotGrow& operator=(const FilesCannotGrow&) = delete;

  private:
    rlimit previous_{};
    sighandler_t previousSignal_;
};

TEST_F(BoardStoreTest, AnSqliteFileThatCannotGrowIsAStoreThatCannotWriteUntilItCan) {
    std::string path = freshDatabase();
    BoardStore store(sqliteAt(path));
    EXPECT_EQ(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}})).how, Stored::New);
    // Another connection open, as a serving board has: the failed one is not the file's last.
    SqliteConnection reader(path);
    Submission large = run("b", "Bob", 20, {{1, 4, 2, 95, true}});
    // Bob's text is 64 KiB and the limit below leaves the journal 16 KiB to grow, so his run
    // cannot fit.
    large.runText.resize(64 << 10, '1');
    {
        // The journal, where writes go, has room for a small write, not for Bob's run.
        FilesCannotGrow full(std::filesystem::file_size(path + "-wal") + (16 << 10));
        EXPECT_THROW(store.store(large), DatabaseCannotWrite);
        EXPECT_EQ(store.whyNotStoring(), "its last write failed (disk I/O error)")
            << "the probe is the run that failed, not a small write that has room";
        EXPECT_EQ(store.board(4, 2, 10).size(), 1u) << "what is stored can still be read";
    }
    // The limit is gone, so this call's probe writes Bob's whole run; that is why sending it again
    // finds it there.
    EXPECT_EQ(store.whyNotStoring(), std::nullopt);
    EXPECT_EQ(store.store(large).how, Stored::AlreadyThere) << "stored by the probe";
    EXPECT_EQ(store.entryCount(), 2);
}

}  // namespace
}  // namespace board
