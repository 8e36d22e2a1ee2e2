#include "ui/placeholder_card_host.h"

#include "analysis/display_format.h"
#include "ui/look/empty_state.h"
#include "ui/look/icons.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vexlo {
namespace {

QString category_label(const QString& category)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("code"), QStringLiteral("Код")},        {QStringLiteral("email"), QStringLiteral("Email")},
        {QStringLiteral("link"), QStringLiteral("Ссылка")},     {QStringLiteral("phone"), QStringLiteral("Телефон")},
        {QStringLiteral("name"), QStringLiteral("Имя")},        {QStringLiteral("long_text"), QStringLiteral("Длинный текст")},
        {QStringLiteral("address_details"), QStringLiteral("Реквизиты")},
    };
    return labels.value(category, QStringLiteral("Текст"));
}

QString display_name(const ClipItem& item)
{
    if (!item.original_name.isEmpty())
        return item.original_name;
    if (item.kind == QLatin1String("image")) {
        const QString suffix = QFileInfo(item.content).suffix();
        return image_display_name(item.created, suffix.isEmpty() ? QStringLiteral(".png") : QLatin1Char('.') + suffix);
    }
    return QFileInfo(item.content).fileName();
}

QWidget* make_summary_card(const ClipItem& item, const CardLayout& layout, int height)
{
    auto* card = new QFrame();
    card->setObjectName(QStringLiteral("card"));
    card->setProperty("textCard", item.kind == QLatin1String("text"));
    card->setProperty("viewMode", layout.view_mode);
    card->setFixedHeight(height);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(11, 9, 11, 9);
    column->setSpacing(5);

    auto* header = new QHBoxLayout();
    header->setSpacing(7);
    auto* icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("typeIcon"));
    const bool is_text = item.kind == QLatin1String("text");
    const QIcon glyph = is_text ? make_content_type_icon(item.category == QLatin1String("code") ? QStringLiteral("code")
                                                                                               : QStringLiteral("text"), 26)
                      : item.kind == QLatin1String("image") ? make_content_type_icon(QStringLiteral("image"), 26)
                                                             : make_file_type_icon(display_name(item), 26);
    icon->setPixmap(sharp_icon_pixmap(glyph, 26));
    icon->setFixedSize(26, 26);
    header->addWidget(icon);
    auto* meta = new QLabel(is_text ? category_label(item.category)
                                    : item.kind == QLatin1String("image") ? QStringLiteral("Изображение")
                                                                          : format_bytes(double(item.size_bytes)),
                            card);
    meta->setObjectName(QStringLiteral("cardMeta"));
    header->addWidget(meta, 1);
    auto* time = new QLabel(format_card_time(item.created), card);
    time->setObjectName(QStringLiteral("timestamp"));
    header->addWidget(time);
    column->addLayout(header);

    if (item.kind == QLatin1String("image")) {
        auto* preview = new QLabel(card);
        preview->setObjectName(QStringLiteral("imagePreview"));
        preview->setAlignment(Qt::AlignCenter);
        const int preview_height = std::max(24, height - 62);
        const QFileInfo file(item.content);
        const ImagePreview thumbnail = cached_image_preview(item.content, file.size(),
                                                            file.lastModified().toMSecsSinceEpoch() * 1000000, 260,
                                                            preview_height);
        preview->setPixmap(thumbnail.pixmap);
        preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        column->addWidget(preview, 1);
    }
    auto* title = new QLabel(card);
    title->setObjectName(item.category == QLatin1String("code") ? QStringLiteral("codePreview")
                                                                : QStringLiteral("cardTitle"));
    title->setProperty("plainTextCard", is_text);
    title->setWordWrap(is_text);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    title->setText(is_text ? soft_wrap_long_tokens(item.content.left(400)) : display_name(item));
    column->addWidget(title, is_text ? 1 : 0);
    // Long names and texts must not widen the column: they are cut at the card's edge.
    for (QLabel* label : {meta, title})
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    return card;
}

}  // namespace

PlaceholderCardHost::PlaceholderCardHost(std::function<CardLayout()> layout)
    : _layout(std::move(layout))
{
}

int PlaceholderCardHost::card_height(const ClipItem& item, const CardLayout& layout)
{
    const bool code = item.kind == QLatin1String("text") && item.category == QLatin1String("code");
    const bool image = item.kind == QLatin1String("image");
    if (layout.view_mode == QLatin1String("list"))
        return code ? 106 : image ? 82 : 90;
    return code ? 170 : image ? (layout.expanded ? 160 : 140) : 132;
}

CardHostView PlaceholderCardHost::cached_items_host(const QString& kind, const ClipItems& items)
{
    const CardLayout layout = _layout();
    auto* host = new QWidget();
    host->setObjectName(QStringLiteral("content"));
    host->setMinimumWidth(0);
    auto* root = new QVBoxLayout(host);
    if (layout.expanded)
        root->setContentsMargins(14, 7, 14, 10);
    else
        root->setContentsMargins(9, 7, 9, 10);

    const bool list = layout.view_mode == QLatin1String("list");
    const int columns = list ? 1 : layout.expanded ? 3 : 2;
    const int spacing = list ? 8 : layout.expanded ? 8 : 6;
    root->setSpacing(8);
    QString key = QStringLiteral("%1|%2|%3|%4").arg(kind, layout.view_mode).arg(layout.expanded).arg(layout.theme);
    if (items.isEmpty()) {
        root->addWidget(new EmptyState(kind, host));
        root->addStretch();
        return {key + QStringLiteral("|empty"), host};
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(spacing);
    QList<QVBoxLayout*> column_layouts;
    for (int i = 0; i < columns; ++i) {
        auto* column = new QVBoxLayout();
        column->setSpacing(spacing);
        column->setAlignment(Qt::AlignTop);
        row->addLayout(column, 1);
        column_layouts << column;
    }
    for (int i = 0; i < items.size(); ++i) {
        const ClipItem& item = *items[i];
        column_layouts[i % columns]->addWidget(make_summary_card(item, layout, card_height(item, layout)));
        key += QLatin1Char('|') + item.storage_key + QLatin1Char(':') + item.digest;
    }
    root->addLayout(row);
    root->addStretch();
    return {key, host};
}

void PlaceholderCardHost::replace_scroll_widget_preserving_position(QScrollArea* scroll, QWidget* host, int value,
                                                                    const QString&)
{
    if (!scroll || !host)
        return;
    if (QWidget* old = scroll->takeWidget(); old && old != host) {
        old->hide();
        old->deleteLater();
    }
    scroll->setWidget(host);
    host->show();
    scroll->verticalScrollBar()->setValue(value);
}

}  // namespace vexlo
