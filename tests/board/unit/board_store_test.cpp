/*
 * Checks the board's storage against real SQLite files. Each test gives BoardStore a factory
 * instead of an open connection, so the store decides when to connect, and a test can count the
 * connections or open the same file again. Runs go in through store(), whose answer tells a new
 * run from a repeated one, and are read back as ranked entries, as counts or as text. Entries are
 * written in the order round, minigame, level, score, best.
 */
#include "board/board_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "board/sqlite_connection.h"

namespace board {
namespace {

// Each test's database in a folder of its own, removed afterwards.
class BoardStoreTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the string must be writable and afterwards
        // holds the real folder name.
        folder_ = (std::filesystem::temp_directory_path() / "board-store-XXXXXX").string();
        if (!mkdtemp(folder_.data())) throw std::runtime_error("no temporary folder");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string freshDatabase() const { return folder_ + "/board.sqlite"; }

  private:
    std::string folder_;
};

// The path is captured by value because the store may call the factory long after this function
// returns. Each call opens another connection to the same file.
BoardStore::ConnectionFactory sqliteAt(const std::string& path) {
    return [path] { return std::make_unique<SqliteConnection>(path); };
}

Submission run(const std::string& id, const std::string& name, std::int64_t at,
               std::vector<Entry> entries) {
    // The text is made from the id, so a test can tell whose text it got back.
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
    // Minigame 4 at level 2, at most ten rows: Cy has 99.5, Ann 95 from her second round at time
    // 10, Bob 95 at time 20. Cy's 7 belongs to level 1 and stays out.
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
    // Only Cy's 99.5 beats 96, so Dee would come second, ahead of the two 95s.
    EXPECT_EQ(store.rankOf("Dee", {1, 4, 2, 96, true}, 30), 2);
    EXPECT_EQ(store.rankOf("Cy", {1, 4, 2, 96, true}, 30), 1) << "a name is not ahead of itself";
}

TEST_F(BoardStoreTest, KeepsARunOnceAndForTheNameThatSentItFirst) {
    BoardStore store(sqliteAt(freshDatabase()));
    EXPECT_EQ(store.store(run("a", "Ann", 10, {{1, 4, 2, 90, true}})), Stored::New);
    // The id alone makes a run the same one; the name then decides between a harmless repeat and a
    // refusal.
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
    // The run and its entries must go in as one transaction, or the first entry would still be
    // counted here.
    EXPECT_EQ(store.entryCount(), 0);
    EXPECT_EQ(store.runText("a"), std::nullopt);
    // The same store must still work after the failure, with no transaction left open on its
    // connection.
    EXPECT_EQ(store.store(run("b", "Bob", 20, {{1, 4, 2, 95, true}})), Stored::New);
}

TEST_F(BoardStoreTest, OpensNoMoreConnectionsThanItMayHowManyEverAskAtOnce) {
    std::string path = freshDatabase();
    // Declared before the store, whose factory refers to it, so that it outlives the store. It is
    // atomic because several threads may open connections at once.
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
    // The count is final only once every asker is done, and the threads use the store until then.
    for (std::thread& asker : askers) asker.join();
    EXPECT_LE(opened, 2);
}

TEST_F(BoardStoreTest, MigratesOnceAndRefusesADatabaseOfANewerBoard) {
    std::string path = freshDatabase();
    {
        // The inner scope closes this store, so the next one has to find the run in the file.
        BoardStore first(sqliteAt(path));
        first.store(run("a", "Ann", 10, {{1, 1, 1, 3, true}}));
    }
    {
        BoardStore again(sqliteAt(path));
        EXPECT_EQ(again.entryCount(), 1) << "opening again keeps what was stored";
    }
    SqliteConnection(path).query("UPDATE board_schema SET version = 99", {});
    // The constructor itself must throw, so the schema version has to be checked on opening,
    // before any query is asked for.
    EXPECT_THROW(BoardStore newer(sqliteAt(path)), std::runtime_error);
}

}  // namespace
}  // namespace board
