// The Qt realisation of a window and its controls: the widgets, their
// layout from the stored values, and the translation of their key, focus
// and mouse events for the window's rules.
#pragma once

#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui::qt {

// Texts cross between the component layer (UTF-8) and Qt (UTF-16) here.
QString from_utf8(std::string_view utf8);
std::string to_utf8(const QString& text);

// A top-level window; each control is a child widget named after it. The
// window's keyboard, focus and mouse rules are ui::WindowInput's: the
// window translates the events of its controls and of itself and carries
// out what the rules decide. The rules are reached from the window's own
// handlers, its filter on the controls' key and focus events, and the edit
// fields' mouse handlers, all of which end with the window, before ~QWidget
// deletes the controls.
class FormWindow : public QWidget, public ui::FormPeer {
public:
    explicit FormWindow(ui::Form& form);
    ~FormWindow() override;

    ui::Form& form() const noexcept { return form_; }
    void show_window() override;
    void hide_window() override { hide(); }
    void focus(ui::Control& control, ui::FocusEntry entry) override;
    void focus_window() override;
    void select_all(ui::Control& field) override;
    void show_cues(ui::KeyboardCues cues) override;
    // In the fonts that control_font gives.
    ui::Size text_size(const ui::Control& control, std::string_view utf8) const override;

    // Takes `widget` as the realisation of `control`: its key and focus
    // events go through the rules, and it takes the focus as the rules say.
    void adopt_control(QWidget* widget, ui::Control& control);
    QWidget* widget_of(const ui::Control& control) const noexcept;

    // The window's rules, which carry out what they decide through this
    // window.
    ui::WindowInput& input() noexcept { return input_; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Qt's own traversal of the focus chain: none; Tab is the rules'.
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::Control* control_of(const QObject* widget) const noexcept;
    // True when the rules used the key up.
    bool apply_key_rules(const QKeyEvent* event, ui::Control* focused);

    ui::Form& form_;
    ui::WindowInput input_;
    std::vector<std::pair<QWidget*, ui::Control*>> controls_;
};

// A label: transparent, top-left aligned, clipped to its rectangle.
class LabelWidget : public QLabel, public ui::ControlPeer {
public:
    LabelWidget(ui::Label& label, QWidget* parent);
    std::string utf8_text() const override;
    void set_utf8_text(std::string_view utf8) override;
};

// A single-line edit field, whose mouse buttons `window` hears of after
// the field has placed its caret.
class EditWidget : public QLineEdit, public ui::ControlPeer {
public:
    EditWidget(ui::Edit& field, FormWindow& window);
    std::string utf8_text() const override;
    void set_utf8_text(std::string_view utf8) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ui::Edit& field_;
    FormWindow& window_;
};

// A push button; it is pressed where the rules say, its caption's
// accelerator included.
class ButtonWidget : public QPushButton, public ui::ControlPeer {
public:
    ButtonWidget(ui::Button& button, QWidget* parent);
    std::string utf8_text() const override;
    void set_utf8_text(std::string_view utf8) override;

private:
    ui::Button& button_;
};

// A button's picture, `resource` + ".png", with its drawing at twice the
// size, `resource` + "@2x.png", for screens scaled by more than 1.
inline constexpr QSize glyph_size{16, 16};
QIcon glyph_icon(const QString& resource);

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
