/*
 * Supplies the accessibility objects Qt hands to screen readers for form windows, labels and edit
 * fields, and sets label buddies. Qt calls the installed factory with an object, and the factory
 * picks an interface by its class. Label and edit interfaces answer relation queries through one
 * shared helper, which finds the widget's control in its window and asks the component layer which
 * labels and controls belong together. Nothing is cached here: each query reads the live widget
 * and form. The factory has to be installed before the widgets are made, and the buddies set after
 * all of them are adopted.
 */
#include "accessibility.h"

#include "form_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace ui::qt {

namespace {

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// The window that `widget` is a control of, and its control, if any.
struct WindowAndControl {
    const FormWindow* window = nullptr;
    const ui::Control* control = nullptr;
};

// Both members are set or both are null. Only a direct child of a FormWindow that adopt_control
// has already registered is found; a widget asked about earlier, or the window itself, gives the
// empty result.
WindowAndControl place_of(const QWidget* widget) {
    const auto* window = widget ? dynamic_cast<const FormWindow*>(widget->parentWidget()) : nullptr;
    if (!window) return {};
    for (const auto& each : window->form().controls())
        if (window->widget_of(*each) == widget) return {window, each.get()};
    return {};
}

// Qt's own relations but the labels, which are the component layer's: a
// label may name several controls, where Qt knows one buddy per label.
Relations relations_with_labels(const QWidget* widget, const Relations& own, QAccessible::Relation match) {
    Relations relations;
    // link_labels also sets buddies, from which Qt derives label relations of its own; keeping
    // those would list the same label twice.
    for (const auto& relation : own)
        if (relation.second != QAccessible::Label && relation.second != QAccessible::Labelled) relations.append(relation);
    const WindowAndControl placed = place_of(widget);
    if (!placed.control) return relations;
    const ui::Form& form = placed.window->form();
    // The match is a set of flags, so one query may ask for both directions and run both blocks.
    // Label marks the other object as this control's label; Labelled, below, marks it as a control
    // that this label names.
    if (match & QAccessible::Label)
        for (const ui::Label* label : ui::labels_of(form, *placed.control))
            if (auto* other = QAccessible::queryAccessibleInterface(placed.window->widget_of(*label)))
                relations.append({other, QAccessible::Label});
    if (const auto* label = dynamic_cast<const ui::Label*>(placed.control); label && (match & QAccessible::Labelled))
        for (const ui::Control* control : ui::labelled_controls(form, *label))
            if (auto* other = QAccessible::queryAccessibleInterface(placed.window->widget_of(*control)))
                relations.append({other, QAccessible::Labelled});
    return relations;
}

class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        // An accessible name set on the widget wins; the caption stands in only when there is
        // none.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    Relations relations(QAccessible::Relation match) const override {
        return relations_with_labels(widget(), QAccessibleWidget::relations(match), match);
    }
};

// A single-line edit field with its text, selection and caret, as screen
// readers read and edit it.
class EditAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit EditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return edit()->text();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value) edit()->setText(text);
        else QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override {
        // Starting from the base's state keeps what Qt reports for any widget, such as focus and
        // disabled.
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !edit()->isReadOnly();
        state.readOnly = edit()->isReadOnly();
        state.selectableText = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The caller gets a bare void pointer, so the cast to the exact base has to happen here:
        // with several bases, each one lies at its own address within the object.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    Relations relations(QAccessible::Relation match) const override {
        return relations_with_labels(widget(), QAccessibleWidget::relations(match), match);
    }

    // QAccessibleTextInterface
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // A line edit has at most one selection, so index 0 is the only valid one; otherwise the
        // range stays 0 to 0. With "cd" selected in "abcdef" the result is 2 and 4, the end being
        // exclusive.
        if (index != 0 || !edit()->hasSelectedText()) return;
        *start = edit()->selectionStart();
        *end = *start + static_cast<int>(edit()->selectedText().size());
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) edit()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        // QLineEdit wants a length, not an end: 2 to 5 becomes start 2, length 3.
        if (index == 0) edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        const QString all = edit()->text();
        // A negative or too large end means the end of the text. For "hello", 1 to 3 gives "el", 2
        // to -1 gives "llo", and 4 to 2 gives an empty string.
        if (end < 0 || end > all.size()) end = static_cast<int>(all.size());
        if (start < 0 || start > end) return {};
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(edit()->text().size()); }
    QRect characterRect(int offset) const override {
        // Measured from the caret, which Qt places on the screen.
        const QString all = edit()->text();
        const QFontMetrics metrics(edit()->font());
        const int caret = edit()->cursorPosition();
        const QRect caret_rect = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The caret's x already includes the field's scrolling, so only the difference of two text
        // widths is added. With 8-pixel characters, the caret at position 4 and x 50, offset 2
        // lies at 50 + 16 - 32 = 34.
        const int x = caret_rect.x() + metrics.horizontalAdvance(all.left(offset)) -
                      metrics.horizontalAdvance(all.left(caret));
        // The position after the last character has no character to measure and gets width 0.
        const int width = offset < all.size() ? metrics.horizontalAdvance(all.at(offset)) : 0;
        const QRect local(x, caret_rect.y(), width, caret_rect.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    // The field scrolls to keep its caret visible, so this moves the user's caret and drops the
    // selection.
    void scrollToSubstring(int start, int /*end*/) override { edit()->setCursorPosition(start); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

    // QAccessibleEditableTextInterface
    void deleteText(int start, int end) override { replaceText(start, end, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override {
        QString all = edit()->text();
        // Unlike in text(), a negative end is refused, and a bad range changes nothing. An empty
        // range is valid, as insertText relies on it; at the text's end it appends.
        if (start < 0 || end < start || end > all.size()) return;
        all.replace(start, end - start, text);
        // Setting the whole text moves the caret to the end and clears the undo history.
        edit()->setText(all);
    }
};

// Ours by class from the first question on: Qt asks as soon as a widget is
// made, before the window has adopted it, and keeps what it got.
QAccessibleInterface* form_window_accessible(const QString& /*class_name*/, QObject* object) {
    if (auto* window = dynamic_cast<FormWindow*>(object)) return new QAccessibleWidget(window, QAccessible::Window);
    if (auto* label = dynamic_cast<LabelWidget*>(object)) return new LabelAccessible(label);
    if (auto* edit = dynamic_cast<EditWidget*>(object)) return new EditAccessible(edit);
    // Null leaves the object, a button for instance, to Qt's other factories.
    return nullptr;
}

}  // namespace

// build_form_window calls this before making each window; Qt does not add the same factory twice.
void install_window_role() { QAccessible::installFactory(form_window_accessible); }

// Runs after the whole window is built because a label may come before its control in the form's
// order, when widget_of would still find nothing.
void link_labels(const FormWindow& window) {
    for (const auto& control : window.form().controls()) {
        const auto* label = dynamic_cast<const ui::Label*>(control.get());
        if (!label || !label->focus_control) continue;
        // What a "&" in the caption would move the focus to, as a label's
        // accelerator does.
        if (auto* caption = qobject_cast<QLabel*>(window.widget_of(*label)))
            caption->setBuddy(window.widget_of(*label->focus_control));
    }
}

}  // namespace ui::qt
