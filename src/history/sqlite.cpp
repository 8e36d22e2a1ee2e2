#include "history/sqlite.h"

#include <QFile>

namespace vexlo::sql {

Statement::Statement(sqlite3* db, const char* sql)
{
    if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(_stmt);
        _stmt = nullptr;
    }
}

Statement::Statement(Statement&& other) noexcept
    : _stmt(other._stmt)
{
    other._stmt = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(_stmt);
        _stmt = other._stmt;
        other._stmt = nullptr;
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(_stmt);
}

void Statement::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, double value)
{
    sqlite3_bind_double(_stmt, index, value);
}

void Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(_stmt, index, value);
}

int Statement::step()
{
    return _stmt ? sqlite3_step(_stmt) : SQLITE_MISUSE;
}

void Statement::reset()
{
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(_stmt, column)) : QString();
}

double Statement::real(int column) const
{
    return sqlite3_column_double(_stmt, column);
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(_stmt, column);
}

int Database::open(const QString& path, int flags)
{
    close();
    const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &_db, flags | SQLITE_OPEN_URI, nullptr);
    if (code != SQLITE_OK) {
        close();
        return code;
    }
    sqlite3_busy_timeout(_db, 2000);
    sqlite3_extended_result_codes(_db, 0);
    return SQLITE_OK;
}

void Database::close()
{
    if (_db) {
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

int Database::exec(const char* sql)
{
    return _db ? sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) : SQLITE_MISUSE;
}

QString Database::last_error() const
{
    return _db ? QString::fromUtf8(sqlite3_errmsg(_db)) : QString();
}

bool is_damaged_database_error(int code)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR: // e.g. an incompatible table of the same name
        return true;
    default:
        return false;
    }
}

} // namespace vexlo::sql
