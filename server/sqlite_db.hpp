#pragma once
// A thin RAII layer over the SQLite C API: a connection with a cache of prepared statements,
// and a statement handle that resets itself when it goes out of scope. Only prepared
// statements with bound parameters touch request data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace leaderboard::sqlite {

class Statement {
 public:
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view value);  // copies the text
  // Binds the text without a copy: it must stay in place until the statement is done with.
  Statement& bind_view(int index, std::string_view value);

  // True while there is a row to read; throws StoreError on failure.
  bool step();
  void run();  // steps to completion, ignoring rows

  std::int64_t integer(int column) const;
  bool is_null(int column) const;
  std::string text(int column) const;

 private:
  sqlite3_stmt* stmt_;
};

class Connection {
 public:
  explicit Connection(const std::string& path);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // sql must outlive the connection (a string literal): it keys the statement cache.
  Statement prepare(const char* sql);
  void exec(const char* sql);  // fixed SQL only, never request data
  sqlite3* handle() { return db_; }
  // Rows the last finished INSERT, UPDATE or DELETE changed, and the last inserted rowid. (A
  // RETURNING clause instead costs a temporary table per run.)
  std::int64_t changes() { return sqlite3_changes64(db_); }
  std::int64_t last_insert_id() { return sqlite3_last_insert_rowid(db_); }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

// One INSERT of many rows in a few statements: of 32, then 8, then single rows, each statement
// stepped once. A row costs a statement's set-up and tear-down when inserted on its own, about
// as much as inserting it. Instances must outlive the connections they run on (their SQL keys
// the connection's statement cache): keep them static.
class RowInserts {
 public:
  // head: "INSERT INTO t(a, b) VALUES"; tail: what follows the rows (an upsert clause), or "".
  RowInserts(std::string_view head, int columns, std::string_view tail = "");
  RowInserts(const RowInserts&) = delete;
  RowInserts& operator=(const RowInserts&) = delete;

  // Inserts rows [0, count); bind_row(statement, first parameter, row) binds one row's
  // columns from that parameter on.
  template <class BindRow>
  void insert(Connection& db, std::size_t count, BindRow bind_row) const;

 private:
  static constexpr std::array<std::size_t, 3> sizes{32, 8, 1};
  int columns_;
  std::array<std::string, sizes.size()> sql_;
};

template <class BindRow>
void RowInserts::insert(Connection& db, std::size_t count, BindRow bind_row) const {
  std::size_t row = 0;
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    while (count - row >= sizes[s]) {
      auto stmt = db.prepare(sql_[s].c_str());
      for (std::size_t i = 0; i < sizes[s]; ++i)
        bind_row(stmt, static_cast<int>(i) * columns_ + 1, row + i);
      stmt.run();
      row += sizes[s];
    }
  }
}

// BEGIN IMMEDIATE ... COMMIT; rolls back unless commit() was reached.
class WriteTransaction {
 public:
  explicit WriteTransaction(Connection& db);
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction();
  void commit();

 private:
  Connection& db_;
  bool done_ = false;
};

// SAVEPOINT ... RELEASE inside the write queue's batch transaction: one job's writes, undone
// on their own (ROLLBACK TO) unless commit() was reached, without touching the other jobs'.
class Savepoint {
 public:
  explicit Savepoint(Connection& db);
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  ~Savepoint();
  void commit();

 private:
  Connection& db_;
  bool done_ = false;
};

// A read snapshot: every query between begin and end sees the same committed state.
class ReadTransaction {
 public:
  explicit ReadTransaction(Connection& db);
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;
  ~ReadTransaction();

 private:
  Connection& db_;
};

}  // namespace leaderboard::sqlite
