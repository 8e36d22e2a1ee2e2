#include "ui/copied_feedback.h"

#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVariant>

namespace vexlo {
namespace {

constexpr int feedback_ms = 650;
constexpr const char* saved_text = "_copied_feedback_text";
constexpr const char* saved_icon = "_copied_feedback_icon";
constexpr const char* feedback_serial = "_copied_feedback_serial";

} // namespace

void show_button_copied_feedback(QPushButton* button)
{
    if (!button)
        return;
    if (!button->property(saved_text).isValid()) {
        button->setProperty(saved_text, button->text());
        button->setProperty(saved_icon, QVariant::fromValue(button->icon()));
    }
    const int serial = button->property(feedback_serial).toInt() + 1;
    button->setProperty(feedback_serial, serial);
    button->setIcon(QIcon());
    button->setText(QStringLiteral("✓"));
    QPointer<QPushButton> guard(button);
    QTimer::singleShot(feedback_ms, button, [guard, serial] {
        if (!guard || guard->property(feedback_serial).toInt() != serial)
            return; // a later click restores it
        guard->setText(guard->property(saved_text).toString());
        guard->setIcon(guard->property(saved_icon).value<QIcon>());
        guard->setProperty(saved_text, QVariant());
        guard->setProperty(saved_icon, QVariant());
    });
}

} // namespace vexlo
