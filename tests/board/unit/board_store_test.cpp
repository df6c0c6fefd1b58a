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
        folder_ = (std::filesystem::temp_directory_path() / "board-store-XXXXXX").string();
        if (!mkdtemp(folder_.data())) throw std::runtime_error("no temporary folder");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string freshDatabase() const { return folder_ + "/board.sqlite"; }

  private:
    std::string folder_;
};

BoardStore::ConnectionFactory sqliteAt(const std::string& path) {
    return [path] { return std::make_unique<SqliteConnection>(path); };
}

Submission run(const std::string& id, const std::string& name, std::int64_t at,
               std::vector<Entry> entries) {
    return {id, name, at, 1000, "text of " + id, std::move(entries)};
}

TEST_F(BoardStoreTest, RanksOneBestEntryPerNameByScoreThenByArrival) {
    BoardStore store(sqliteAt(freshDatabase()));
    EXPECT_EQ(store.store(run("a", "Ann", 10,
                              {{
                                   1,
                                   4,
                                   2,
                                   90,
                                   true,
                               },
                               {2, 4, 2, 95, true}})),
              Stored::New);
    EXPECT_EQ(store.store(run("b", "Bob", 20, {{1, 4, 2, 95, true}})), Stored::New);
    EXPECT_EQ(store.store(run("c", "Cy", 5, {{1, 4, 2, 99.5, true}, {2, 4, 1, 7, true}})),
              Stored::New);
    auto board = store.board(4, 2, 10);
    ASSERT_EQ(board.size(), 3u);
    EXPECT_EQ(board[0].name, "Cy");
    EXPECT_EQ(board[0].score, 99.5);
    EXPECT_EQ(board[1].name, "Ann") << "as good as Bob, and earlier";
    EXPECT_EQ(board[1].round, 2);
    EXPECT_EQ(board[2].name, "Bob");
    EXPECT_EQ(board[2].rank, 3);
    EXPECT_EQ(store.board(4, 2, 1).size(), 1u);
    EXPECT_EQ(store.board(4, 1, 10).size(), 1u);
}

// What POST /api/runs answers for each entry: the place its name holds, and whether that place
// is the entry's own.
std::vector<std::pair<int, bool>> placings(BoardStore& store, const Submission& submission) {
    EXPECT_EQ(store.store(submission), Stored::New);
    std::vector<std::pair<int, bool>> places;
    for (const Placing& placing : store.placesOf(submission)) {
        places.emplace_back(placing.rank, placing.shown);
    }
    return places;
}

TEST_F(BoardStoreTest, PlacesEachEntryWhereItsNameStandsAndSaysWhetherItIsTheOneShown) {
    BoardStore store(sqliteAt(freshDatabase()));
    using Places = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(placings(store, run("a", "Ann", 10, {{1, 4, 2, 90, true}})), (Places{{1, true}}));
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
    EXPECT_EQ(placings(store, run("f", "Eve", 40, {{1, 4, 2, 85, true}})), (Places{{4, true}}))
        << "as good as Dee, and later";
}

TEST_F(BoardStoreTest, KeepsARunOnceAndForTheNameThatSentItFirst) {
    BoardStore store(sqliteAt(freshDatabase()));
    EXPECT_EQ(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}})), Stored::New);
    EXPECT_EQ(store.store(run("a", "Ann", 11, {{1, 4, 2, 90, true}})), Stored::AlreadyThere);
    EXPECT_EQ(store.store(run("a", "Eve", 12, {{1, 4, 2, 90, true}})), Stored::TakenByAnotherName);
    EXPECT_EQ(store.entryCount(), 1);
    EXPECT_EQ(store.runText("a"), "text of a");
    EXPECT_EQ(store.runText("b"), std::nullopt);
}

TEST_F(BoardStoreTest, AFailedStoreLeavesNothingOfTheRun) {
    BoardStore store(sqliteAt(freshDatabase()));
    // Two entries for one round: the second breaks the key, after the run and one entry went in.
    EXPECT_ANY_THROW(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}, {1, 4, 2, 91, true}})));
    EXPECT_EQ(store.entryCount(), 0);
    EXPECT_EQ(store.runText("a"), std::nullopt);
    EXPECT_EQ(store.store(run("b", "Bob", 20, {{1, 4, 2, 95, true}})), Stored::New);
}

TEST_F(BoardStoreTest, OpensNoMoreConnectionsThanItMayHowManyEverAskAtOnce) {
    std::string path = freshDatabase();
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
    SqliteConnection(path).query("UPDATE board_schema SET version = 99", {});
    EXPECT_THROW(BoardStore newer(sqliteAt(path)), std::runtime_error);
}

// A database the test can make fail: its writes refused as a full disk refuses them, or its
// statements held until released, as a server that stopped answering holds them.
struct Trouble {
    std::atomic<bool> diskFull = false;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    int held = 0;  // statements waiting now

    void hold() {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            holding = false;
        }
        changed.notify_all();
    }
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
            ++trouble_.held;
            trouble_.changed.notify_all();
            trouble_.changed.wait(lock, [&] { return !trouble_.holding; });
            --trouble_.held;
        }
        if (trouble_.diskFull && !sql.starts_with("SELECT") && !sql.starts_with("WITH")) {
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
        return [this] { return std::make_unique<TroubledConnection>(freshDatabase(), trouble_); };
    }
    Trouble trouble_;
};

TEST_F(TroubledStoreTest, AFailedWriteRefusesRunsUntilAWriteSucceedsAgain) {
    BoardStore store(troubled());
    EXPECT_EQ(store.whyNotStoring(), std::nullopt);
    trouble_.diskFull = true;
    EXPECT_THROW(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}})), DatabaseCannotWrite);
    EXPECT_EQ(store.whyNotStoring(), "its last write failed (the disk is full)");
    EXPECT_EQ(store.health(), "its last write failed (the disk is full)");
    EXPECT_EQ(store.board(4, 2, 10).size(), 0u) << "reading still works";
    EXPECT_EQ(store.whyNotStoring(), "its last write failed (the disk is full)")
        << "a read is no sign that writes work";
    trouble_.diskFull = false;
    EXPECT_EQ(store.whyNotStoring(), std::nullopt) << "the probe's write succeeded";
    EXPECT_EQ(store.health(), std::nullopt);
    EXPECT_EQ(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}})), Stored::AlreadyThere)
        << "the probe was the run that could not be stored";
    EXPECT_EQ(store.board(4, 2, 10).size(), 1u);
}

TEST_F(TroubledStoreTest, WhileOneCallerProbesTheOthersHearTheReasonAtOnce) {
    BoardStore store(troubled());
    trouble_.diskFull = true;
    EXPECT_THROW(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}})), DatabaseCannotWrite);
    trouble_.diskFull = false;
    trouble_.hold();
    std::optional<std::string> probed = "not yet";
    std::thread prober([&] { probed = store.whyNotStoring(); });
    trouble_.waitUntilHeld(1);
    EXPECT_EQ(store.whyNotStoring(), "its last write failed (the disk is full)");
    trouble_.release();
    prober.join();
    EXPECT_EQ(probed, std::nullopt);
    EXPECT_EQ(store.whyNotStoring(), std::nullopt);
}

TEST_F(TroubledStoreTest, ACallThatFindsEveryConnectionHeldGivesUpAtItsAnswerTime) {
    BoardStore store(troubled(), 1, std::chrono::milliseconds(50));
    trouble_.hold();
    std::thread holder([&] { store.board(1, 1, 10); });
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
    explicit FilesCannotGrow(rlim_t bytes) {
        previousSignal_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit{bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FilesCannotGrow() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousSignal_);
    }
    FilesCannotGrow(const FilesCannotGrow&) = delete;
    FilesCannotGrow& operator=(const FilesCannotGrow&) = delete;

  private:
    rlimit previous_{};
    sighandler_t previousSignal_;
};

TEST_F(BoardStoreTest, AnSqliteFileThatCannotGrowIsAStoreThatCannotWriteUntilItCan) {
    std::string path = freshDatabase();
    BoardStore store(sqliteAt(path));
    EXPECT_EQ(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}})), Stored::New);
    // Another connection open, as a serving board has: the failed one is not the file's last.
    SqliteConnection reader(path);
    Submission large = run("b", "Bob", 20, {{1, 4, 2, 95, true}});
    large.runText.resize(64 << 10, '1');
    {
        // The journal, where writes go, has room for a small write, not for Bob's run.
        FilesCannotGrow full(std::filesystem::file_size(path + "-wal") + (16 << 10));
        EXPECT_THROW(store.store(large), DatabaseCannotWrite);
        EXPECT_EQ(store.whyNotStoring(), "its last write failed (disk I/O error)")
            << "the probe is the run that failed, not a small write that has room";
        EXPECT_EQ(store.board(4, 2, 10).size(), 1u) << "what is stored can still be read";
    }
    EXPECT_EQ(store.whyNotStoring(), std::nullopt);
    EXPECT_EQ(store.store(large), Stored::AlreadyThere) << "stored by the probe";
    EXPECT_EQ(store.entryCount(), 2);
}

}  // namespace
}  // namespace board
