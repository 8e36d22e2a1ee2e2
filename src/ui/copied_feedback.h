#pragma once

class QPushButton;

namespace vexlo {

// Shows "✓" as the button's text, without its icon, and brings the former text and icon back 650 ms later
// (a click in between keeps the first former state).
void show_button_copied_feedback(QPushButton* button);

} // namespace vexlo
