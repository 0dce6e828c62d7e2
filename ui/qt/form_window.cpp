#include "form_window.h"

#include "accessibility.h"
#include "ui/error_trap.h"
#include "ui/layout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <limits>

namespace ui::qt {

namespace {

ui::Key neutral_key(int key) noexcept {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return ui::Key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return ui::Key::Enter;
    case Qt::Key_Escape: return ui::Key::Escape;
    case Qt::Key_Left: return ui::Key::Left;
    case Qt::Key_Up: return ui::Key::Up;
    case Qt::Key_Right: return ui::Key::Right;
    case Qt::Key_Down: return ui::Key::Down;
    case Qt::Key_A: return ui::Key::A;
    case Qt::Key_Alt: return ui::Key::Alt;
    default: return ui::Key::Other;
    }
}

// Qt reports a key and the character it types in one event.
ui::KeyEvent neutral_key_event(const QKeyEvent* event) {
    // The keypad flag tells where a key sits, not a modifier the user holds.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    ui::KeyEvent neutral;
    neutral.phase = event->type() == QEvent::KeyRelease ? ui::KeyPhase::Up : ui::KeyPhase::Down;
    neutral.key = neutral_key(event->key());
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).unicode() < 0x80) neutral.character = static_cast<char>(typed.at(0).unicode());
    // Shift+Tab arrives as Backtab, with or without the Shift flag.
    neutral.modifiers = {held.testFlag(Qt::ShiftModifier) || event->key() == Qt::Key_Backtab,
                         held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier)};
    neutral.auto_repeat = event->isAutoRepeat();
    return neutral;
}

ui::MouseButton neutral_button(const QMouseEvent* event) noexcept {
    return event->button() == Qt::LeftButton ? ui::MouseButton::Left : ui::MouseButton::Other;
}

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

ui::Size FormWindow::text_size(const ui::Control& control, std::string_view utf8) const {
    const QFont font = control_font(control);
    return {QFontMetrics(font).horizontalAdvance(from_utf8(utf8)), text_line_height(font)};
}

FormWindow::FormWindow(ui::Form& form) : form_(form), input_(form) {}

FormWindow::~FormWindow() {
    // The controls go before the window's part of this object, which their
    // events reach; ~QWidget would delete them after it.
    for (const auto& [widget, control] : controls_) delete widget;
}

void FormWindow::show_window() {
    show();
    activateWindow();
}

void FormWindow::adopt_control(QWidget* widget, ui::Control& control) {
    controls_.emplace_back(widget, &control);
    widget->setFocusPolicy(input_.takes_focus(control) ? Qt::StrongFocus : Qt::NoFocus);
    widget->installEventFilter(this);
}

QWidget* FormWindow::widget_of(const ui::Control& control) const noexcept {
    for (const auto& [widget, each] : controls_)
        if (each == &control) return widget;
    return nullptr;
}

ui::Control* FormWindow::control_of(const QObject* widget) const noexcept {
    for (const auto& [each, control] : controls_)
        if (each == widget) return control;
    return nullptr;
}

bool FormWindow::event(QEvent* event) {
    // Qt sends this before it gives the window's focus widget the focus
    // back; the rules give it first, and Qt finds it given.
    if (event->type() == QEvent::WindowActivate) input_.window_activated(*this);
    return QWidget::event(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    ui::run_trapped([this] { form_.close(); });
    if (form_.showing_modal) event->ignore();
    else event->accept();
}

bool FormWindow::focusNextPrevChild(bool /*next*/) { return false; }

bool FormWindow::apply_key_rules(const QKeyEvent* event, ui::Control* focused) {
    return input_.apply(neutral_key_event(event), focused, *this);
}

void FormWindow::focus(ui::Control& control, ui::FocusEntry entry) {
    QWidget* widget = widget_of(control);
    if (!widget) return;
    switch (entry) {
    case ui::FocusEntry::Keyboard: widget->setFocus(Qt::TabFocusReason); break;
    case ui::FocusEntry::Mouse: widget->setFocus(Qt::MouseFocusReason); break;
    case ui::FocusEntry::Restore: widget->setFocus(Qt::ActiveWindowFocusReason); break;
    }
}

void FormWindow::focus_window() { setFocus(Qt::OtherFocusReason); }

void FormWindow::select_all(ui::Control& field) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget_of(field))) edit->selectAll();
}

// Qt on Linux shows the underlines and the focus frame from the start.
void FormWindow::show_cues(ui::KeyboardCues /*cues*/) {}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    // A key of a control was decided before the control had it; one that
    // the control did not accept comes on to here and is not decided again.
    if (!control_of(QApplication::focusWidget()) && apply_key_rules(event, nullptr)) event->accept();
    else QWidget::keyPressEvent(event);
}

void FormWindow::keyReleaseEvent(QKeyEvent* event) {
    if (!control_of(QApplication::focusWidget()) && apply_key_rules(event, nullptr)) event->accept();
    else QWidget::keyReleaseEvent(event);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    ui::Control* control = control_of(watched);
    if (!control) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!apply_key_rules(key, control)) return false;
        key->accept();
        return true;
    }
    case QEvent::FocusIn: {
        ui::FocusEntry entry = ui::FocusEntry::Keyboard;
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::MouseFocusReason: entry = ui::FocusEntry::Mouse; break;
        // Given back with the window's activation, or after a popup (the
        // field's context menu).
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason: entry = ui::FocusEntry::Restore; break;
        default: break;
        }
        input_.focus_entered(*control, entry, *this);
        return false;
    }
    case QEvent::FocusOut: {
        // Activation taken by another window (the error dialog) or a popup
        // (the field's context menu) keeps the focus in the window.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool away = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        // Qt has made the widget that gets the focus the focus widget by now.
        input_.focus_left(*control, away ? ui::FocusExit::AwayFromWindow : ui::FocusExit::ToAnotherControl,
                          control_of(QApplication::focusWidget()));
        return false;
    }
    default:
        return false;
    }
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

EditWidget::EditWidget(ui::Edit& field, FormWindow& window) : QLineEdit(&window), field_(field), window_(window) {
    // Edit fields take text of any length; Qt's default stops at 32767.
    setMaxLength(std::numeric_limits<int>::max());
}

std::string EditWidget::utf8_text() const { return to_utf8(QLineEdit::text()); }

void EditWidget::set_utf8_text(std::string_view utf8) { setText(from_utf8(utf8)); }

void EditWidget::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    window_.input().mouse_pressed(field_, neutral_button(event), window_);
}

void EditWidget::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    window_.input().mouse_released(field_, neutral_button(event), window_);
}

ButtonWidget::ButtonWidget(ui::Button& button, QWidget* parent) : QPushButton(parent), button_(button) {
    // Enter acts by the window's rules; no button of the window is a
    // default button.
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { button_.press(); });
}

std::string ButtonWidget::utf8_text() const { return to_utf8(QPushButton::text()); }

void ButtonWidget::set_utf8_text(std::string_view utf8) {
    setText(from_utf8(utf8));
    // The caption's accelerator is the window's rules', which press at
    // once; Qt's mnemonic shortcut would animate the click over a while.
    setShortcut(QKeySequence());
}

QIcon glyph_icon(const QString& resource) {
    // Both sizes given: QIcon would look for the larger one only at the
    // factor of the screen that is first when the icon is made.
    QIcon icon;
    icon.addFile(resource + QStringLiteral(".png"), glyph_size);
    icon.addFile(resource + QStringLiteral("@2x.png"), glyph_size * 2);
    return icon;
}

namespace {

void build_control(ui::Control& control, FormWindow& window, const QString& resource_prefix) {
    const QFont font = control_font(control);
    QWidget* widget = nullptr;
    switch (control.kind()) {
    case ui::ControlKind::Label: {
        auto& label = static_cast<ui::Label&>(control);
        auto* peer = new LabelWidget(label, &window);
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
        const std::string text = control.text();
        auto* peer = new EditWidget(static_cast<ui::Edit&>(control), window);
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
        auto* peer = new ButtonWidget(button, &window);
        peer->setFont(font);
        peer->set_utf8_text(caption);
        if (auto* bitbtn = dynamic_cast<ui::BitBtn*>(&button)) {
            const std::string_view glyph = ui::standard_glyph(bitbtn->button_kind);
            if (!glyph.empty()) {
                peer->setIcon(glyph_icon(resource_prefix + from_utf8(glyph)));
                peer->setIconSize(glyph_size);
            }
        }
        control.attach(peer);
        widget = peer;
        break;
    }
    }
    widget->setObjectName(from_utf8(control.name()));
    if (!control.accessible_name.empty()) widget->setAccessibleName(from_utf8(control.accessible_name));
    const ui::Bounds placed = ui::control_bounds(control, window);
    widget->setGeometry(placed.left, placed.top, placed.width, placed.height);
    window.adopt_control(widget, control);
}

}  // namespace

std::unique_ptr<FormWindow> build_form_window(ui::Form& form, const QString& resource_prefix) {
    install_window_role();
    auto window = std::make_unique<FormWindow>(form);
    window->setObjectName(from_utf8(form.name));
    window->setWindowTitle(from_utf8(form.caption));
    for (const auto& control : form.controls()) build_control(*control, *window, resource_prefix);
    link_labels(*window);

    // Qt places the client area; the frame goes around it.
    const ui::Bounds client = ui::client_area(form);
    window->setGeometry(client.left, client.top, client.width, client.height);
    return window;
}

}  // namespace ui::qt
