#include "controller/app_controller.h"

#include "cloud/cloud_sync.h"
#include "common/logging.h"
#include "controller/clear_current.h"
#include "controller/clipboard_capture.h"
#include "history/history_store.h"
#include "platform/clipboard_reader.h"
#include "platform/printscreen_key.h"
#include "settings/settings.h"

#include <QGuiApplication>

namespace vexlo {

PlatformParts real_platform()
{
    PlatformParts parts;
    parts.clipboard = QGuiApplication::clipboard();
    parts.printscreen_key = open_printscreen_key();
    return parts;
}

AppController::AppController(HistoryStore& store, Settings& settings, QObject* parent)
    : AppController(store, settings, real_platform(), parent)
{
}

AppController::AppController(HistoryStore& store, Settings& settings, PlatformParts platform, QObject* parent)
    : QObject(parent)
    , _store(store)
    , _settings(settings)
    , _platform(std::move(platform))
    , _view_model(store, settings)
{
    _cloud_sync = new CloudSync(settings, this);
    _capture = new ClipboardCapture(store, settings, _ignore_clipboard, this);
    _cleanup_timer.setInterval(60000);
    connect(&_cleanup_timer, &QTimer::timeout, this, &AppController::cleanup_expired);
    connect(&_view_model, &ViewModel::refresh_requested, this, &AppController::history_changed);
    connect_capture();
    connect_cloud();
}

AppController::~AppController() = default;

void AppController::start()
{
    if (_started)
        return;
    _started = true;
    _capture->_setup_printscreen_tracking(std::move(_platform.printscreen_key));
    if (_platform.clipboard || _platform.clipboard_reader)
        _capture->_connect_clipboard(_platform.clipboard, std::move(_platform.clipboard_reader));
    _cloud_sync->fetch_limits();
    _cleanup_timer.start();
    cleanup_expired();
}

void AppController::connect_capture()
{
    connect(_capture, &ClipboardCapture::clip_captured, this, [this] {
        emit history_changed();
        emit clip_captured();
    });
}

void AppController::connect_cloud()
{
    _capture->connect_uploads(*_cloud_sync);

    // Asked before the local removal: the service deletes what this view held on every device.
    connect(this, &AppController::current_view_clear_confirmed, _cloud_sync,
        [this](ViewKind kind, const QStringList& text_server_ids) {
            if (kind == ViewKind::text) {
                for (const QString& id : text_server_ids)
                    _cloud_sync->delete_clip(id);
            } else {
                _cloud_sync->delete_clips(view_kind_name(kind));
            }
        });
    connect(_cloud_sync, &CloudSync::account_owner_changed, this, &AppController::switch_account_owner);
    // The text is the service's, which may name the account: only the fact is logged.
    connect(_cloud_sync, &CloudSync::operation_error, this,
        [] { qCWarning(log_cloud) << "a cloud operation failed (the user was told)"; });
}

void AppController::cleanup_expired()
{
    if (!_settings.retention_enabled)
        return;
    if (_store.remove_expired(_settings.retention_hours) > 0)
        emit history_changed();
}

void AppController::clear_current()
{
    const ClearPlan plan = plan_clear_current(_view_model, _store);
    if (!plan.ask)
        return;
    if (!confirm_clear || !confirm_clear(QStringLiteral("Очистить историю"), clear_question(plan.label)))
        return;
    emit current_view_clear_confirmed(plan.kind, plan.text_server_ids);
    apply_clear_plan(plan, _store);
    emit history_changed();
}

void AppController::switch_account_owner(const QString& owner)
{
    if (!_store.switch_owner(owner))
        return;
    // The old account's pages, memos and chosen entries mean nothing in the new history.
    _view_model.reset_for_owner_change();
    _selection.clear();
    emit account_switched();
}

QJsonObject AppController::import_browser_pdf(const QJsonObject& request)
{
    Q_UNUSED(request);
    return QJsonObject {{QStringLiteral("ok"), false},
        {QStringLiteral("error"), QStringLiteral("Импорт PDF из браузера пока недоступен")}};
}

void AppController::shut_down()
{
    _store.close();
    _settings.save_if_pending();
}

void AppController::ignore_next_clipboard_change()
{
    _ignore_clipboard = true;
}

void AppController::reset_clipboard_ignore()
{
    _capture->reset_clipboard_ignore();
}

QString AppController::item_key(const ClipItem& item) const
{
    return _store.storage_key_of(const_cast<ClipItem&>(item));
}

} // namespace vexlo
