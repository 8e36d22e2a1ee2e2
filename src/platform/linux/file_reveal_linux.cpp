// Revealing a file on the freedesktop desktops: the file manager's D-Bus interface
// org.freedesktop.FileManager1 (Nautilus, Nemo, Caja, Dolphin, Thunar, PCManFM...) opens the folder with
// the file selected; where no file manager answers on the session bus, the folder is opened with the
// desktop's default handler instead. The call is asynchronous: nothing waits for the file manager.

#include "platform/file_reveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace vexlo {
namespace {

Q_LOGGING_CATEGORY(lc_reveal, "vexlo.platform.reveal", QtInfoMsg)

constexpr int call_timeout_ms = 5000;

class FreedesktopFileReveal : public FileReveal {
public:
    bool available() const override { return true; }

    bool reveal(const QString& path) override
    {
        const QFileInfo info(path);
        if (!info.isFile())
            return false;
        const QString absolute = info.absoluteFilePath();
        const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            QDesktopServices::openUrl(folder);
            return true;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("ShowItems"));
        call << QStringList {QUrl::fromLocalFile(absolute).toString()} << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, call_timeout_ms));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* self) {
            self->deleteLater();
            if (self->isError()) {
                qCInfo(lc_reveal) << "no file manager on the session bus; opening the folder";
                QDesktopServices::openUrl(folder);
            }
        });
        return true;
    }
};

} // namespace

std::unique_ptr<FileReveal> open_file_reveal()
{
    return std::make_unique<FreedesktopFileReveal>();
}

} // namespace vexlo
