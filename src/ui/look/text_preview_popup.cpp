#include "ui/look/text_preview_popup.h"

#include "ui/look/popup_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vexlo {

namespace {

qsizetype character_count(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate())
            ++count;
    return count;
}

} // namespace

TextPreviewPopup::TextPreviewPopup(QWidget* parent, ClipItemPtr clip, Theme theme_name, bool allow_favorites)
    : PreviewPopup(parent, std::move(clip), theme_name, allow_favorites, QStringLiteral("textPreviewPopup"),
        QStringLiteral("textPreviewHeader"))
{
    setWindowTitle(QStringLiteral("Полный текст"));
    const QString content = item ? item->content : QString();

    // Sized from the main window, so the compact window gets a narrower reader.
    const QSize window_size = parent ? parent->window()->size() : QSize(340, 650);
    resize(std::min(420, std::max(300, window_size.width() - 24)),
        std::min(360, std::max(230, window_size.height() - 80)));

    auto* title = new QLabel(QStringLiteral("Полный текст"), header);
    title->setObjectName(QStringLiteral("textPreviewTitle"));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    count_label = new QLabel(QStringLiteral("%1 симв.").arg(character_count(content)), header);
    count_label->setObjectName(QStringLiteral("textPreviewCount"));
    count_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    header_layout->addWidget(title);
    header_layout->addWidget(count_label);
    header_layout->addStretch();
    header_layout->addWidget(make_copy_button());
    if (QPushButton* favorite = make_favorite_button())
        header_layout->addWidget(favorite);
    header_layout->addWidget(make_close_button());

    auto* body = new QWidget(panel);
    body->setObjectName(QStringLiteral("textPreviewBody"));
    auto* body_layout = new QVBoxLayout(body);
    body_layout->setContentsMargins(9, 8, 9, 9);
    viewer = new QPlainTextEdit(body);
    viewer->setObjectName(QStringLiteral("textPreviewViewer"));
    viewer->setReadOnly(true);
    viewer->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    viewer->setTabStopDistance(4 * viewer->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    viewer->setPlainText(content);
    body_layout->addWidget(viewer);
    panel_layout->addWidget(body, 1);
}

void TextPreviewPopup::show_near(QWidget* anchor)
{
    PreviewPopup::show_near(anchor);
    viewer->setFocus(Qt::PopupFocusReason);
}

} // namespace vexlo
