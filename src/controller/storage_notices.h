#pragma once

#include "common/tray_icon_kind.h"

#include <QObject>
#include <QString>

namespace vexlo {

class HistoryStore;
class Settings;

// Tells the user, in tray balloons, what happened to their files: an unreadable settings file or a
// damaged history database was kept under another name, or the history cannot be written to disk (once
// when that starts, once when it works again).
class StorageNotices : public QObject {
    Q_OBJECT

public:
    static constexpr int BALLOON_MS = 10000;

    StorageNotices(HistoryStore& store, Settings& settings, QObject* parent = nullptr);

    // Says what the start-up found (files read before anyone listened); from then on every change is told
    // as it happens. Later calls do nothing.
    void start();

signals:
    void tray_message(const QString& title, const QString& text, int milliseconds, TrayIcon icon);

private:
    void announce_set_aside(const QString& kept_path);
    void announce_saving(bool saving);

    HistoryStore& _store;
    Settings& _settings;
    bool _started = false;
};

} // namespace vexlo
