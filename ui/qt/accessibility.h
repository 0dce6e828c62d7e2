// What a screen reader learns of a Qt window beyond what Qt tells by
// itself: that the window is a frame, and which label stands for which
// control.
#pragma once

namespace ui::qt {

class FormWindow;

// Makes every window built for a form report the role of a window (Qt
// would report a plain widget, which screen readers take for filler).
// Idempotent; the Qt application must exist.
void install_window_role();

// Links each label of the window's form to the control it stands for, so
// that the control is labelled by the label and the label labels the
// control. The window's controls must be built.
void link_labels(const FormWindow& window);

}  // namespace ui::qt
