#include "ui/look/theme_sheets.h"

namespace vexlo {

// Base dark sheet: fonts, the widget classes and the structure of every named widget.
const QString STYLE = QStringLiteral(R"QSS(
QWidget { font-family: @ui_fonts; font-size: 13px; color: #E8EAF1; }
QMainWindow, #outer, #styledDialog, #comboPopupWindow, #previewPopupWindow { background: transparent; }
#shell { background: #101826; border: 1px solid #263244; border-radius: 15px; }
#titleBar, #toolbar, #searchRow, #footer, #fileTransferRow { background: transparent; }
#appTitle { font-size: 15px; font-weight: 700; letter-spacing: 0.3px; }
#windowButton { background: transparent; border: none; border-radius: 9px; padding: 0px; color: #8B93A7; font-size: 17px; }
#windowButton:hover { background: rgba(255, 255, 255, 18); }
#windowButton:checked { background: rgba(124, 92, 252, 60); }
QPushButton { background: #1A2536; border: 1px solid #2A3A4E; border-radius: 9px; padding: 6px 12px; }
QPushButton:hover { border-color: #7C5CFC; }
QPushButton:disabled { color: #5E6878; }
QLineEdit, QKeySequenceEdit, QSpinBox, QComboBox, QTextEdit, QPlainTextEdit {
    background: #0C1520; border: 1px solid #29394B; border-radius: 9px; padding: 4px 8px;
    selection-background-color: #7C5CFC; selection-color: #FFFFFF; }
QLineEdit:focus, QKeySequenceEdit:focus, QSpinBox:focus, QComboBox:focus { border-color: #7C5CFC; }
QComboBox::drop-down { border: none; width: 22px; }
QSpinBox::up-button, QSpinBox::down-button { width: 16px; border: none; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator { width: 17px; height: 17px; border-radius: 5px; border: 1px solid #3A4A60; background: #0C1520; }
QCheckBox::indicator:checked { background: #7557ED; border-color: #7557ED; }
QScrollBar:vertical { background: transparent; width: 9px; margin: 2px 0; }
QScrollBar::handle:vertical { background: #344458; border-radius: 4px; min-height: 28px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
QScrollBar:horizontal { background: transparent; height: 9px; }
QScrollBar::handle:horizontal { background: #344458; border-radius: 4px; min-width: 28px; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }
QToolTip { color: #F2F3F7; background: #172334; border: 1px solid #7557ED; border-radius: 7px; padding: 5px 8px; }
#muted { color: #8E98AA; font-size: 12px; }
#emptySymbol { font-size: 38px; color: #7C5CFC; background: rgba(124, 92, 252, 30); border-radius: 35px; }
#emptyTitle { font-size: 15px; font-weight: 600; }
#styledPopupMenu { background: #152233; color: #EDF1F7; border: 1px solid #7457F0; border-radius: 12px; padding: 6px; }
#styledPopupMenu::item { padding: 7px 22px 7px 26px; border-radius: 7px; background: transparent; }
#styledPopupMenu::item:selected { background: #342B63; }
#styledPopupMenu::item:disabled { color: #6A7384; }
#styledPopupMenu::separator { height: 1px; background: #2A3A4E; margin: 5px 8px; }
#styledPopupMenu::indicator { width: 14px; height: 14px; left: 7px; }
#styledPopupMenu::right-arrow { width: 8px; height: 8px; }
#comboPopup { background: #152233; border: 1px solid #7457F0; border-radius: 10px; padding: 4px; outline: none; }
#comboPopup::item { padding: 6px 10px; border-radius: 6px; }
#comboPopup::item:selected { background: #342B63; }
#dialogPanel { background: #151821; border: 1px solid #44376F; border-radius: 18px; }
#dialogTitle { font-size: 15px; font-weight: 700; }
#dialogText { color: #D5D9E4; font-size: 13px; }
#dialogPrimaryButton { background: #7557ED; color: #FFFFFF; border: none; border-radius: 8px; padding: 8px 18px; font-weight: 600; }
#dialogPrimaryButton:hover { background: #8469F2; }
#dialogSecondaryButton, #ghostButton { background: transparent; border: 1px solid #34405A; border-radius: 8px; padding: 8px 16px; }
#dialogDangerButton { background: transparent; color: #F08A9D; border: 1px solid #633543; border-radius: 8px; padding: 8px 16px; }
#settingsNavButton { background: transparent; border: none; border-radius: 8px; padding: 8px 12px; text-align: left; color: #A9B3C3; }
#settingsNavButton:checked { background: #2A2250; color: #FFFFFF; }
#settingsScroll, #settingsScrollContent, #settingsStack { background: transparent; border: none; }
#hotkeyEditor { font-family: @code_fonts; }
#deviceRow { background: #172332; border: 1px solid #26364A; border-radius: 10px; }
#quickSearchResult { background: transparent; border: none; border-radius: 8px; padding: 6px 8px; text-align: left; }
#quickSearchResult:hover { background: #342B63; }
#quickSearchEmpty { color: #8E98AA; }
#codePreview { font-family: @code_fonts; font-size: 11px; color: #E9ECF5; background: transparent; border: none; }
)QSS");

// The current dark look: navy surfaces, underlined tabs, card details, preview popups, footer, paging.
const QString MODERN_STYLE = QStringLiteral(R"QSS(
#shell { background: #0D1622; border: 1px solid #243245; border-radius: 15px; }
#titleBar, #toolbar, #footer { background: #0D1622; }
#titleBar { border-top-left-radius: 15px; border-top-right-radius: 15px; }
#footer { border-bottom-left-radius: 15px; border-bottom-right-radius: 15px; border-top: 1px solid #1C293A; }
#toolbar { border-bottom: 1px solid #1C293A; }
QPushButton[tab="true"] { background: transparent; color: #A9B3C3; font-size: 12px; font-weight: 500; border: none;
    border-bottom: 3px solid transparent; border-radius: 0; padding: 8px 6px 7px 6px; }
QPushButton[tab="true"]:hover { color: #D5DBE6; }
QPushButton[tab="true"]:checked { color: #A77BFF; border-bottom: 3px solid #A77BFF; }
#searchRow QLineEdit { background: #0C1520; border: 1px solid #29394B; border-radius: 13px; font-size: 14px; padding: 0 12px 0 6px; }
#searchRow QLineEdit:focus { border-color: #765CDA; }
#filterButton, #viewSwitch { background: #111C2A; border: 1px solid #29394B; border-radius: 13px; }
#filterButton:hover { border-color: #765CDA; }
#filterButton[activeFilter="true"] { background: #2A2250; border: 1px solid #765CDA; }
#viewButton { background: transparent; border: 1px solid transparent; border-radius: 9px; padding: 0; }
#viewButton:checked { background: #2A2250; border: 1px solid #765CDA; }
#uploadButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #654BFA, stop:0.55 #8B55F4, stop:1 #536EF8);
    border: 1px solid #9B7BFF; border-radius: 13px; color: #FFFFFF; font-weight: 700; font-size: 12px; padding: 0 8px; }
#scrollWrap, #historyScroll, #historyViewport, #content { background: #0D1622; border: none; }
#card { background: #152233; border: 1px solid #26364A; border-radius: 14px; }
#card:hover { border-color: #3B4E69; }
#card[textCard="true"] { background: #151F36; border: 1px solid #303F68; }
#card[selected="true"] { background: #242044; border: 2px solid #8D72FF; }
#cardTitle { color: #F2F4F8; font-size: 13px; font-weight: 600; background: transparent; }
#cardTitle[plainTextCard="true"] { font-weight: 500; }
#cardMeta { color: #9BA8BB; font-size: 11px; background: transparent; }
#cardMeta[imageDetails="true"] { font-size: 10px; }
#timestamp { color: #A77BFF; font-size: 9px; font-weight: 600; background: transparent; }
#typeIcon, #imagePreview { background: transparent; border: none; }
#favoriteButton, #cardAction, #hoverPreviewButton { background: transparent; border: none; border-radius: 8px; padding: 0; }
#favoriteButton:hover, #cardAction:hover, #hoverPreviewButton:hover { background: rgba(167, 123, 255, 40); }
#selectionBar { background: #18213A; border: 1px solid #303F68; border-radius: 12px; }
#selectionLabel { color: #D9DEEA; font-weight: 600; font-size: 12px; }
#selectionPrimaryButton { background: #7557ED; color: #FFFFFF; border: none; border-radius: 9px; padding: 5px 7px; font-weight: 600; font-size: 12px; }
#selectionActionButton { background: transparent; border: 1px solid #303F68; border-radius: 9px; padding: 5px 6px; color: #C9CFDC; font-size: 12px; }
#itemsCount { color: #A9B3C3; font-size: 12px; }
#storageInfo { color: #7F8AA0; font-size: 11px; }
#storageProgress { background: #233146; border: none; border-radius: 2px; }
#storageProgress::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #654BFA, stop:0.55 #8B55F4, stop:1 #42C8F5);
    border-radius: 2px; }
#pageButton, #footerRefresh { background: transparent; border: none; border-radius: 8px; padding: 0; }
#pageButton:hover, #footerRefresh:hover { background: rgba(142, 122, 242, 36); }
#pageLabel { color: #A9B3C3; font-size: 12px; font-weight: 600; }
#textPreviewPopup, #imageViewerPopup { background: #111B2A; border: 1px solid #3A3470; border-radius: 16px; }
#textPreviewHeader, #imageViewerHeader { background: transparent; border-bottom: 1px solid #22304A; }
#textPreviewTitle, #imageViewerTitle { font-weight: 700; font-size: 13px; }
#textPreviewCount, #imageViewerDetails { color: #8E98AA; font-size: 11px; }
#textPreviewBody, #imageViewerBody, #imageViewerScroll, #imageViewerCanvas { background: transparent; border: none; }
#textPreviewViewer { background: transparent; border: none; color: #E8EAF1; selection-background-color: #7C5CFC; }
#previewHeaderAction, #imageViewerClose { background: transparent; border: none; border-radius: 8px; padding: 0; }
#previewHeaderAction:hover, #imageViewerClose:hover, #imageViewerClose:checked { background: rgba(124, 92, 252, 50); }
#imageViewerError { color: #F08A9D; }
#dialogPanel[settingsDialog="true"] { background: #121B28; border: 1px solid #39465A; }
#settingsStack { background: #172332; border-radius: 12px; }
)QSS");

} // namespace vexlo
