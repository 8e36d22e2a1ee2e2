#pragma once

#include <QLabel>

namespace vexlo {

// A one-line plain-text label that draws its text cut with "…" where it does not fit, instead of
// clipping it mid-letter; text() keeps the whole text.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vexlo
