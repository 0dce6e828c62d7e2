#include "accessibility.h"

#include "form_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace ui::qt {

namespace {

QAccessibleInterface* form_window_accessible(const QString& /*class_name*/, QObject* object) {
    auto* window = dynamic_cast<FormWindow*>(object);
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

QWidget* widget_of(QWidget& window, const ui::Control& control) {
    return window.findChild<QWidget*>(from_utf8(control.name()), Qt::FindDirectChildrenOnly);
}

}  // namespace

void install_window_role() { QAccessible::installFactory(form_window_accessible); }

void link_labels(const ui::Form& form, QWidget& window) {
    for (const auto& control : form.controls()) {
        const auto* label = dynamic_cast<const ui::Label*>(control.get());
        if (!label || !label->focus_control) continue;
        // A buddy is also what a "&" in the caption would move the focus
        // to, as a label's accelerator does.
        if (auto* widget = qobject_cast<QLabel*>(widget_of(window, *label)))
            widget->setBuddy(widget_of(window, *label->focus_control));
    }
}

}  // namespace ui::qt
