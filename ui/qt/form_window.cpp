#include "form_window.h"

#include "ui/application.h"
#include "ui/layout.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>

#include <cmath>
#include <limits>

namespace ui::qt {

namespace {

// The keypad flag tells where a key sits, not a modifier the user holds.
Qt::KeyboardModifiers held_modifiers(const QKeyEvent* event) {
    return event->modifiers() & ~Qt::KeypadModifier;
}

bool is_enter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

QString from_utf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string to_utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QFont control_font(const ui::Control& control) {
    QFont font;
    if (control.parent_font) return font;
    if (!control.font.name.empty()) font.setFamily(from_utf8(control.font.name));
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    if (control.font.height < 0) {
        font.setPixelSize(-control.font.height);
    } else if (control.font.height > 0) {
        // A positive height is the cell height: scale the em size to it.
        font.setPixelSize(control.font.height);
        const int cell = QFontMetrics(font).height();
        if (cell > 0) font.setPixelSize(std::max(1, control.font.height * control.font.height / cell));
    }
    return font;
}

int text_line_height(const QFont& font) {
    const QFontMetricsF metrics(font);
    return static_cast<int>(std::ceil(metrics.ascent()) + std::round(metrics.descent()));
}

ui::Size QtTextMeasure::text_size(const ui::Control& control, std::string_view utf8) const {
    const QFont font = control_font(control);
    return {QFontMetrics(font).horizontalAdvance(from_utf8(utf8)), text_line_height(font)};
}

FormWindow::FormWindow(ui::Form& form) : form_(form) {}

void FormWindow::show_window() {
    show();
    activateWindow();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    form_.application().guard([this] { form_.close(); });
    if (form_.showing_modal) event->ignore();
    else event->accept();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

LabelWidget::LabelWidget(ui::Label& label, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(label.word_wrap);
    setMargin(0);
    setIndent(0);
    setContentsMargins(0, 0, 0, 0);
}

std::string LabelWidget::utf8_text() const { return to_utf8(QLabel::text()); }

void LabelWidget::set_utf8_text(std::string_view utf8) { setText(from_utf8(utf8)); }

EditWidget::EditWidget(ui::Edit& /*edit*/, QWidget* parent) : QLineEdit(parent) {
    // Edit fields take text of any length; Qt's default stops at 32767.
    setMaxLength(std::numeric_limits<int>::max());
}

std::string EditWidget::utf8_text() const { return to_utf8(QLineEdit::text()); }

void EditWidget::set_utf8_text(std::string_view utf8) { setText(from_utf8(utf8)); }

void EditWidget::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Activation given back to the window returns the focus without
    // entering the field anew.
    if (entered_) return;
    entered_ = true;
    if (event->reason() == Qt::MouseFocusReason) {
        mouse_entry_ = true;
        return;
    }
    selectAll();
}

void EditWidget::focusOutEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
        entered_ = false;
        mouse_entry_ = false;
        select_on_release_ = false;
    }
    QLineEdit::focusOutEvent(event);
}

void EditWidget::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (!mouse_entry_) return;
    mouse_entry_ = false;
    if (event->button() == Qt::LeftButton) select_on_release_ = true;
    else selectAll();
}

void EditWidget::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (select_on_release_ && event->button() == Qt::LeftButton) {
        select_on_release_ = false;
        selectAll();
    }
}

void EditWidget::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // No default or cancel button, and nothing is inserted.
    if (is_enter(key) || key == Qt::Key_Escape) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = held_modifiers(event);
    if (key == Qt::Key_A && modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier)) {
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EditWidget::keyReleaseEvent(QKeyEvent* event) {
    if (is_enter(event->key()) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QLineEdit::keyReleaseEvent(event);
}

ButtonWidget::ButtonWidget(ui::Button& button, QWidget* parent) : QPushButton(parent), button_(button) {
    // Enter is handled on its release below; no button of the window is a
    // default button.
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { button_.press(); });
}

std::string ButtonWidget::utf8_text() const { return to_utf8(QPushButton::text()); }

void ButtonWidget::set_utf8_text(std::string_view utf8) { setText(from_utf8(utf8)); }

bool ButtonWidget::event(QEvent* event) {
    // Qt animates a click by accelerator over a while; it must happen at once.
    if (event->type() == QEvent::Shortcut) {
        click();
        return true;
    }
    return QPushButton::event(event);
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = held_modifiers(event);
    if (is_enter(key)) {
        if (!event->isAutoRepeat()) {
            enter_down_ = true;
            enter_modifiers_ = modifiers;
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        if (modifiers == Qt::NoModifier) focusNextPrevChild(key == Qt::Key_Right || key == Qt::Key_Down);
        event->accept();
        return;
    }
    // Alt with a letter reaches Qt's mnemonic of the caption; the plain
    // letter is ours.
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).unicode() < 0x80 && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        const ui::KeyModifiers held{modifiers.testFlag(Qt::ShiftModifier), false, false};
        if (ui::Button* target = ui::accelerator_button(button_.owner(), static_cast<char>(typed.at(0).unicode()),
                                                        held, &button_)) {
            target->press();
            event->accept();
            return;
        }
    }
    QPushButton::keyPressEvent(event);
}

void ButtonWidget::keyReleaseEvent(QKeyEvent* event) {
    if (is_enter(event->key())) {
        event->accept();
        if (event->isAutoRepeat()) return;
        const Qt::KeyboardModifiers modifiers = held_modifiers(event);
        const bool pressed_here = enter_down_ && modifiers == enter_modifiers_ && modifiers == Qt::NoModifier;
        enter_down_ = false;
        if (pressed_here) click();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void ButtonWidget::focusOutEvent(QFocusEvent* event) {
    enter_down_ = false;
    QPushButton::focusOutEvent(event);
}

namespace {

QWidget* build_control(ui::Control& control, QWidget* parent, const QString& resource_prefix) {
    const QFont font = control_font(control);
    QWidget* widget = nullptr;
    switch (control.kind()) {
    case ui::ControlKind::Label: {
        auto& label = static_cast<ui::Label&>(control);
        auto* peer = new LabelWidget(label, parent);
        peer->setFont(font);
        peer->set_utf8_text(label.text());
        if (label.font.color) {
            QPalette palette = peer->palette();
            palette.setColor(QPalette::WindowText,
                             QColor(label.font.color->red, label.font.color->green, label.font.color->blue));
            peer->setPalette(palette);
        }
        control.attach(peer);
        widget = peer;
        break;
    }
    case ui::ControlKind::Edit: {
        auto& edit = static_cast<ui::Edit&>(control);
        const std::string text = edit.text();
        auto* peer = new EditWidget(edit, parent);
        peer->setFont(font);
        peer->set_utf8_text(text);
        peer->setCursorPosition(0);
        control.attach(peer);
        widget = peer;
        break;
    }
    case ui::ControlKind::Button:
    case ui::ControlKind::BitBtn: {
        auto& button = static_cast<ui::Button&>(control);
        const std::string caption = button.text();
        auto* peer = new ButtonWidget(button, parent);
        peer->setFont(font);
        peer->set_utf8_text(caption);
        if (auto* bitbtn = dynamic_cast<ui::BitBtn*>(&button)) {
            const std::string_view glyph = ui::standard_glyph(bitbtn->button_kind);
            if (!glyph.empty()) {
                peer->setIcon(QIcon(resource_prefix + from_utf8(glyph) + QStringLiteral(".png")));
                peer->setIconSize(QSize(16, 16));
            }
        }
        control.attach(peer);
        widget = peer;
        break;
    }
    }
    widget->setObjectName(from_utf8(control.name()));
    if (!control.accessible_name.empty()) widget->setAccessibleName(from_utf8(control.accessible_name));
    const ui::Bounds placed = ui::control_bounds(control, QtTextMeasure());
    widget->setGeometry(placed.left, placed.top, placed.width, placed.height);
    widget->setFocusPolicy(control.can_focus() && control.tab_order >= 0 ? Qt::StrongFocus : Qt::NoFocus);
    return widget;
}

}  // namespace

std::unique_ptr<FormWindow> build_form_window(ui::Form& form, const QString& resource_prefix) {
    auto window = std::make_unique<FormWindow>(form);
    window->setObjectName(from_utf8(form.name));
    window->setWindowTitle(from_utf8(form.caption));
    for (const auto& control : form.controls()) build_control(*control, window.get(), resource_prefix);

    const std::vector<ui::Control*> chain = form.tab_chain();
    QWidget* previous = nullptr;
    for (ui::Control* control : chain) {
        QWidget* widget = window->findChild<QWidget*>(from_utf8(control->name()), Qt::FindDirectChildrenOnly);
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    if (const ui::Control* first = ui::first_focus(form))
        window->findChild<QWidget*>(from_utf8(first->name()), Qt::FindDirectChildrenOnly)->setFocus();

    // Qt places the client area; the frame goes around it.
    const ui::Bounds client = ui::client_area(form);
    window->setGeometry(client.left, client.top, client.width, client.height);
    return window;
}

}  // namespace ui::qt
