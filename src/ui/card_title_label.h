#pragma once

#include <QLabel>
#include <QTextLayout>

#include <memory>

namespace vexlo {

// The wrapping title of a fixed-height card. Its height comes from its limits, never from laying out its
// text for a width, so building and resizing a page lays out no text. Plain text is laid out once per width
// and drawn in whole lines only; when it does not fit, the last line shown ends with "…".
class CardTitleLabel : public QLabel {
public:
    using QLabel::QLabel;
    ~CardTitleLabel() override;

    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The lines painted for the current size: the text of each, the last one elided when the text goes on.
    QStringList shown_lines();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void lay_out_text();
    // Rich text (highlighted code) is drawn by the label itself; a mask hides the part of a line that does not
    // fit, so no cut-off glyph tops show under the last whole line.
    void mask_partial_rich_line();

    std::unique_ptr<QTextLayout> _layout;
    QString _laid_out_text;
    QFont _laid_out_font;
    int _laid_out_width = -1;
    QStringList _lines;
    QString _masked_text;
    QSize _masked_size;
};

} // namespace vexlo
