#pragma once

#include "common/preference_values.h"
#include "history/clip_item.h"

#include <QSize>
#include <QString>

namespace vexlo {

// The texts and sizes of a card, computed from its item alone, so the card host can lay out rows before
// any card exists and tests can check them without widgets.

bool is_code_item(const ClipItem& item);

// Height of the card (and of its slot in the card host).
int card_height(const ClipItem& item, ViewMode view_mode, bool compact_image);

// Characters of a text preview: 720 for code, else 150 in list mode and 280 in grid mode.
int card_preview_limit(const ClipItem& item, ViewMode view_mode);

struct CardPreview {
    QString text;
    bool cut = false;
};
// The first `limit` characters (code points), white space at the cut removed and "…" appended, when the
// text is longer than that.
CardPreview cut_card_preview(const QString& text, int limit);
qsizetype character_count(const QString& text);

// The suffix of a file name without its dot; a leading dot does not start a suffix ("README", ".bashrc"
// have none).
QString file_name_suffix(const QString& name);

// "{time}  ·  {device}": the source device, else COMPUTERNAME, else "Этот компьютер".
QString card_time_line(const ClipItem& item);
QString card_device_name(const ClipItem& item);

// Attachment title: original name, else the content path's file name, else the content, else "Файл".
QString attachment_display_name(const ClipItem& item);
// ".PDF", ".FILE" without a suffix.
QString attachment_extension(const QString& name);
// "{size}·{extension}" with the size's spaces removed; only the extension for size 0.
QString attachment_meta(const ClipItem& item);

// ".PNG" from the stored image path, ".IMG" without a suffix.
QString image_extension(const QString& path);
// "{width}×{height}·{size}·{extension}" without spaces.
QString image_meta(int width, int height, qint64 file_size, const QString& extension);
// The thumbnail box of an image card.
QSize image_thumbnail_box(ViewMode view_mode, bool compact_image);

} // namespace vexlo
