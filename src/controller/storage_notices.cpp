#include "controller/storage_notices.h"

#include "history/history_store.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>

namespace vexlo {

StorageNotices::StorageNotices(HistoryStore& store, Settings& settings, QObject* parent)
    : QObject(parent)
    , _store(store)
    , _settings(settings)
{
    connect(&_store, &HistoryStore::database_set_aside, this, [this](const QString& kept) {
        if (_started)
            announce_set_aside(kept);
    });
    connect(&_store, &HistoryStore::saving_changed, this, [this](bool saving) {
        if (_started)
            announce_saving(saving);
    });
}

void StorageNotices::start()
{
    if (_started)
        return;
    _started = true;
    if (!_settings.broken_file_kept().isEmpty()) {
        const QFileInfo kept(_settings.broken_file_kept());
        emit tray_message(QStringLiteral("Настройки сброшены"),
            QStringLiteral("Файл настроек не удалось прочитать. Он сохранён как %1 в папке %2, "
                           "действуют настройки по умолчанию.")
                .arg(kept.fileName(), QDir::toNativeSeparators(kept.absolutePath())),
            BALLOON_MS, TrayIcon::warning);
    }
    if (!_store.set_aside_file().isEmpty())
        announce_set_aside(_store.set_aside_file());
    if (!_store.saving())
        announce_saving(false);
}

void StorageNotices::announce_set_aside(const QString& kept_path)
{
    const QFileInfo kept(kept_path);
    emit tray_message(QStringLiteral("История повреждена"),
        QStringLiteral("Файл истории повреждён и сохранён как %1 в папке %2. Новые записи сохраняются в новую "
                       "историю.")
            .arg(kept.fileName(), QDir::toNativeSeparators(kept.absolutePath())),
        BALLOON_MS, TrayIcon::warning);
}

void StorageNotices::announce_saving(bool saving)
{
    if (saving)
        emit tray_message(QStringLiteral("История снова сохраняется"),
            QStringLiteral("Запись истории на диск снова работает, записи из памяти сохранены."), BALLOON_MS,
            TrayIcon::information);
    else
        emit tray_message(QStringLiteral("История не сохраняется"),
            QStringLiteral("Историю не удаётся записать на диск: %1. Записи хранятся в памяти до выхода из "
                           "программы.")
                .arg(_store.saving_problem()),
            BALLOON_MS, TrayIcon::warning);
}

} // namespace vexlo
