#include "ui/look/theme_sheets.h"

namespace vexlo {

// Light overrides of the base sheet.
const QString LIGHT_STYLE = QStringLiteral(R"QSS(
QWidget { color: #252735; }
#shell { background: #FBFCFE; border: 1px solid #E1E5EC; }
#windowButton { color: #748096; }
#windowButton:hover { background: rgba(37, 39, 53, 14); }
#windowButton:checked { background: #EEE9FF; }
QPushButton { background: #FFFFFF; border: 1px solid #DDE2EA; }
QPushButton:disabled { color: #A8AFBD; }
QLineEdit, QKeySequenceEdit, QSpinBox, QComboBox, QTextEdit, QPlainTextEdit { background: #FFFFFF; border: 1px solid #DDE2EA; }
QCheckBox::indicator { border: 1px solid #C8CEDA; background: #FFFFFF; }
QCheckBox::indicator:checked { background: #7557ED; border-color: #7557ED; }
QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background: #CDD2DC; }
QToolTip { color: #252735; background: #FFFFFF; border: 1px solid #7557ED; }
#muted { color: #6F7890; }
#emptySymbol { color: #6545F5; background: #EEE9FF; }
#styledPopupMenu { background: #FFFFFF; color: #252735; border: 1px solid #9E8BEF; }
#styledPopupMenu::item:selected { background: #E9E3FF; color: #4F35C9; }
#styledPopupMenu::separator { background: #E4E7ED; }
#comboPopup { background: #FFFFFF; color: #252735; border: 1px solid #9E8BEF; }
#comboPopup::item:selected { background: #E9E3FF; color: #4F35C9; }
#dialogPanel { background: #FFFFFF; border: 1px solid #B8ACEF; }
#dialogText { color: #3A3D4D; }
#dialogPrimaryButton { background: #7557ED; color: #FFFFFF; }
#dialogSecondaryButton, #ghostButton { border: 1px solid #D7DCE5; color: #252735; }
#dialogDangerButton { color: #C83753; background: #FFF7F8; border: 1px solid #E7B5BF; }
#settingsNavButton { color: #667085; }
#settingsNavButton:checked { background: #EEE9FF; color: #4F35C9; }
#deviceRow { background: #F7F9FC; border: 1px solid #E1E5EC; }
#quickSearchResult:hover { background: #E9E3FF; }
#quickSearchEmpty { color: #6F7890; }
#codePreview { color: #242735; }
)QSS");

// Light overrides of the modern sheet.
const QString LIGHT_MODERN_STYLE = QStringLiteral(R"QSS(
#shell { background: #FBFCFE; border: 1px solid #E1E5EC; }
#titleBar, #toolbar, #footer { background: #FBFCFE; }
#toolbar { border-bottom: 1px solid #E4E7ED; }
#footer { border-top: 1px solid #E1E3EA; }
QPushButton[tab="true"] { color: #667085; background: transparent; border-bottom: 3px solid transparent; }
QPushButton[tab="true"]:hover { color: #3F4656; }
QPushButton[tab="true"]:checked { color: #6545F5; border-bottom: 3px solid #6545F5; }
#searchRow QLineEdit { background: #FFFFFF; border: 1px solid #DDE2EA; }
#searchRow QLineEdit:focus { border-color: #876FF1; }
#filterButton, #viewSwitch { background: #FFFFFF; border: 1px solid #DDE2EA; }
#filterButton:hover { border-color: #876FF1; }
#filterButton[activeFilter="true"] { background: #EEE9FF; border: 1px solid #876FF1; }
#viewButton:checked { background: #EEE9FF; border: 1px solid #876FF1; }
#uploadButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #6247EF, stop:0.55 #8B55F4, stop:1 #526DF4);
    border: 1px solid #7658EA; }
#scrollWrap, #historyScroll, #historyViewport, #content { background: #FBFCFE; }
#card { background: #FFFFFF; border: 1px solid #E1E5EC; }
#card:hover { border-color: #C9C0F5; }
#card[textCard="true"] { background: #F8F7FF; border: 1px solid #D8D2FA; }
#card[selected="true"] { background: #F1ECFF; border: 2px solid #6B49F2; }
#cardTitle { color: #191C27; }
#cardMeta { color: #6F7890; }
#timestamp { color: #6545F5; }
#favoriteButton:hover, #cardAction:hover, #hoverPreviewButton:hover { background: #EEE9FF; }
#selectionBar { background: #F4F0FF; border: 1px solid #D8D2FA; }
#selectionLabel { color: #2F2A4A; }
#selectionActionButton { border: 1px solid #D8D2FA; color: #4B4F63; background: #FFFFFF; }
#itemsCount { color: #667085; }
#storageInfo { color: #8A93A6; }
#storageProgress { background: #E3E7EF; }
#pageButton:hover, #footerRefresh:hover { background: #EEE9FF; }
#pageLabel { color: #667085; }
#textPreviewPopup, #imageViewerPopup { background: #FFFFFF; border: 1px solid #CFC6F6; }
#textPreviewHeader, #imageViewerHeader { border-bottom: 1px solid #ECEEF3; }
#textPreviewCount, #imageViewerDetails { color: #6F7890; }
#textPreviewViewer { color: #252735; }
#previewHeaderAction:hover, #imageViewerClose:hover, #imageViewerClose:checked { background: #EEE9FF; }
#imageViewerError { color: #C83753; }
#dialogPanel[settingsDialog="true"] { background: #FFFFFF; border: 1px solid #CDD3DD; }
#settingsStack { background: #F7F9FC; }
)QSS");

} // namespace vexlo
