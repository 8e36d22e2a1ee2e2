#include "controller/transfer_state.h"

#include <QFileInfo>

namespace vexlo {

QString attachment_transfer_key(const ClipItem& item)
{
    QString name = item.original_name;
    if (name.isEmpty())
        name = QFileInfo(item.content).fileName();
    return name.toCaseFolded() + QLatin1Char('|') + QString::number(item.size_bytes);
}

} // namespace vexlo
