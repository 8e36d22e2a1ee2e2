// The complete program with a control surface on its single-instance channel, so that a suite can drive
// several instances as devices ("control|{json}" requests). Built only with the test suites.

#include "app/application.h"
#include "app/single_instance.h"
#include "cloud/cloud_realtime.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloud_transfers.h"
#include "controller/app_controller.h"
#include "controller/attachment_transfers.h"
#include "history/history_store.h"
#include "settings/settings.h"
#include "ui/main_window.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QMimeData>
#include <QWebSocket>

using namespace vexlo;

namespace {

QJsonObject ok(QJsonObject reply = {})
{
    reply.insert(QStringLiteral("ok"), true);
    return reply;
}

QJsonObject refused(const QString& error)
{
    return QJsonObject {{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}};
}

QJsonObject describe(const ClipItem& item)
{
    return QJsonObject {{QStringLiteral("kind"), clip_kind_name(item.kind)},
        {QStringLiteral("content"), item.kind == ClipKind::text ? item.content : QString()},
        {QStringLiteral("name"), item.original_name}, {QStringLiteral("html"), item.rich_html},
        {QStringLiteral("digest"), item.digest}, {QStringLiteral("server_id"), item.server_id},
        {QStringLiteral("favorite"), item.is_favorite}, {QStringLiteral("thumbnail"), item.is_thumbnail},
        {QStringLiteral("source"), item.source_device}};
}

ClipItemPtr find_item(HistoryStore& store, const QJsonObject& request)
{
    const QString digest = request.value(QLatin1String("digest")).toString();
    const QString text = request.value(QLatin1String("text")).toString();
    for (const ClipItemPtr& item : store.items) {
        if ((!digest.isEmpty() && item->digest == digest) || (!text.isEmpty() && item->content == text))
            return item;
    }
    return nullptr;
}

QJsonObject control(AppController& controller, MainWindow& window, const QJsonObject& request)
{
    const QString op = request.value(QLatin1String("op")).toString();
    HistoryStore& store = controller.store();
    CloudSync& cloud = controller.cloud_sync();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (op == QLatin1String("sign_in")) {
        // Both programs run on one machine: each is told which device it plays.
        cloud.session().set_device_key(request.value(QLatin1String("device_key")).toString());
        cloud.authenticate(
            request.value(QLatin1String("email")).toString(), request.value(QLatin1String("password")).toString());
        return ok();
    }
    if (op == QLatin1String("state")) {
        const bool connected = cloud.realtime().socket()->state() == QAbstractSocket::ConnectedState;
        return ok({{QStringLiteral("signed_in"), !controller.settings().cloud_token.isEmpty()},
            {QStringLiteral("connected"), connected},
            {QStringLiteral("history_running"), cloud.complete_history_running()}});
    }
    if (op == QLatin1String("copy_text")) {
        auto* data = new QMimeData;
        data->setText(request.value(QLatin1String("text")).toString());
        const QString html = request.value(QLatin1String("html")).toString();
        if (!html.isEmpty())
            data->setHtml(html);
        clipboard->setMimeData(data);
        return ok();
    }
    if (op == QLatin1String("copy_image")) {
        const QImage image
            = QImage::fromData(QByteArray::fromBase64(request.value(QLatin1String("png")).toString().toLatin1()));
        if (image.isNull())
            return refused(QStringLiteral("no image"));
        clipboard->setImage(image);
        return ok();
    }
    if (op == QLatin1String("upload_file")) {
        if (!controller.transfers().upload_attachment_path(request.value(QLatin1String("path")).toString()))
            return refused(QStringLiteral("not added"));
        return ok();
    }
    if (op == QLatin1String("favorite") || op == QLatin1String("delete")) {
        const ClipItemPtr item = find_item(store, request);
        if (!item)
            return refused(QStringLiteral("no such entry"));
        if (op == QLatin1String("favorite"))
            controller.set_favorite(item, request.value(QLatin1String("favorite")).toBool());
        else
            controller.delete_item(item);
        return ok();
    }
    if (op == QLatin1String("items")) {
        QJsonArray items;
        for (const ClipItemPtr& item : store.items)
            items.append(describe(*item));
        return ok({{QStringLiteral("items"), items}});
    }
    if (op == QLatin1String("clipboard")) {
        const QMimeData* data = clipboard->mimeData();
        QJsonObject reply {{QStringLiteral("text"), data ? data->text() : QString()},
            {QStringLiteral("html"), data && data->hasHtml() ? data->html() : QString()},
            {QStringLiteral("image"), data && data->hasImage()}};
        return ok(reply);
    }
    if (op == QLatin1String("advance_clock")) {
        // Time passes for the upload back-off (a test cannot wait its minutes), then the outbox is retried.
        static double offset = 0;
        offset += request.value(QLatin1String("seconds")).toDouble();
        cloud.transfers().set_monotonic_clock([] { return monotonic_clock_seconds() + offset; });
        cloud.retry_outbox();
        return ok();
    }
    if (op == QLatin1String("quit")) {
        QMetaObject::invokeMethod(&window, &MainWindow::quit_app, Qt::QueuedConnection);
        return ok();
    }
    return refused(QStringLiteral("unknown op"));
}

} // namespace

int main(int argc, char** argv)
{
    ApplicationHooks hooks;
    hooks.attach = [](SingleInstanceServer& server, AppController& controller, MainWindow& window) {
        server.on_control
            = [&controller, &window](const QJsonObject& request) { return control(controller, window, request); };
    };
    return run_application(argc, argv, hooks);
}
