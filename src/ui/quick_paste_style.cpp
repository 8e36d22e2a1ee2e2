// The quick paste popup's palette per theme and the style sheet it carries itself.

#include "ui/quick_paste_popup.h"

namespace vexlo {
namespace {

QString css(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb).toUpper();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

} // namespace

QuickPastePalette quick_paste_palette(Theme theme)
{
    if (theme == Theme::dark)
        return {QColor(14, 24, 37, 248), QColor("#152438"), QColor("#1E3048"), QColor("#F3F5FA"), QColor("#9AA7BC"),
            QColor("#2B3D54"), QColor("#24364C"), QColor(30, 36, 58, 76), QColor("#9AA7BC")};
    if (theme == Theme::glass)
        return {QColor(238, 247, 249, 235), QColor(255, 255, 255, 150), QColor(222, 232, 255, 178), QColor("#23313B"),
            QColor("#667985"), QColor(255, 255, 255, 235), QColor(132, 157, 170, 80), QColor(62, 76, 104, 42),
            QColor("#69758B")};
    return {QColor(255, 255, 255, 250), QColor("#F7F8FC"), QColor("#F1EEFF"), QColor("#1B1E29"), QColor("#707A90"),
        QColor("#DDE2EB"), QColor("#E7EAF0"), QColor(62, 76, 104, 42), QColor("#69758B")};
}

QString quick_paste_style(Theme theme)
{
    const QuickPastePalette p = quick_paste_palette(theme);
    QString sheet = QStringLiteral(R"(
QFrame#quickPasteWindow { background: transparent; border: none; }
QFrame#quickPastePanel { background: @panel; border: 1px solid @border; border-radius: 15px; }
QWidget#quickPasteSearchWrap, QWidget#quickPasteFooter, QWidget#quickPasteList, QScrollArea#quickPasteScroll,
QScrollArea#quickPasteScroll > QWidget > QWidget { background: transparent; }
QLineEdit#quickPasteSearch { padding: 0px 8px; color: @text; background: @raised;
    border: 1px solid @border; border-radius: 10px; font-size: 11px; selection-background-color: #6C4CFF; }
QPushButton#quickPasteLanguage { color: @muted; background: @raised; border: 1px solid @border; border-radius: 9px;
    padding: 0px; font-size: 9px; font-weight: 600; }
QPushButton#quickPasteLanguage:hover { background: @hover; }
QWidget#quickPasteTabs { background: transparent; border: none; border-bottom: 1px solid @divider; }
QPushButton#quickPasteTab { color: @muted; background: transparent; border: none;
    border-bottom: 2px solid transparent; }
QPushButton#quickPasteTab:hover { color: #7657F6; }
QPushButton#quickPasteTab:checked { color: #6C4CFF; border-bottom: 2px solid #7657F6; font-weight: 600; }
QFrame#quickPasteRow { background: transparent; border: none; border-bottom: 1px solid @divider;
    border-left: 3px solid transparent; }
QFrame#quickPasteRow:hover { background: @hover; }
QFrame#quickPasteRow[highlighted="true"] { background: @hover; border-left: 3px solid #6C4CFF; }
QLabel#quickPasteTitle { color: @text; font-size: 11px; font-weight: 500; background: transparent; }
QLabel#quickPasteMeta, QLabel#quickPasteCount, QLabel#quickPastePageLabel { color: @muted; font-size: 9px;
    background: transparent; }
QLabel#quickPasteTypeIcon { background: transparent; }
QPushButton#quickPasteFavorite, QPushButton#quickPasteMore, QPushButton#quickPasteFooterIcon {
    background: transparent; border: none; border-radius: 9px; }
QPushButton#quickPasteFavorite:hover, QPushButton#quickPasteMore:hover, QPushButton#quickPasteFooterIcon:hover {
    background: @hover; }
QPushButton#quickPasteInsert { color: #6C4CFF;
    background: @raised; border: 1px solid @border; border-radius: 9px; padding: 0px 5px; font-size: 9px;
    font-weight: 600; }
QPushButton#quickPasteInsert:hover { color: white; background: #7657F6; border-color: #7657F6; }
QWidget#quickPasteFooter { border-top: 1px solid @divider; }
QPushButton#quickPasteClear { color: @muted; background: @raised;
    border: 1px solid @border; border-radius: 9px; padding: 0px 8px; font-size: 9px; }
QPushButton#quickPasteClear:hover { color: #6C4CFF; background: @hover; border-color: #8D79F1; }
QPushButton#quickPastePageButton { background: @raised; border: 1px solid @border; border-radius: 9px; }
QPushButton#quickPastePageButton:hover { background: @hover; border-color: #8D79F1; }
QPushButton#quickPastePageButton:disabled { background: transparent; border: none; }
QLabel#quickPasteEmpty { color: @muted; padding: 18px; font-size: 10px; background: transparent; }
QScrollArea#quickPasteScroll QScrollBar:vertical { width: 8px; margin: 3px; background: transparent; border: none; }
QScrollArea#quickPasteScroll QScrollBar::handle:vertical { background: rgba(112, 121, 144, 105); border-radius: 3px;
    min-height: 28px; }
QScrollArea#quickPasteScroll QScrollBar::add-line:vertical, QScrollArea#quickPasteScroll QScrollBar::sub-line:vertical {
    height: 0px; border: none; background: transparent; }
QScrollArea#quickPasteScroll QScrollBar::add-page:vertical, QScrollArea#quickPasteScroll QScrollBar::sub-page:vertical {
    background: transparent; }
)");
    sheet.replace(QStringLiteral("@panel"), css(p.panel));
    sheet.replace(QStringLiteral("@raised"), css(p.raised));
    sheet.replace(QStringLiteral("@hover"), css(p.hover));
    sheet.replace(QStringLiteral("@text"), css(p.text));
    sheet.replace(QStringLiteral("@muted"), css(p.muted));
    sheet.replace(QStringLiteral("@border"), css(p.border));
    sheet.replace(QStringLiteral("@divider"), css(p.divider));
    return sheet;
}

} // namespace vexlo
