// One row of the quick paste popup: favourite star, type picture, title and meta line, the insert button
// and the menu of further actions.

#include "ui/quick_paste_popup.h"

#include "ui/look/elided_label.h"
#include "ui/look/icons.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vexlo {

QPixmap QuickPastePopup::item_pixmap(const ClipItem& item, int size) const
{
    if (item.kind == ClipKind::image) {
        const QFileInfo file(item.content);
        if (file.isFile()) {
            const ImagePreview preview = cached_image_preview(
                item.content, file.size(), file.lastModified().toMSecsSinceEpoch() * 1000000, size, size);
            if (!preview.pixmap.isNull())
                return preview.pixmap;
        }
    } else if (item.kind == ClipKind::attachment) {
        QString name = QuickPasteModel::item_name(item);
        if (name.isEmpty())
            name = QStringLiteral("file");
        return sharp_icon_pixmap(make_file_type_icon(name, 38), 38);
    }
    const QString kind = item.category == u"code" ? QStringLiteral("code") : QStringLiteral("text");
    return sharp_icon_pixmap(make_content_type_icon(kind, 38), 38);
}

QWidget* QuickPastePopup::make_row(const ClipItemPtr& item, bool highlighted)
{
    auto* row = new QFrame(_list);
    row->setObjectName(QStringLiteral("quickPasteRow"));
    row->setProperty("highlighted", highlighted);
    row->setFixedHeight(62);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 5, 7, 5);
    layout->setSpacing(5);

    auto* favorite = new QPushButton(row);
    favorite->setObjectName(QStringLiteral("quickPasteFavorite"));
    favorite->setCursor(Qt::PointingHandCursor);
    favorite->setFocusPolicy(Qt::NoFocus);
    favorite->setFixedSize(24, 24);
    favorite->setIcon(make_favorite_icon(item->is_favorite, _theme, 19));
    favorite->setIconSize(QSize(17, 17));
    favorite->setToolTip(item->is_favorite ? QStringLiteral("Убрать из избранного") : QStringLiteral("В избранное"));
    connect(favorite, &QPushButton::clicked, this, [this, item] { toggle_favorite(item); });
    layout->addWidget(favorite);

    auto* picture = new QLabel(row);
    picture->setObjectName(QStringLiteral("quickPasteTypeIcon"));
    picture->setFixedSize(42, 42);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(item_pixmap(*item, 42));
    layout->addWidget(picture);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    const QString title_text = item_title(*item);
    auto* title = new ElidedLabel(title_text, row);
    title->setObjectName(QStringLiteral("quickPasteTitle"));
    title->setToolTip(title_text);
    auto* meta = new ElidedLabel(item_meta(*item), row);
    meta->setObjectName(QStringLiteral("quickPasteMeta"));
    texts->addStretch(1);
    texts->addWidget(title);
    texts->addWidget(meta);
    texts->addStretch(1);
    layout->addLayout(texts, 1);

    auto* insert = new QPushButton(QStringLiteral("Вставить"), row);
    insert->setObjectName(QStringLiteral("quickPasteInsert"));
    insert->setCursor(Qt::PointingHandCursor);
    insert->setFocusPolicy(Qt::NoFocus);
    insert->setFixedSize(60, 28);
    connect(insert, &QPushButton::clicked, this, [this, item] { emit item_requested(item); });
    layout->addWidget(insert);

    auto* more = new QPushButton(row);
    more->setObjectName(QStringLiteral("quickPasteMore"));
    more->setCursor(Qt::PointingHandCursor);
    more->setFocusPolicy(Qt::NoFocus);
    more->setFixedSize(22, 28);
    more->setIcon(make_ui_icon(QStringLiteral("more"), 17, _palette.icon, true));
    more->setIconSize(QSize(15, 15));
    more->setToolTip(QStringLiteral("Другие действия"));
    connect(more, &QPushButton::clicked, this, [this, item, more] { show_item_menu(item, more); });
    layout->addWidget(more);
    return row;
}

} // namespace vexlo
