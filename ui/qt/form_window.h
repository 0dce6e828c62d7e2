// The Qt realisation of a window and its controls: the widgets, their
// layout from the stored values, and the window's focus and keyboard rules.
#pragma once

#include "ui/controls.h"
#include "ui/layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <string_view>

namespace ui::qt {

// Texts cross between the component layer (UTF-8) and Qt (UTF-16) here.
QString from_utf8(std::string_view utf8);
std::string to_utf8(const QString& text);

// Text sizes in the fonts that control_font gives.
class QtTextMeasure : public ui::TextMeasure {
public:
    ui::Size text_size(const ui::Control& control, std::string_view utf8) const override;
};

// A top-level window; each control is a child widget named after it.
class FormWindow : public QWidget, public ui::FormPeer {
public:
    explicit FormWindow(ui::Form& form);

    ui::Form& form() const noexcept { return form_; }
    void show_window() override;
    void hide_window() override { hide(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ui::Form& form_;
};

// A label: transparent, top-left aligned, clipped to its rectangle.
class LabelWidget : public QLabel, public ui::ControlPeer {
public:
    LabelWidget(ui::Label& label, QWidget* parent);
    std::string utf8_text() const override;
    void set_utf8_text(std::string_view utf8) override;
};

// A single-line edit field that selects its whole text when it is entered,
// and takes neither Enter nor Escape.
class EditWidget : public QLineEdit, public ui::ControlPeer {
public:
    EditWidget(ui::Edit& edit, QWidget* parent);
    std::string utf8_text() const override;
    void set_utf8_text(std::string_view utf8) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Selected on entry, until the focus leaves for another control.
    bool entered_ = false;
    // Entered by a mouse press, which selects on its release.
    bool mouse_entry_ = false;
    bool select_on_release_ = false;
};

// A push button: presses on Enter released over it, moves the focus with
// the arrow keys, and clicks at once on its accelerator.
class ButtonWidget : public QPushButton, public ui::ControlPeer {
public:
    ButtonWidget(ui::Button& button, QWidget* parent);
    std::string utf8_text() const override;
    void set_utf8_text(std::string_view utf8) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ui::Button& button_;
    bool enter_down_ = false;
    Qt::KeyboardModifiers enter_modifiers_;
};

// The font of a control: its own, or the window's when it takes its parent's.
QFont control_font(const ui::Control& control);

// The height of one line of text in `font` as the layout counts it: the
// ascent rounded up and the descent rounded. Qt's integer metrics round
// the ascent down, which makes Arial at 19 pixels one pixel lower (21) than
// the 22 pixels the stored layout is drawn for.
int text_line_height(const QFont& font);

// Builds the window and its controls for `form`, hidden; pictures are read
// under `resource_prefix` (e.g. ":/").
std::unique_ptr<FormWindow> build_form_window(ui::Form& form, const QString& resource_prefix);

}  // namespace ui::qt
