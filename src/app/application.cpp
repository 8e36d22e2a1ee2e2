#include "app/application.h"

#include "app/native_messaging.h"
#include "app/single_instance.h"
#include "common/constants.h"
#include "common/logging.h"
#include "common/log_file.h"
#include "controller/app_controller.h"
#include "controller/browser_host.h"
#include "controller/clipboard_capture.h"
#include "history/history_store.h"
#include "platform/autostart.h"
#include "platform/compositor.h"
#include "settings/owner_key.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "ui/look/compositor_fit.h"
#include "ui/look/styled_dialog.h"
#include "ui/look/theme.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QTimer>

#include <memory>

namespace vexlo {

namespace {
constexpr int background_window_delay_ms = 250;
}

int run_application(int argc, char** argv, const ApplicationHooks& hooks)
{
    if (native_messaging_invocation(argc, argv))
        return native_messaging_main(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(APP_NAME);
    QApplication::setApplicationVersion(APP_VERSION);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Warnings and errors also go to vexlo.log in the data folder (1 MiB, one older vexlo.log.1 kept).
    install_log_file(data_dir() + QStringLiteral("/vexlo.log"));

    // Every launch rewrites the settings (clamped values, defaults filled in, the token protected),
    // also a second launch that exits a moment later.
    Settings settings;
    settings.save();
    app.setStyleSheet(app_style(settings.theme));

    const ProbeResult probe = probe_running_instance(APP_VERSION);
    if (probe.running) {
        if (const auto message = version_conflict_message(APP_VERSION, probe.reply))
            show_styled_information(QStringLiteral("Vexlo уже запущен"), *message);
        return 0;
    }

    if (probe.foreign_listener)
        qCWarning(log_app) << "the single-instance channel is held by another user; it is taken over";
    SingleInstanceServer server;
    if (!server.listen()) {
        qCCritical(log_app).noquote() << "Vexlo cannot start:" << server.failure();
        return 1;
    }

    // Windows with shadow margins draw opaque where the desktop composes nothing.
    const std::unique_ptr<CompositorWatch> compositor = open_compositor_watch();
    set_compositor_watch(compositor.get());

    HistoryStore store(account_owner_key(settings.cloud_token));
    AppController controller(store, settings);
    // The window starts the controller (hotkeys, notices, the retention sweep) once it listens.
    std::unique_ptr<MainWindow> window;
    const auto open_window = [&]() -> MainWindow& {
        if (!window)
            window = std::make_unique<MainWindow>(controller);
        return *window;
    };
    server.on_activate = [&open_window] { open_window().show_and_raise(); };
    server.on_browser_import
        = [&controller](const QJsonObject& request) { return controller.import_browser_pdf(request); };

    if (hooks.attach)
        hooks.attach(server, controller, open_window());

    // Every start recreates a missing entry, unless the user switched autostart off in the settings.
    if (!settings.autostart_declined && !is_autostart_enabled())
        set_autostart(true);
    // Like the autostart entry, the browsers' registration of the extension's host follows the executable.
    register_browser_host(QCoreApplication::applicationFilePath());
    if (!QCoreApplication::arguments().contains(QStringLiteral("--background"))) {
        open_window().show_and_raise();
    } else if (!window) {
        // A start in the background (at log-in) watches the clipboard at once and builds the hidden
        // window with its tray icon after the first capture or a moment later, whichever comes first:
        // the window takes longer to build than the rest of the start, and a copy made meanwhile would
        // wait for it.
        controller.watch_clipboard();
        QObject::connect(
            &controller.capture(), &ClipboardCapture::capture_finished, &controller, [&open_window] { open_window(); },
            Qt::QueuedConnection);
        QTimer::singleShot(background_window_delay_ms, &controller, [&open_window] { open_window(); });
    }
    return app.exec();
}

} // namespace vexlo
