#include "ui/clip_card.h"

#include "analysis/display_format.h"
#include "analysis/code_highlight.h"
#include "ui/card_time_label.h"
#include "ui/card_title_label.h"
#include "ui/clip_card_texts.h"
#include "ui/look/animated_copy_button.h"
#include "ui/look/card_transfer_overlay.h"
#include "ui/look/hover_info_label.h"
#include "ui/look/icons.h"
#include "ui/look/image_preview_popup.h"
#include "ui/look/text_preview_popup.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vexlo {

namespace {

const QColor copy_color(0x6C, 0x4C, 0xFF);

// The first lines of a code preview: the label shows at most six of them, and laying out rich text for
// lines nobody can see is most of what a code card costs.
QString visible_code_lines(const QString& preview)
{
    constexpr int shown_lines = 12;
    qsizetype end = -1;
    for (int line = 0; line < shown_lines; ++line) {
        end = preview.indexOf(QLatin1Char('\n'), end + 1);
        if (end < 0)
            return preview;
    }
    return preview.left(end);
}

QLabel* make_label(const QString& object_name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(object_name);
    return label;
}

} // namespace

ClipCard::ClipCard(ClipItemPtr clip, bool allow_favorites, bool selected, bool compact_image, ViewMode view_mode,
    Theme theme, const std::optional<TransferState>& transfer_state, const QString& sync_message, QWidget* parent)
    : QFrame(parent)
    , item(std::move(clip))
    , _selected(selected)
    , _compact_image(compact_image)
    , _view_mode(view_mode)
    , _theme(theme)
{
    setObjectName(QStringLiteral("card"));
    const bool is_text = item->kind == ClipKind::text;
    setProperty("viewMode", view_mode_name(_view_mode));
    setProperty("compactGrid", compact_image);
    setProperty("codeCard", is_code_item(*item));
    setProperty("textCard", is_text);
    setProperty("selected", selected);
    setFixedHeight(card_height(*item, _view_mode, compact_image));

    title_label = new CardTitleLabel(this);
    title_label->setObjectName(QStringLiteral("cardTitle"));
    title_label->setWordWrap(true);
    title_label->setTextFormat(Qt::PlainText);
    title_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_label->setMinimumWidth(0);
    meta_label = make_label(QStringLiteral("cardMeta"), this);
    type_icon = make_label(QStringLiteral("typeIcon"), this);
    type_icon->setFixedSize(30, 30);
    type_icon->setAlignment(Qt::AlignCenter);

    if (is_text)
        build_text_parts();
    else if (item->kind == ClipKind::image)
        build_image_parts();
    else
        build_attachment_parts();
    build_common_parts(allow_favorites, sync_message);

    if (_view_mode == ViewMode::list)
        lay_out_list();
    else
        lay_out_grid();

    if (_preview_required) {
        hover_timer = new QTimer(this);
        hover_timer->setSingleShot(true);
        hover_timer->setInterval(1000);
        connect(hover_timer, &QTimer::timeout, this, &ClipCard::show_hover_button);
    }
    if (transfer_overlay && transfer_state)
        set_transfer_progress(transfer_state);
    connect_whole_card();
}

ClipCard::~ClipCard() = default;

void ClipCard::build_text_parts()
{
    const bool code = is_code_item(*item);
    const CardPreview preview = cut_card_preview(item->content, card_preview_limit(*item, _view_mode));
    _preview_required = preview.cut;
    const bool list = _view_mode == ViewMode::list;
    if (code) {
        title_label->setObjectName(QStringLiteral("codePreview"));
        title_label->setTextFormat(Qt::RichText);
        title_label->setText(highlighted_code_html(visible_code_lines(preview.text), _theme));
    } else {
        title_label->setProperty("plainTextCard", true);
        title_label->setTextFormat(Qt::PlainText);
        title_label->setText(soft_wrap_long_tokens(preview.text));
    }
    if (list)
        title_label->setFixedHeight(code ? 58 : 42);
    else
        title_label->setMaximumHeight(code ? 82 : 54);
    title_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    meta_label->setText(QStringLiteral("%1 симв.").arg(character_count(item->content)));
    type_icon->setPixmap(
        sharp_icon_pixmap(make_content_type_icon(code ? QStringLiteral("code") : QStringLiteral("text"), 30), 30));
}

void ClipCard::build_image_parts()
{
    _preview_required = true;
    const QString path = item->content;
    const QFileInfo file(path);
    const qint64 file_size = file.isFile() ? file.size() : 0;
    const qint64 modified_ns = file.isFile() ? file.lastModified().toMSecsSinceEpoch() * 1000000 : 0;
    const QSize box = image_thumbnail_box(_view_mode, _compact_image);
    const ImagePreview preview = cached_image_preview(path, file_size, modified_ns, box.width(), box.height());
    const QString extension = image_extension(path);
    const bool has_thumbnail = !preview.pixmap.isNull();
    meta_label->setProperty("imageDetails", true);
    if (has_thumbnail)
        meta_label->setText(image_meta(preview.original_width, preview.original_height, file_size, extension));

    type_icon->setPixmap(sharp_icon_pixmap(make_content_type_icon(QStringLiteral("image"), 30), 30));
    if (_view_mode == ViewMode::list) {
        const QString suffix = file_name_suffix(path);
        title_label->setText(item->original_name.isEmpty() ? image_display_name(
                                 item->created, suffix.isEmpty() ? QStringLiteral(".png") : QLatin1Char('.') + suffix)
                                                           : item->original_name);
        title_label->setFixedHeight(32);
        if (has_thumbnail) {
            type_icon->setFixedSize(64, 46);
            type_icon->setPixmap(preview.pixmap);
        }
    } else {
        image_label = make_label(QStringLiteral("imagePreview"), this);
        image_label->setAlignment(Qt::AlignCenter);
        image_label->setFixedHeight(_compact_image ? 62 : 82);
        image_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        image_label->setPixmap(preview.pixmap);
        title_label->hide();
    }
}

void ClipCard::build_attachment_parts()
{
    const QString name = attachment_display_name(*item);
    title_label->setText(soft_wrap_long_tokens(name));
    title_label->setToolTip(name);
    if (_view_mode == ViewMode::list)
        title_label->setFixedHeight(42);
    else
        title_label->setMaximumHeight(44);
    title_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    meta_label->setText(attachment_meta(*item));
    type_icon->setPixmap(sharp_icon_pixmap(make_file_type_icon(name, 30), 30));
    transfer_overlay = new CardTransferOverlay(this);
    transfer_overlay->set_theme(_theme);
}

void ClipCard::build_common_parts(bool allow_favorites, const QString& sync_message)
{
    time_label = new CardTimeLabel(this);
    time_label->setObjectName(QStringLiteral("timestamp"));
    time_label->setText(card_time_line(*item));
    time_label->setToolTip(QStringLiteral("Дата и время копирования"));
    time_label->setWordWrap(false);
    time_label->setFixedHeight(12);
    time_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    time_label->setAlignment(Qt::AlignLeft | (_view_mode == ViewMode::list ? Qt::AlignTop : Qt::AlignVCenter));

    copy_button = new AnimatedCopyButton(this);
    copy_button->setObjectName(QStringLiteral("cardAction"));
    copy_button->setFixedSize(28, 28);
    copy_button->setIcon(make_action_icon(QStringLiteral("copy"), 17, copy_color));
    copy_button->setIconSize(QSize(17, 17));
    copy_button->setToolTip(QStringLiteral("Копировать"));
    copy_button->setCursor(Qt::PointingHandCursor);
    connect(copy_button, &QPushButton::clicked, this, [this] { copy_with_feedback(copy_button); });
    connect(copy_button, &AnimatedCopyButton::animation_finished, this, &ClipCard::restore_copy_button);

    download_button = new QPushButton(this);
    download_button->setObjectName(QStringLiteral("cardAction"));
    download_button->setFixedSize(27, 27);
    download_button->setIcon(make_ui_icon(QStringLiteral("download"), 16, QColor(0x8A, 0x74, 0xEA), true));
    download_button->setIconSize(QSize(16, 16));
    download_button->setToolTip(QStringLiteral("Скачать"));
    download_button->setCursor(Qt::PointingHandCursor);
    connect(download_button, &QPushButton::clicked, this, [this] { emit download_requested(item); });

    if (allow_favorites) {
        const bool favorite = item->is_favorite;
        favorite_button = new QPushButton(this);
        favorite_button->setObjectName(QStringLiteral("favoriteButton"));
        favorite_button->setFixedSize(28, 28);
        favorite_button->setIcon(make_favorite_icon(favorite, _theme, 22));
        favorite_button->setIconSize(QSize(22, 22));
        favorite_button->setProperty("favoriteActive", favorite);
        favorite_button->setToolTip(favorite ? QStringLiteral("Убрать из избранного") : QStringLiteral("В избранное"));
        favorite_button->setCursor(Qt::PointingHandCursor);
        connect(favorite_button, &QPushButton::clicked, this,
            [this] { emit favorite_requested(item, !item->is_favorite); });
    }

    const bool synced = !item->server_id.isEmpty();
    QString hover = synced ? QStringLiteral("Запись синхронизирована и доступна на других устройствах") : sync_message;
    if (hover.isEmpty())
        hover = QStringLiteral("Запись пока не синхронизирована. Оригинал остаётся на устройстве");
    network_status = new HoverInfoLabel(hover, _theme, this);
    network_status->setObjectName(QStringLiteral("networkStatus"));
    network_status->setFixedSize(15, 15);
    network_status->setAlignment(Qt::AlignCenter);
    network_status->setPixmap(make_network_status_icon(synced, _theme, 13));
}

void ClipCard::lay_out_grid()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 7, 6);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(type_icon);
    top->addStretch();
    top->addWidget(download_button);
    top->addWidget(copy_button);
    if (favorite_button)
        top->addWidget(favorite_button);
    column->addLayout(top);
    if (image_label)
        column->addWidget(image_label);
    else
        column->addWidget(title_label);
    column->addStretch();
    if (!meta_label->text().isEmpty()) {
        meta_label->setFixedHeight(14);
        column->addWidget(meta_label);
    } else {
        meta_label->hide();
    }
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(time_label, 1);
    bottom->addWidget(network_status, 0, Qt::AlignRight | Qt::AlignBottom);
    column->addLayout(bottom);
}

void ClipCard::lay_out_list()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(type_icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* headline = new QHBoxLayout;
    headline->setContentsMargins(0, 0, 0, 0);
    headline->setSpacing(3);
    headline->addWidget(title_label, 1, Qt::AlignTop);
    headline->addWidget(download_button, 0, Qt::AlignTop);
    headline->addWidget(copy_button, 0, Qt::AlignTop);
    if (favorite_button)
        headline->addWidget(favorite_button, 0, Qt::AlignTop);
    column->addLayout(headline);
    column->addStretch();
    if (!meta_label->text().trimmed().isEmpty()) {
        meta_label->setFixedHeight(12);
        column->addWidget(meta_label);
    } else {
        meta_label->hide();
    }
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(time_label, 1);
    bottom->addWidget(network_status, 0, Qt::AlignRight | Qt::AlignBottom);
    column->addLayout(bottom);
    row->addLayout(column, 1);
}

void ClipCard::set_selected(bool selected)
{
    _selected = selected;
    setProperty("selected", selected);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ClipCard::set_transfer_progress(const std::optional<TransferState>& state)
{
    if (!transfer_overlay)
        return;
    if (!state) {
        transfer_overlay->clear();
        return;
    }
    transfer_overlay->setGeometry(rect());
    transfer_overlay->set_progress(state->action.isEmpty() ? QStringLiteral("Загрузка") : state->action, state->done,
        state->total, state->failed, state->started_at);
}

} // namespace vexlo
