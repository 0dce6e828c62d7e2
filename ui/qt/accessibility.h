// What a screen reader learns of a Qt window beyond what Qt tells by
// itself: that the window is a frame, and which labels name which controls
// (the component layer's labels_of), where Qt knows one control per label.
#pragma once

namespace ui::qt {

class FormWindow;

// Makes every window built for a form report the role of a window (Qt
// would report a plain widget, which screen readers take for filler), and
// its labels and edit fields report the labels of the component layer.
// Idempotent; the Qt application must exist.
void install_window_role();

// Makes each label of the window's form the buddy of the control it
// belongs to, which its accelerator would give the focus to. The window's
// controls must be built.
void link_labels(const FormWindow& window);

}  // namespace ui::qt
