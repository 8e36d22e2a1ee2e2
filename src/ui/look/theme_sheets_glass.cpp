#include "ui/look/theme_sheets.h"

namespace vexlo {

// Translucent gradients over the light sheets; the frosted backdrop shows through the shell.
const QString GLASS_STYLE = QStringLiteral(R"QSS(
QWidget { color: #25303A; }
#shell { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(252, 254, 255, 218),
    stop:0.46 rgba(240, 248, 255, 202), stop:1 rgba(239, 255, 247, 196)); border: none; border-radius: 20px; }
#titleBar { background: rgba(255, 255, 255, 78); border-top-left-radius: 20px; border-top-right-radius: 20px; }
#toolbar { background: rgba(255, 255, 255, 58); border-bottom: 1px solid rgba(255, 255, 255, 155); }
#footer { background: rgba(255, 255, 255, 72); border-top: 1px solid rgba(255, 255, 255, 145);
    border-bottom-left-radius: 20px; border-bottom-right-radius: 20px; }
QPushButton[tab="true"] { color: #687783; }
QPushButton[tab="true"]:hover { color: #3B4A56; }
QPushButton[tab="true"]:checked { color: #4C67C8; border-bottom: 3px solid #7190F4; }
#scrollWrap, #historyScroll, #historyViewport, #content { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,
    stop:0 rgba(225, 241, 250, 170), stop:0.52 rgba(217, 238, 248, 152), stop:1 rgba(218, 244, 241, 146)); }
#historyViewport, #content { background: transparent; }
#searchRow QLineEdit { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(255, 255, 255, 184),
    stop:1 rgba(237, 247, 250, 142)); border: 1px solid rgba(255, 255, 255, 225); border-radius: 15px; }
#searchRow QLineEdit:focus { border-color: rgba(112, 129, 220, 170); }
#filterButton, #viewSwitch { background: rgba(255, 255, 255, 120); border: 1px solid rgba(255, 255, 255, 215); border-radius: 14px; }
#filterButton[activeFilter="true"] { background: rgba(215, 221, 255, 175); border: 1px solid rgba(112, 129, 220, 170); }
#viewButton:checked { background: rgba(215, 221, 255, 175); border: 1px solid rgba(112, 129, 220, 170); }
#uploadButton, #dialogPrimaryButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #6A83E7,
    stop:0.5 #7A72DE, stop:1 #60A8D1); border: 1px solid rgba(255, 255, 255, 190); border-radius: 14px; color: #FFFFFF; }
#card, #card[textCard="true"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(255, 255, 255, 176),
    stop:0.55 rgba(244, 250, 255, 142), stop:1 rgba(226, 246, 242, 126)); border: 1px solid rgba(255, 255, 255, 220);
    border-radius: 18px; }
#card[selected="true"] { background: rgba(226, 234, 255, 206); border: 2px solid #7489E8; }
#cardTitle, #codePreview { color: #1F2B34; }
#cardMeta { color: #697A85; }
#timestamp { color: #536FD1; }
#selectionBar { background: rgba(255, 255, 255, 140); border: 1px solid rgba(255, 255, 255, 215); }
#selectionActionButton { background: rgba(255, 255, 255, 120); border: 1px solid rgba(255, 255, 255, 215); }
#itemsCount, #pageLabel { color: #5C6C78; }
#storageProgress { background: rgba(116, 136, 150, 42); }
QToolTip { color: #26343D; background: rgba(250, 252, 251, 232); border: 1px solid rgba(255, 255, 255, 240); border-radius: 11px; }
#styledPopupMenu { color: #25313A; background: rgba(247, 251, 250, 244); border: 1px solid rgba(255, 255, 255, 235);
    border-radius: 14px; }
#styledPopupMenu::item:selected { background: rgba(220, 227, 255, 190); color: #334C80; }
#comboPopup { color: #25313A; background: rgba(247, 251, 250, 244); border: 1px solid rgba(255, 255, 255, 235); }
#comboPopup::item:selected { background: rgba(220, 227, 255, 190); color: #334C80; }
#dialogPanel { background: rgba(246, 250, 249, 205); border: 1px solid rgba(255, 255, 255, 235); }
#dialogPanel[settingsDialog="true"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 rgba(253, 255, 255, 253),
    stop:0.48 rgba(244, 250, 253, 251), stop:1 rgba(239, 249, 247, 249)); border: 1px solid rgba(177, 194, 205, 225); }
#settingsStack { background: rgba(226, 239, 245, 218); }
QCheckBox::indicator:checked { background: #6C83DF; border-color: #6C83DF; }
QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background: rgba(100, 118, 129, 92); }
#emptySymbol { color: #4C67C8; background: rgba(255, 255, 255, 150); }
#textPreviewPopup, #imageViewerPopup { background: rgba(248, 252, 252, 236); border: 1px solid rgba(255, 255, 255, 235); }
)QSS");

} // namespace vexlo
