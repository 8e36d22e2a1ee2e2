// The main window's side of the sync service: a change of the signed-in account shows the new history in
// views built afresh (the controller has already opened it and reset the view state).

#include "ui/history_view_cache.h"
#include "ui/main_window.h"

namespace vexlo {

void MainWindow::reset_card_views()
{
    const QList<QPointer<QWidget>> dropped = _view_cache->reset_for_account_switch();
    refresh();
    _view_cache->destroy_dropped_hosts(dropped);
}

} // namespace vexlo
