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

}  // namespace

void install_window_role() { QAccessible::installFactory(form_window_accessible); }

void link_labels(const FormWindow& window) {
    for (const auto& control : window.form().controls()) {
        const auto* label = dynamic_cast<const ui::Label*>(control.get());
        if (!label || !label->focus_control) continue;
        // A buddy is also what a "&" in the caption would move the focus
        // to, as a label's accelerator does.
        if (auto* widget = qobject_cast<QLabel*>(window.widget_of(*label)))
            widget->setBuddy(window.widget_of(*label->focus_control));
    }
}

}  // namespace ui::qt
