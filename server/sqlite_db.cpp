#include "sqlite_db.hpp"

#include <chrono>
#include <thread>

#include "log.hpp"
#include "store.hpp"

namespace leaderboard::sqlite {

namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  throw StoreError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Waits for a lock held by another connection for up to 5 s. SQLite's own timed wait sleeps
// ever longer (up to 100 ms at a time), so a writer held up by a short checkpoint overslept it
// many times over: this one looks again every fraction of a millisecond.
int wait_for_lock(void*, int attempts) {
  thread_local std::chrono::steady_clock::time_point since;
  const auto now = std::chrono::steady_clock::now();
  if (attempts == 0) since = now;
  if (now - since > std::chrono::seconds(5)) return 0;
  std::this_thread::sleep_for(std::chrono::microseconds(attempts < 20 ? 50 : 500));
  return 1;
}

}  // namespace

Statement::~Statement() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(sqlite3_db_handle(stmt_), "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    fail(sqlite3_db_handle(stmt_), "bind");
  }
  return *this;
}

Statement& Statement::bind_view(int index, std::string_view value) {
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                        SQLITE_STATIC) != SQLITE_OK) {
    fail(sqlite3_db_handle(stmt_), "bind");
  }
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(sqlite3_db_handle(stmt_), "query");
}

void Statement::run() {
  while (step()) {
  }
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::is_null(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string Statement::text(int column) const {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
               : std::string();
}

Connection::Connection(const std::string& path) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("cannot open " + path + ": " + message);
  }
  sqlite3_busy_handler(db_, wait_for_lock, nullptr);
}

Connection::~Connection() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

Statement Connection::prepare(const char* sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      fail(db_, "prepare");
    }
    it = cache_.emplace(sql, stmt).first;
  }
  return Statement(it->second);
}

void Connection::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw StoreError(message);
  }
}

RowInserts::RowInserts(std::string_view head, int columns, std::string_view tail)
    : columns_(columns) {
  for (std::size_t s = 0; s < sizes.size(); ++s) {
    auto& sql = sql_[s];
    sql = head;
    for (std::size_t row = 0; row < sizes[s]; ++row) {
      sql += row == 0 ? " (" : ", (";
      for (int column = 0; column < columns; ++column) {
        if (column > 0) sql += ", ";
        sql += '?';
        sql += std::to_string(static_cast<int>(row) * columns + column + 1);
      }
      sql += ')';
    }
    if (!tail.empty()) {
      sql += ' ';
      sql += tail;
    }
  }
}

WriteTransaction::WriteTransaction(Connection& db) : db_(db) {
  db_.prepare("BEGIN IMMEDIATE").run();
}

WriteTransaction::~WriteTransaction() {
  // An error such as a full disk may already have rolled the transaction back: then there is
  // nothing to undo, and the error that did it is what gets reported.
  if (done_ || sqlite3_get_autocommit(db_.handle()) != 0) return;
  try {
    db_.prepare("ROLLBACK").run();
  } catch (const StoreError& e) {
    log_error(std::string("rollback failed: ") + e.what());
  }
}

void WriteTransaction::commit() {
  db_.prepare("COMMIT").run();
  done_ = true;
}

Savepoint::Savepoint(Connection& db) : db_(db) {
  // Outside the batch's transaction (an error rolled it back) a savepoint would commit on its
  // own, behind the batch's back: refuse instead.
  if (sqlite3_get_autocommit(db_.handle()) != 0)
    throw StoreError("the write transaction was rolled back");
  db_.prepare("SAVEPOINT job").run();
}

Savepoint::~Savepoint() {
  if (done_ || sqlite3_get_autocommit(db_.handle()) != 0) return;  // an error already undid it all
  try {
    db_.prepare("ROLLBACK TO job").run();
    db_.prepare("RELEASE job").run();
  } catch (const StoreError& e) {
    log_error(std::string("undoing a write failed: ") + e.what());
  }
}

void Savepoint::commit() {
  db_.prepare("RELEASE job").run();
  done_ = true;
}

ReadTransaction::ReadTransaction(Connection& db) : db_(db) { db_.prepare("BEGIN").run(); }

ReadTransaction::~ReadTransaction() {
  try {
    db_.prepare("COMMIT").run();
  } catch (const StoreError& e) {
    log_error(std::string("ending a read failed: ") + e.what());
  }
}

}  // namespace leaderboard::sqlite
