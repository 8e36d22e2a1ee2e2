#include "ui/look/image_preview_popup.h"

#include "analysis/display_format.h"
#include "ui/look/popup_title_bar.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vexlo {

namespace {

constexpr int maximum_width = 1200;
constexpr int maximum_height = 700;
constexpr int frame_width = 48; // panel, margins and body around the picture
constexpr int frame_height = 106; // the same plus header and details

// A label that shortens its text at the right when the header is too narrow.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        style()->drawItemText(
            &painter, contentsRect(), int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};

// The suffix of a file name the way the cards read it: the last dot that is not a leading one.
QString path_suffix(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == QLatin1Char('.'))
        ++start;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > start ? name.mid(dot + 1) : QString();
}

} // namespace

QSize image_preview_preferred_size(const QSize& image_size)
{
    if (image_size.isEmpty())
        return QSize(360, 280);
    QSize fitted = image_size;
    const QSize box(maximum_width - frame_width, maximum_height - frame_height);
    if (fitted.width() > box.width() || fitted.height() > box.height())
        fitted = image_size.scaled(box, Qt::KeepAspectRatio);
    return QSize(std::min(maximum_width, std::max(320, fitted.width() + frame_width)),
        std::min(maximum_height, std::max(240, fitted.height() + frame_height)));
}

ImagePreviewPopup::ImagePreviewPopup(QWidget* parent, ClipItemPtr clip, Theme theme_name, bool allow_favorites)
    : PreviewPopup(parent, std::move(clip), theme_name, allow_favorites, QStringLiteral("imageViewerPopup"),
        QStringLiteral("imageViewerHeader"))
{
    setWindowTitle(QStringLiteral("Просмотр изображения"));
    setMaximumSize(maximum_width, maximum_height);

    const QString path = item ? item->content : QString();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (!image.isNull())
        original_pixmap = QPixmap::fromImage(image);
    const QFileInfo file(path);
    const qint64 file_size = file.isFile() ? file.size() : (item ? item->size_bytes : 0);

    const QString suffix = path_suffix(path);
    QString name = item ? item->original_name : QString();
    if (name.isEmpty())
        name = image_display_name(
            item ? item->created : 0, suffix.isEmpty() ? QStringLiteral(".png") : QLatin1Char('.') + suffix);
    auto* title = new ElidedLabel(name, header);
    title->setObjectName(QStringLiteral("imageViewerTitle"));
    title->setToolTip(name);
    header_layout->addWidget(title, 1);
    header_layout->addWidget(make_copy_button());
    if (QPushButton* favorite = make_favorite_button())
        header_layout->addWidget(favorite);
    zoom_button = new QPushButton(QStringLiteral("1:1"), header);
    zoom_button->setObjectName(QStringLiteral("imageViewerClose"));
    zoom_button->setFixedSize(34, 24);
    zoom_button->setCheckable(true);
    zoom_button->setCursor(Qt::PointingHandCursor);
    zoom_button->setToolTip(QStringLiteral("Показать в исходном масштабе"));
    header_layout->addWidget(zoom_button);
    header_layout->addWidget(make_close_button());

    auto* body = new QWidget(panel);
    body->setObjectName(QStringLiteral("imageViewerBody"));
    auto* body_layout = new QVBoxLayout(body);
    body_layout->setContentsMargins(9, 8, 9, 9);
    body_layout->setSpacing(6);
    scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("imageViewerScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(false);
    canvas = new QLabel;
    canvas->setObjectName(QStringLiteral("imageViewerCanvas"));
    canvas->setAlignment(Qt::AlignCenter);
    scroll->setWidget(canvas);
    body_layout->addWidget(scroll, 1);
    details = new QLabel(body);
    details->setObjectName(QStringLiteral("imageViewerDetails"));
    body_layout->addWidget(details);
    panel_layout->addWidget(body, 1);

    const QString extension = suffix.isEmpty() ? QStringLiteral(".IMG") : QLatin1Char('.') + suffix.toUpper();
    if (original_pixmap.isNull()) {
        canvas->setObjectName(QStringLiteral("imageViewerError"));
        canvas->setText(QStringLiteral("Не удалось открыть изображение"));
        canvas->setMinimumSize(300, 190);
        canvas->adjustSize();
        details_base = extension;
    } else {
        details_base = QStringLiteral("%1×%2  ·  %3  ·  %4")
                           .arg(image.width())
                           .arg(image.height())
                           .arg(format_bytes(double(file_size)), extension);
    }
    details->setText(details_base);

    preferred_size = image_preview_preferred_size(original_pixmap.isNull() ? QSize() : image.size());
    resize(preferred_size);

    connect(zoom_button, &QPushButton::toggled, this, &ImagePreviewPopup::_update_image_scale);
    QTimer::singleShot(0, this, &ImagePreviewPopup::_update_image_scale);
}

void ImagePreviewPopup::_update_image_scale()
{
    if (original_pixmap.isNull())
        return;
    const bool actual_size = zoom_button->isChecked();
    const QSize image_size = original_pixmap.size() / original_pixmap.devicePixelRatio();
    QSize shown = image_size;
    if (!actual_size) {
        const QSize area = scroll->viewport()->size() - QSize(4, 4);
        if (!area.isEmpty() && (image_size.width() > area.width() || image_size.height() > area.height()))
            shown = image_size.scaled(area, Qt::KeepAspectRatio);
    }
    QPixmap picture = original_pixmap;
    if (shown != image_size) {
        const qreal ratio = std::max<qreal>(1, devicePixelRatioF());
        picture = original_pixmap.scaled(shown * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
    }
    canvas->setPixmap(picture);
    canvas->resize(shown);
    _shown_size = shown;
    zoom_button->setToolTip(
        actual_size ? QStringLiteral("Вписать изображение в окно") : QStringLiteral("Показать в исходном масштабе"));
    details->setText(
        details_base + QStringLiteral("  ·  ") + (actual_size ? QStringLiteral("100%") : QStringLiteral("вписано")));
}

bool ImagePreviewPopup::fit_into_available_area(const QRect& area)
{
    if (preferred_size.width() > area.width() || preferred_size.height() > area.height()) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setGeometry(area);
        show();
        raise();
        return true;
    }
    setMaximumSize(maximum_width, maximum_height);
    resize(preferred_size);
    return false;
}

} // namespace vexlo
