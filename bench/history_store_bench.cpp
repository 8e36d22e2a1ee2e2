// History database figures: loading a full history, flushing one changed entry, and the start-up of the
// program with a full history.

#include "bench_util.h"
#include "history/history_store.h"
#include "settings/paths.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

using namespace vexlo;

namespace {

struct RawRow {
    QString storage_key, kind, content, digest, source_device, server_id, category, favorite_hotkey, rich_html,
        remote_file_name, original_name;
    double created = 0, favorite_created = 0;
    qint64 is_favorite = 0, is_thumbnail = 0, size_bytes = 0;
};

// The reference for loading: the same SELECT read into a vector, nothing else.
std::vector<RawRow> bare_select(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
        "SELECT storage_key, kind, content, created, digest, source_device, server_id, category, "
        "is_favorite, favorite_hotkey, rich_html, remote_file_name, is_thumbnail, favorite_created, "
        "original_name, size_bytes FROM clips ORDER BY created DESC, rowid DESC",
        -1, &stmt, nullptr);
    std::vector<RawRow> rows;
    const auto text = [stmt](int c) {
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
    };
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        RawRow row;
        row.storage_key = text(0);
        row.kind = text(1);
        row.content = text(2);
        row.created = sqlite3_column_double(stmt, 3);
        row.digest = text(4);
        row.source_device = text(5);
        row.server_id = text(6);
        row.category = text(7);
        row.is_favorite = sqlite3_column_int64(stmt, 8);
        row.favorite_hotkey = text(9);
        row.rich_html = text(10);
        row.remote_file_name = text(11);
        row.is_thumbnail = sqlite3_column_int64(stmt, 12);
        row.favorite_created = sqlite3_column_double(stmt, 13);
        row.original_name = text(14);
        row.size_bytes = sqlite3_column_int64(stmt, 15);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The reference for flushing: the same upsert of one clip row (all sixteen columns, as the store writes
// it) in its own transaction on an open connection, with no diffing around it.
double raw_upsert_ms(const QString& path, int repetitions)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO clips(storage_key, kind, content, created, digest, source_device, server_id, category, "
        "is_favorite, favorite_hotkey, rich_html, remote_file_name, is_thumbnail, favorite_created, original_name, "
        "size_bytes) VALUES('bench-raw', 'text', ?, 1700000000.5, 'd', 'bench-pc', '', 'other', 0, '', '', '', 0, "
        "0, '', 0) ON CONFLICT(storage_key) DO UPDATE SET kind=excluded.kind, content=excluded.content, "
        "created=excluded.created, digest=excluded.digest, source_device=excluded.source_device, "
        "server_id=excluded.server_id, category=excluded.category, is_favorite=excluded.is_favorite, "
        "favorite_hotkey=excluded.favorite_hotkey, rich_html=excluded.rich_html, "
        "remote_file_name=excluded.remote_file_name, is_thumbnail=excluded.is_thumbnail, "
        "favorite_created=excluded.favorite_created, original_name=excluded.original_name, "
        "size_bytes=excluded.size_bytes",
        -1, &stmt, nullptr);
    int counter = 0;
    const double ms = bench::median_ms(repetitions, [&] {
        const QByteArray content = QByteArray("raw ") + QByteArray::number(++counter);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(stmt, 1, content.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
    sqlite3_exec(db, "DELETE FROM clips WHERE storage_key='bench-raw'", nullptr, nullptr, nullptr);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ms;
}

void fill_history(int texts, int favorites)
{
    HistoryStore store;
    for (int i = 0; i < texts + favorites; ++i) {
        auto item = make_clip_item(ClipKind::text,
            QStringLiteral("Entry %1: a copied sentence of ordinary length for the history.").arg(i),
            1'700'000'000.0 + i, QString::number(i).repeated(64).left(64));
        item->source_device = QStringLiteral("bench-pc");
        item->category = QStringLiteral("other");
        if (i < favorites) {
            item->is_favorite = true;
            item->favorite_created = 1'700'000'000.0 + i;
        }
        store.items.prepend(item);
    }
    store.save();
    store.close();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::print_header("history_store_bench");
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", QFile::encodeName(home.path()));
    fill_history(2000, 100);

    const double reference = bench::median_ms(21, [] { bare_select(history_db_file()); });
    const double load = bench::median_ms(21, [] { HistoryStore store; });
    bench::print_ratio(QStringLiteral("load 2000 entries + 100 favourites"), load, reference,
        QStringLiteral("bare SELECT into a vector"), 2.0);

    {
        HistoryStore store;
        int counter = 0;
        // The way the store's callers change an entry: through `update`, so the flush knows the one row.
        const double flush = bench::median_ms(
            51, [&] { store.flush_save(); },
            [&] {
                store.update(store.items[1000],
                    [&](ClipItem& item) { item.content = QStringLiteral("changed %1").arg(++counter); });
            });
        const int rows = store.last_flush_writes();
        // A change the store was not told about (`save` alone): every entry is compared.
        const double compared = bench::median_ms(
            51, [&] { store.flush_save(); },
            [&] {
                store.items[1000]->content = QStringLiteral("changed %1").arg(++counter);
                store.save();
            });
        const double raw = raw_upsert_ms(history_db_file(), 51);
        bench::print_ratio(QStringLiteral("flush after one changed entry of 2100"), flush, raw,
            QStringLiteral("one raw upsert transaction"), 1.5);
        bench::print_figure(QStringLiteral("rows written by that flush"), rows, QStringLiteral("rows"));
        bench::print_ratio(QStringLiteral("flush after one entry of 2100 changed behind the store's back"), compared,
            raw, QStringLiteral("one raw upsert transaction"));
    }

    const QString executable = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/vexlo");
    if (QFile::exists(executable)) {
        const QString autostart = home.path() + QStringLiteral("/config/autostart/vexlo.desktop");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
        QDir().mkpath(home.path() + QStringLiteral("/runtime"));
        QFile::setPermissions(
            home.path() + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path() + QStringLiteral("/runtime")));
        QProcess process;
        const double startup = bench::median_ms(
            10,
            [&] {
                process.start(executable, {QStringLiteral("--background")});
                // The autostart entry is written right after the window and tray icon exist.
                while (!QFile::exists(autostart) && process.state() != QProcess::NotRunning)
                    QThread::usleep(200);
            },
            [&] {
                if (process.state() != QProcess::NotRunning) {
                    process.kill();
                    process.waitForFinished();
                }
                QFile::remove(autostart);
            });
        process.kill();
        process.waitForFinished();
        bench::print_figure(QStringLiteral("start-up until the tray icon exists, 2100 entries (median of 10)"), startup,
            QStringLiteral("ms"));
    }
    return 0;
}
