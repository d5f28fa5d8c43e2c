// The database layer: dialect translation, statements, transactions, fault injection, the pool,
// read-only connections and migrations.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "server/db/connection_pool.h"
#include "server/db/dialect.h"
#include "server/db/open_database.h"
#include "server/db/retry.h"
#include "server/db/sqlite_database.h"
#include "server/schema/migrations.h"
#include "server_fixture.h"

namespace servertest {
namespace {

using server::db::Backend;
using server::db::DbError;
using server::db::Dialect;
using server::db::OpenMode;
using server::db::SqliteDatabase;

TEST(DialectTest, TranslatesPortableSql) {
  struct Case {
    Backend backend;
    const char* portable;
    const char* expected;
  };
  const Case cases[] = {
      {Backend::SQLite, "SELECT ?1, ?12 FROM T WHERE A = ?1", "SELECT ?, ?12 FROM T WHERE A = ?1"},
      {Backend::SQLite, "VALUES (?1, ?2, ?3), (?4, ?5, ?6)", "VALUES (?, ?, ?), (?, ?, ?)"},
      {Backend::SQLite, "WHERE A = ?2 AND B = ?1 AND C = ?3", "WHERE A = ?2 AND B = ?1 AND C = ?"},
      {Backend::PostgreSQL, "SELECT ?1, ?12 FROM T WHERE A = ?1",
       "SELECT $1, $12 FROM T WHERE A = $1"},
      {Backend::PostgreSQL, "SELECT '?1', \"?2\" FROM T WHERE A = ?3",
       "SELECT '?1', \"?2\" FROM T WHERE A = $3"},
      {Backend::PostgreSQL, "SELECT 'it''s ?1' WHERE B = ?2", "SELECT 'it''s ?1' WHERE B = $2"},
      {Backend::SQLite, "CREATE TABLE X (ID {AUTOKEY})",
       "CREATE TABLE X (ID INTEGER PRIMARY KEY AUTOINCREMENT)"},
      {Backend::PostgreSQL, "CREATE TABLE X (ID {AUTOKEY})",
       "CREATE TABLE X (ID BIGSERIAL PRIMARY KEY)"},
      {Backend::PostgreSQL, "SELECT A ? B", "SELECT A ? B"},
      {Backend::PostgreSQL, "CREATE TABLE X (A VARCHAR(10) NOT NULL, B CHAR (1), C INTEGER)",
       "CREATE TABLE X (A VARCHAR(10) COLLATE \"C\" NOT NULL, B VARCHAR(1) COLLATE \"C\", C "
       "BIGINT)"},
      {Backend::PostgreSQL, "SELECT CAST(N AS INTEGER), MYCHAR(1), 'CHAR(2)' FROM INTEGERS",
       "SELECT CAST(N AS BIGINT), MYCHAR(1), 'CHAR(2)' FROM INTEGERS"},
      {Backend::SQLite, "CREATE TABLE X (A VARCHAR(10), C INTEGER)",
       "CREATE TABLE X (A VARCHAR(10), C INTEGER)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.portable);
    EXPECT_EQ(Dialect(c.backend).translate(c.portable), c.expected);
  }
  EXPECT_EQ(Dialect::sqlite().beginWrite(), "BEGIN IMMEDIATE");
  EXPECT_EQ(Dialect::postgres().beginWrite(), "BEGIN");
  EXPECT_EQ(Dialect::sqlite().upsert("T", {"A", "B", "C"}, {"A"}),
            "INSERT INTO T (A, B, C) VALUES (?1, ?2, ?3) ON CONFLICT (A) DO UPDATE SET B = "
            "excluded.B, C = excluded.C");
  EXPECT_EQ(Dialect::sqlite().upsert("T", {"A"}, {"A"}),
            "INSERT INTO T (A) VALUES (?1) ON CONFLICT (A) DO NOTHING");
  EXPECT_EQ(Dialect::postgres().addDays("DTPROCESSO", "QTDIABLOQCAR"),
            "(DTPROCESSO + QTDIABLOQCAR)");
}

TEST(OpenDatabaseTest, LocationsAndTheirPasswords) {
  struct Case {
    const char* location;
    bool postgres;
    const char* redacted;
  };
  const Case cases[] = {
      {"/var/lib/menucost/demo.db", false, "/var/lib/menucost/demo.db"},
      {"postgres.db", false, "postgres.db"},
      {"postgresql://menu:s3cret@db.local:5432/menucost", true,
       "postgresql://menu:***@db.local:5432/menucost"},
      {"postgres://menu@db.local/menucost", true, "postgres://menu@db.local/menucost"},
      {"postgresql:///menucost?host=/run/pg&password=s3cret&user=menu", true,
       "postgresql:///menucost?host=/run/pg&password=***&user=menu"},
      {"postgresql://db.local/a@b", true, "postgresql://db.local/a@b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    EXPECT_EQ(server::db::isPostgresUrl(c.location), c.postgres);
    EXPECT_EQ(server::db::redactedLocation(c.location), c.redacted);
  }
}

TEST(RetryTest, RunsATransactionAgainOnlyAfterAConflict) {
  struct Case {
    const char* label;
    std::vector<const char*> failures;  // SQLSTATE of each failing attempt, in order
    int attempts;
    const char* error;  // "" when it ends well
  };
  const Case cases[] = {
      {"no failure", {}, 1, ""},
      {"a deadlock, then done", {DbError::kDeadlock}, 2, ""},
      {"two serialization failures, then done",
       {DbError::kSerializationFailure, DbError::kSerializationFailure},
       3,
       ""},
      {"conflicts every time",
       {DbError::kSerializationFailure, DbError::kDeadlock, DbError::kSerializationFailure},
       3,
       server::db::kConflictMessage},
      {"a key already taken is no conflict", {DbError::kUniqueViolation}, 1, "taken"},
      {"nor is a failure without a code", {""}, 1, "taken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    int attempts = 0;
    std::string error;
    try {
      int result = server::db::retryTransient([&] {
        ++attempts;
        if (static_cast<size_t>(attempts) <= c.failures.size()) {
          throw DbError("taken", c.failures[static_cast<size_t>(attempts - 1)]);
        }
        return 7;
      });
      EXPECT_EQ(result, 7);
    } catch (const DbError& e) {
      error = e.what();
    }
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(error, c.error);
  }
}

// What every backend must keep exactly: doubles bit for bit, 64-bit integers, texts, NULLs.
TEST(BackendTest, ValuesComeBackExactly) {
  auto db = openMemory();
  db->exec(
      "CREATE TABLE V (K INTEGER NOT NULL PRIMARY KEY, D DOUBLE PRECISION, I BIGINT,"
      " T VARCHAR(40))");
  const double doubles[] = {0.1,
                            1.0 / 3.0,
                            2.0 / 3.0 * 1e-5,
                            123456789.12345679,
                            std::nextafter(1.0, 2.0),
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            -4.35e-7,
                            0.000005,
                            46097.999999999993};
  const int64_t integers[] = {0, -1, (int64_t{1} << 53) + 1, std::numeric_limits<int64_t>::max(),
                              std::numeric_limits<int64_t>::min()};
  const char* texts[] = {"", "it's", "ÁRVORE ção", "a\"b;c", "?1 $1 {AUTOKEY}"};
  auto put = db->prepare("INSERT INTO V (K, D, I, T) VALUES (?1, ?2, ?3, ?4)");
  int k = 0;
  for (double d : doubles) {
    put->bindInt(1, ++k);
    put->bindReal(2, d);
    put->bindInt(3, integers[static_cast<size_t>(k) % std::size(integers)]);
    put->bindText(4, texts[static_cast<size_t>(k) % std::size(texts)]);
    put->run();
  }
  put->bindInt(1, ++k);
  put->bindNull(2);
  put->bindNull(3);
  put->bindNull(4);
  put->run();

  auto get = db->prepare("SELECT D, I, T FROM V WHERE K = ?1");
  auto byValue = db->prepare("SELECT COUNT(*) FROM V WHERE D = ?1");
  for (int i = 1; i <= static_cast<int>(std::size(doubles)); ++i) {
    double expected = doubles[i - 1];
    SCOPED_TRACE(expected);
    get->bindInt(1, i);
    ASSERT_TRUE(get->step());
    double read = get->real(0);
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << read;
    EXPECT_EQ(get->integer(1), integers[static_cast<size_t>(i) % std::size(integers)]);
    EXPECT_EQ(get->text(2), texts[static_cast<size_t>(i) % std::size(texts)]);
    get->reset();
    // A bound double finds the stored one: both went through unchanged.
    byValue->bindReal(1, expected);
    ASSERT_TRUE(byValue->step());
    EXPECT_EQ(byValue->integer(0), 1);
    byValue->reset();
  }
  get->bindInt(1, k);
  ASSERT_TRUE(get->step());
  EXPECT_TRUE(get->isNull(0) && get->isNull(1) && get->isNull(2));
  EXPECT_EQ(get->real(0), 0.0);
  EXPECT_EQ(get->integer(1), 0);
  EXPECT_EQ(get->text(2), "");
}

TEST(BackendTest, ChangedRowsAndFailuresByKind) {
  auto db = openMemory();
  db->exec("CREATE TABLE C (K VARCHAR(4) NOT NULL PRIMARY KEY, N INTEGER NOT NULL)");
  db->exec("INSERT INTO C VALUES ('a', 1), ('b', 1), ('c', 2)");
  EXPECT_EQ(db->changes(), 3);
  auto update = db->prepare("UPDATE C SET N = N + 10 WHERE N = ?1");
  update->bindInt(1, 1);
  update->run();
  EXPECT_EQ(db->changes(), 2);
  // A query leaves the count of the last write alone.
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM C"), 3);
  EXPECT_EQ(db->changes(), 2);
  auto none = db->prepare("DELETE FROM C WHERE K = ?1");
  none->bindText(1, "zz");
  none->run();
  EXPECT_EQ(db->changes(), 0);

  try {
    db->exec("INSERT INTO C VALUES ('a', 5)");
    ADD_FAILURE() << "a duplicate key went in";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.uniqueViolation()) << e.sqlState();
    EXPECT_FALSE(e.transient());
  }
  EXPECT_THROW(db->exec("INSERT INTO C VALUES (NULL, 5)"), DbError);
  EXPECT_THROW(db->prepare("SELECT NOPE FROM C"), DbError);
  EXPECT_NE(db->lastError(), "");
}

// Both backends order texts by their bytes: upper case before lower case, accented letters
// last, whatever the database's language.
TEST(BackendTest, TextsSortTheSameOnEveryBackend) {
  auto db = openMemory();
  db->exec("CREATE TABLE S (T VARCHAR(10) NOT NULL)");
  db->exec(
      "INSERT INTO S VALUES ('b'), ('Á'), ('a'), ('B'), ('é'), ('e'), ('A'), ('Z'), ('ab'),"
      " ('a b')");
  std::string order;
  auto st = db->prepare("SELECT T FROM S ORDER BY T");
  while (st->step())
    order += st->text(0) + "|";
  EXPECT_EQ(order, "A|B|Z|a|a b|ab|b|e|Á|é|");
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM S WHERE T > 'Z'"), 7);
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM S WHERE T = 'a'"), 1);
}

// A read transaction sees one snapshot: another connection's commit shows only after it ends.
TEST(BackendTest, AReadTransactionReadsOneSnapshot) {
  auto shared = openShared("snapshot-read");
  auto writer = shared.connect();
  loadSmallFixture(*writer);
  const std::string count = "SELECT COUNT(*) FROM FERIFILI";
  {
    server::db::ReadTransaction read(*shared);
    EXPECT_EQ(scalar(*shared, count), 1);
    writer->exec("INSERT INTO FERIFILI VALUES ('0001', 46100, 'OUTRO')");
    EXPECT_EQ(scalar(*shared, count), 1);
  }
  EXPECT_FALSE(shared->inTransaction());
  EXPECT_EQ(scalar(*shared, count), 2);
}

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = SqliteDatabase::open(":memory:", OpenMode::Create);
    db_->exec("CREATE TABLE T (K INTEGER PRIMARY KEY, V VARCHAR(10), D DOUBLE PRECISION)");
  }
  int64_t count() { return scalar(*db_, "SELECT COUNT(*) FROM T"); }
  void insert(int k) {
    auto st = db_->prepare("INSERT INTO T (K, V, D) VALUES (?1, ?2, ?3)");
    st->bindInt(1, k);
    st->bindText(2, "v" + std::to_string(k));
    st->bindReal(3, k / 4.0);
    st->run();
  }
  std::unique_ptr<SqliteDatabase> db_;
};

TEST_F(SqliteTest, StatementsBindStepAndRead) {
  insert(1);
  insert(2);
  auto st = db_->prepare("SELECT K, V, D, NULL FROM T WHERE K >= ?1 ORDER BY K");
  st->bindInt(1, 2);
  ASSERT_TRUE(st->step());
  EXPECT_EQ(st->integer(0), 2);
  EXPECT_EQ(st->text(1), "v2");
  EXPECT_DOUBLE_EQ(st->real(2), 0.5);
  EXPECT_TRUE(st->isNull(3));
  EXPECT_EQ(st->text(3), "");
  EXPECT_FALSE(st->step());
  st->reset();
  st->bindInt(1, 1);
  int rows = 0;
  while (st->step())
    ++rows;
  EXPECT_EQ(rows, 2);
  EXPECT_THROW(db_->prepare("SELEC nonsense"), DbError);
  EXPECT_THROW(insert(1), DbError);  // duplicate key
  EXPECT_FALSE(db_->lastError().empty());
}

TEST_F(SqliteTest, TransactionsCommitOrRollBack) {
  {
    server::db::Transaction tx(*db_);
    insert(1);
  }
  EXPECT_EQ(count(), 0);
  {
    server::db::Transaction tx(*db_);
    insert(2);
    tx.commit();
  }
  EXPECT_EQ(count(), 1);
  db_->begin();
  EXPECT_THROW(db_->begin(), DbError);
  db_->rollback();
  EXPECT_FALSE(db_->inTransaction());
}

TEST_F(SqliteTest, FaultInjectionFailsTheNthStatementOnce) {
  struct Case {
    int n;
    int64_t rowsAfter;  // of five inserts, the n-th fails
  };
  for (const auto& c : {Case{1, 4}, Case{3, 4}, Case{5, 4}, Case{7, 5}}) {
    SCOPED_TRACE(c.n);
    SetUp();
    db_->failNthStatement(c.n);
    int failures = 0;
    for (int k = 1; k <= 5; ++k) {
      try {
        insert(k);
      } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), "injected fault");
        ++failures;
      }
    }
    db_->failNthStatement(0);
    EXPECT_EQ(failures, c.n <= 5 ? 1 : 0);
    EXPECT_EQ(count(), c.rowsAfter);
  }
  // A failed commit leaves the transaction to be rolled back: nothing is written.
  SetUp();
  db_->begin();
  insert(9);
  db_->failNthStatement(1);
  EXPECT_THROW(db_->commit(), DbError);
  EXPECT_TRUE(db_->inTransaction());
  db_->rollback();
  EXPECT_EQ(count(), 0);
}

TEST_F(SqliteTest, ReusedStatementsStartAsFreshOnes) {
  insert(1);
  insert(2);
  const char* sql = "SELECT COUNT(*), ?1 IS NULL FROM T WHERE K >= ?1";
  {
    auto st = db_->prepare(sql);
    st->bindInt(1, 2);
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->integer(0), 1);
  }
  size_t idle = db_->idleStatements();
  EXPECT_GE(idle, 1u);
  struct Case {
    const char* label;
    bool bind;
    int64_t count;
    int64_t unbound;
  };
  // Taken from the cache: nothing of the last use's binding or position carries over.
  for (const auto& c : {Case{"unbound reads NULL", false, 0, 1}, Case{"bound", true, 2, 0}}) {
    SCOPED_TRACE(c.label);
    auto st = db_->prepare(sql);
    EXPECT_EQ(db_->idleStatements(), idle - 1);
    if (c.bind) st->bindInt(1, 1);
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->integer(0), c.count);
    EXPECT_EQ(st->integer(1), c.unbound);
    EXPECT_FALSE(st->step());
  }
  // Two at once of the same text are two statements.
  auto a = db_->prepare("SELECT K FROM T ORDER BY K");
  auto b = db_->prepare("SELECT K FROM T ORDER BY K");
  ASSERT_TRUE(a->step() && b->step() && b->step());
  EXPECT_EQ(a->integer(0), 1);
  EXPECT_EQ(b->integer(0), 2);
  // A schema change recompiles a kept statement.
  a.reset();
  b.reset();
  db_->exec("ALTER TABLE T ADD COLUMN E INTEGER");
  auto all = db_->prepare("SELECT * FROM T");
  ASSERT_TRUE(all->step());
  EXPECT_EQ(all->columnCount(), 4);
}

TEST_F(SqliteTest, KeptStatementsStayBounded) {
  for (int i = 0; i < 3 * static_cast<int>(SqliteDatabase::kMaxIdleStatements); ++i) {
    auto st = db_->prepare("SELECT " + std::to_string(i) + " + ?1");
    st->bindInt(1, 1);
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->integer(0), i + 1);
    ASSERT_LE(db_->idleStatements(), SqliteDatabase::kMaxIdleStatements);
  }
}

// A statement left half-way through its rows and kept for reuse must not pin the connection to
// an old snapshot: writes by other connections are seen by the next statement.
TEST(StatementCacheTest, AKeptStatementHoldsNoSnapshot) {
  std::string path = tempDatabasePath("snapshot");
  auto reader = connectTo(path, OpenMode::Create);
  reader->exec("CREATE TABLE C (N INTEGER NOT NULL)");
  reader->exec("INSERT INTO C VALUES (1), (2)");
  auto writer = connectTo(path);
  const char* count = "SELECT COUNT(*) FROM C";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    {
      auto rows = reader->prepare("SELECT N FROM C");
      ASSERT_TRUE(rows->step());  // abandoned with rows left
    }
    writer->exec("INSERT INTO C VALUES (9)");
    EXPECT_EQ(scalar(*reader, count), 3 + round);
  }
}

TEST(ConnectionPoolTest, LendsEachConnectionToOneThreadAtATime) {
  std::string path = tempDatabasePath("pool");
  {
    auto db = connectTo(path, OpenMode::Create);
    db->exec("CREATE TABLE C (N INTEGER NOT NULL)");
    db->exec("INSERT INTO C VALUES (0)");
  }
  std::atomic<int> opened{0};
  server::db::ConnectionPool pool(
      [&] {
        ++opened;
        return connectTo(path);
      },
      3);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        auto db = pool.acquire();
        server::db::Transaction tx(*db);
        db->exec("UPDATE C SET N = N + 1");
        tx.commit();
      }
    });
  }
  for (auto& t : threads)
    t.join();
  auto db = pool.acquire();
  EXPECT_EQ(scalar(*db, "SELECT N FROM C"), 200);
  EXPECT_LE(opened.load(), 3);
  // A lease returned with an open transaction comes back clean.
  {
    auto lease = pool.acquire();
    lease->begin();
    lease->exec("UPDATE C SET N = 0");
  }
  EXPECT_EQ(scalar(*pool.acquire(), "SELECT N FROM C"), 200);
}

TEST(ReadOnlyTest, RefusesWritesAndMissingFiles) {
  std::string path = tempDatabasePath("readonly");
  {
    auto db = connectTo(path, OpenMode::Create);
    server::schema::migrate(*db, 1);
    loadSmallFixture(*db);
  }
  auto ro = connectTo(path, OpenMode::ReadOnly);
  EXPECT_TRUE(ro->readOnly());
  EXPECT_EQ(scalar(*ro, "SELECT COUNT(*) FROM FILIAL"), 2);
  EXPECT_THROW(ro->exec("DELETE FROM FILIAL"), DbError);
  // A read transaction of a read-only connection reads, and refuses writes too.
  ro->beginRead();
  EXPECT_EQ(scalar(*ro, "SELECT COUNT(*) FROM SERVICO"), 2);
  EXPECT_THROW(ro->exec("UPDATE FILIAL SET NMFILIAL = 'X'"), DbError);
  ro->rollback();
  EXPECT_THROW(connectTo(path + ".missing", OpenMode::ReadOnly), DbError);
  EXPECT_THROW(connectTo(path + ".missing", OpenMode::ReadWrite), DbError);
}

TEST(MigrationsTest, CreateTheSchemaOnceAndAreIdempotentOnAnExistingFile) {
  std::string path = tempDatabasePath("migrations");
  {
    auto db = connectTo(path, OpenMode::Create);
    EXPECT_EQ(server::schema::currentVersion(*db), 0);
    server::schema::migrate(*db, 100);
    EXPECT_EQ(server::schema::currentVersion(*db), server::schema::latestVersion());
    loadSmallFixture(*db);
  }
  auto db = connectTo(path);
  const char* countObjects =
      onPostgres()
          ? "SELECT COUNT(*) FROM pg_class WHERE relnamespace = current_schema()::regnamespace"
          : "SELECT COUNT(*) FROM sqlite_master";
  int64_t tables = scalar(*db, countObjects);
  server::schema::migrate(*db, 200);
  server::schema::migrate(*db, 300);
  EXPECT_EQ(scalar(*db, countObjects), tables);
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM schema_version"), server::schema::latestVersion());
  EXPECT_EQ(scalar(*db, "SELECT MAX(applied_at) FROM schema_version"), 100);
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM CARDAPIO"), 5);
  if (!onPostgres()) {
    EXPECT_EQ(scalar(*db, "PRAGMA foreign_keys"), 1);
    auto st = db->prepare("PRAGMA journal_mode");
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->text(0), "wal");
  }

  db->exec("INSERT INTO schema_version VALUES (99, 'from the future', 1)");
  EXPECT_THROW(server::schema::migrate(*db, 400), DbError);
}

TEST(MigrationsTest, ForeignKeysHoldTheMenuToItsDishes) {
  auto db = openMemory();
  loadSmallFixture(*db);
  EXPECT_THROW(db->exec("INSERT INTO CARDAPIO VALUES ('0001', '00001', 46097, 'P', 'NOPE', '',"
                        " 1, 1, 1)"),
               DbError);
  // Deleting a work-table key takes its rows along.
  db->exec(
      "INSERT INTO CONSPLANCHAVE (CDCONSPLAN, CDFILIAL, CDSERVFILI, DTCRIACAO)"
      " VALUES ('K', '0001', '00001', 1);"
      "INSERT INTO CONSPLAN VALUES ('K', 46097, '1001', 1, 1, 'N', NULL, NULL)");
  db->exec("DELETE FROM CONSPLANCHAVE");
  EXPECT_EQ(scalar(*db, "SELECT COUNT(*) FROM CONSPLAN"), 0);
}

}  // namespace
}  // namespace servertest
