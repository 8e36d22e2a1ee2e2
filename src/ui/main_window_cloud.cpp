// The main window's side of the sync service: new local entries go up, clearing a view reaches the
// service, and a change of the signed-in account switches the history shown.

#include "cloud/cloud_sync.h"
#include "history/history_store.h"
#include "controller/clipboard_capture.h"
#include "ui/main_window.h"

namespace vexlo {

void MainWindow::_connect_cloud()
{
    clipboard_capture->connect_uploads(*cloud_sync);

    // Asked before the local removal: the service deletes what this view held on every device.
    connect(this, &MainWindow::current_view_clear_confirmed, cloud_sync,
        [this](const QString& kind, const QStringList& text_server_ids) {
            if (kind == QLatin1String("text")) {
                for (const QString& id : text_server_ids)
                    cloud_sync->delete_clip(id);
            } else {
                cloud_sync->delete_clips(kind);
            }
        });

    connect(cloud_sync, &CloudSync::account_owner_changed, this, [this](const QString& owner) {
        if (!store.switch_owner(owner))
            return;
        reset_card_views();
        refresh();
    });

    cloud_sync->fetch_limits();
}

} // namespace vexlo
