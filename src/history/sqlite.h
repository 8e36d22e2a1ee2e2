#pragma once

#include <QString>

#include <sqlite3.h>

#include <memory>

namespace vexlo::sql {

// Thin owners of SQLite handles. Every statement is prepared with parameters; values are never pasted
// into SQL text.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    bool valid() const { return _stmt != nullptr; }
    void bind(int index, const QString& value);
    void bind(int index, double value);
    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, qint64(value)); }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    void reset();

    QString text(int column) const;
    double real(int column) const;
    qint64 integer(int column) const;

private:
    sqlite3_stmt* _stmt = nullptr;
};

class Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database() { close(); }

    // Opens (creating) the file read-write, or read-only through a URI; returns an SQLite result code.
    int open(const QString& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    void close();
    bool is_open() const { return _db != nullptr; }
    sqlite3* handle() const { return _db; }

    // Runs SQL without parameters (pragmas, schema, transactions); returns an SQLite result code.
    int exec(const char* sql);
    QString last_error() const;

private:
    sqlite3* _db = nullptr;
};

// True for result codes that mean the file is not a usable database (as opposed to being busy,
// locked, read-only or unreachable for the moment).
bool is_damaged_database_error(int code);

} // namespace vexlo::sql
