// The main window realised on Qt, driven by real key and mouse events on
// the offscreen platform: layout, focus and keyboard rules, the calculate
// command and the error dialog answered with OK.
#include "runtime/fpenv.h"
#include "ui/application.h"
#include "ui/error_text.h"
#include "ui/form_description.h"
#include "ui/qt/qt_platform.h"
#include "ulinear/tflinear.h"

#include <QAccessible>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cfenv>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using flinear::Tflinear;

namespace {

// Carries the separators through a QTest data column, decimal separator first, thousands separator
// second.
struct Separators {
    numtext::separators value;
};

// Pairs a description with the captions expected on screen. They are written out by hand rather
// than derived from the description, so that a mistake in the order of buttons or in the roles
// cannot cancel itself out.
struct Described {
    ui::DialogDescription value;
    // What its dialog shows, written out: the captions from left to right,
    // the default button's and the first focused one's; empty for the
    // tests that read no buttons.
    QStringList captions{};
    QString default_caption{};
    QString focus_caption{};
};

}  // namespace

// QTest keeps table cells as variants, so each type of its own used in addColumn and QFETCH has to
// be declared to Qt's type system. The macro specialises a Qt template and must therefore stand
// outside any namespace.
Q_DECLARE_METATYPE(Separators)
Q_DECLARE_METATYPE(Described)
Q_DECLARE_METATYPE(ui::DialogAnswer)

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ui::qt::QtPlatform> platform_;
    // Built on *platform_, hence declared after it: members are destroyed in reverse order, and
    // cleanup resets the two in that order as well.
    std::unique_ptr<ui::Application> app_;

    // The Qt widget behind the global form. Usable only between init and cleanup, because the form
    // pointer is null afterwards.
    QWidget* window() const { return platform_->window(*flinear::flinear); }
    template <typename W = QWidget>
    W* control(const char* name) const {
        // Looks the widget up by object name and type together, so asking for a QLineEdit under
        // the name of a label also finds nothing. qFatal then ends the whole run, which spares the
        // callers a null check.
        auto* widget = window()->findChild<W*>(QLatin1String(name));
        if (!widget) qFatal("no control %s", name);
        return widget;
    }
    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QString result() const { return edit("e_ergebnis")->text(); }

    // Gives `name` the focus as the keyboard would, by Tab from e_a.
    void tab_to(const char* name) {
        QWidget* target = control(name);
        // Five Tabs are enough to come round the whole cycle of five controls from any of them.
        // The key goes to whichever widget has the focus, so something must have it when this is
        // called.
        for (int i = 0; i < 5 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Returns only from this helper on a mismatch; the calling test is marked as failed but
        // runs on.
        QCOMPARE(QApplication::focusWidget(), target);
    }

    // Sets a field's text as if typed over its whole content.
    void type_into(const char* name, const QString& text) {
        // Leaves the focus on the field, which is why many tests put it back on e_a before they
        // tab to a button.
        QLineEdit* field = edit(name);
        field->setFocus(Qt::OtherFocusReason);
        // Selected explicitly, so that Delete empties the field whatever selection or caret the
        // focus change left.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        // Catches characters the field refused or altered, which would otherwise show up later as
        // a puzzling result.
        QCOMPARE(field->text(), text);
    }

    // Runs `answer` on the error dialog once it is open; true once it ran
    // and the dialog went. A dialog that the answer leaves open is closed
    // after a while, so that the test fails instead of waiting for ever.
    std::shared_ptr<bool> answer_dialog(std::function<void(ui::qt::ErrorDialog&)> answer) {
        // Must be called before the action that opens the dialog: that action does not return
        // until the dialog is answered, and only the timer still runs meanwhile, in the dialog's
        // event loop. The flag is shared because the timers and the test both hold on to it.
        auto ran = std::make_shared<bool>(false);
        auto* poll = new QTimer(this);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, [poll, ran, answer] {
            // The cast gives null both when nothing modal is open and when it is some other
            // widget; in either case the poll simply tries again 10 ms later.
            auto* dialog = dynamic_cast<ui::qt::ErrorDialog*>(QApplication::activeModalWidget());
            // Accelerators reach only the active window.
            if (!dialog || !dialog->isVisible() || !dialog->isActiveWindow()) return;
            // Stopped before the answer runs, so that events handled during the answer cannot
            // start it a second time. Deletion is deferred because this code runs inside the
            // timer's own signal.
            poll->stop();
            poll->deleteLater();
            *ran = true;
            answer(*dialog);
            // The dialog is the context object of this single shot: if it is destroyed within the
            // 5 seconds, the call is dropped and the pointer is not used. If it is still open, the
            // flag goes back to false and reject lets the blocked caller return.
            QTimer::singleShot(5000, dialog, [dialog, ran] {
                if (!dialog->isVisible()) return;
                *ran = false;
                dialog->reject();
            });
        });
        poll->start();
        // Read the flag only after the call that opened the dialog has returned; before that it is
        // still false.
        return ran;
    }

    // What an error dialog shows: its buttons' captions from left to right,
    // the default button's and the focused one's, and its parent.
    struct Shown {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList captions;
        QString default_caption;
        QString focus_caption;
        QWidget* parent = nullptr;
        bool window_blocked = false;
    };

    // Takes a copy of everything while the dialog is open, because the tests compare only after it
    // has been answered. A caption stays empty when there is no default button or the focus is not
    // on a button.
    Shown look_at(ui::qt::ErrorDialog& dialog) const {
        Shown seen;
        seen.title = dialog.windowTitle();
        seen.text = dialog.text();
        seen.icon = dialog.icon();
        QList<QAbstractButton*> buttons = dialog.findChildren<QDialogButtonBox*>().front()->buttons();
        // The button box need not list its buttons in visual order, so they are sorted by their x
        // position, converted to the dialog's coordinates to be comparable.
        std::sort(buttons.begin(), buttons.end(), [&](QAbstractButton* l, QAbstractButton* r) {
            return l->mapTo(&dialog, QPoint()).x() < r->mapTo(&dialog, QPoint()).x();
        });
        for (QAbstractButton* each : buttons) seen.captions << each->text();
        if (dialog.defaultButton()) seen.default_caption = dialog.defaultButton()->text();
        if (auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
            seen.focus_caption = focused->text();
        seen.parent = dialog.parentWidget();
        // Two conditions: this dialog is the one that holds the modal state, and the main window
        // has lost the activation to it.
        seen.window_blocked = QApplication::activeModalWidget() == &dialog && !window()->isActiveWindow();
        return seen;
    }

    // A window of its own, realised from the description of the main
    // window with the tab orders of `tab_orders` (-1: none); it is shown
    // and active.
    std::unique_ptr<Tflinear> realise_with(std::initializer_list<std::pair<const char*, int>> tab_orders) {
        // Does by hand what create_form does for the main form, so that the tab orders can be
        // changed between reading the description and realising the window. The caller owns the
        // form; as a local of the test it goes before cleanup takes the platform away. The main
        // form stays open beside it, and window() and control() still mean that one.
        auto form = std::make_unique<Tflinear>(*app_);
        const std::optional<std::string> description = platform_->find_resource("TFLINEAR");
        if (!description) qFatal("no form description");
        ui::apply_form_description(*description, "TFLINEAR", Tflinear::form_class(), *form);
        // Has to come before realize, which reads the tab orders once. The names must exist in the
        // form, as the pointer is used unchecked.
        for (const auto& [name, order] : tab_orders) form->find_control(name)->tab_order = order;
        form->attach(platform_->realize(*form));
        form->show();
        // Focus and key events depend on the active window, so nothing may be tested before this.
        if (!QTest::qWaitForWindowActive(platform_->window(*form))) qFatal("the window is not active");
        return form;
    }
    template <typename W = QWidget>
    W* control_of(const Tflinear& form, const char* name) const {
        // Like control, but searches the window of the given form instead of the global one.
        auto* widget = platform_->window(form)->findChild<W*>(QLatin1String(name));
        if (!widget) qFatal("no control %s", name);
        return widget;
    }

private slots:
    // Called once by qExec, ahead of the first init. It repeats the installation already made in
    // main.
    void initTestCase() {
        // QTest puts its own crash handler on SIGFPE when it starts.
        flinear::fpenv::install_fault_conversion();
    }

    void init() {
        // Set again for each test, because the setting is static and the calculation tests change
        // it.
        Tflinear::number_settings = {',', '.'};
        platform_ = std::make_unique<ui::qt::QtPlatform>();
        app_ = std::make_unique<ui::Application>(*platform_);
        app_->initialize();
        // Fills the global form pointer, on which window() and every helper built on it depend.
        app_->create_form(flinear::flinear);
        QVERIFY(flinear::flinear);
        flinear::flinear->show();
        // Shared precondition of the tests: the window is active, so that the first focus has been
        // given and keys arrive.
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

    void cleanup() {
        // Whatever a test did to the floating-point unit.
        flinear::fpenv::load_settings();
        // The application goes first, since it was constructed with a reference to the platform.
        app_.reset();
        platform_.reset();
        // Cleared by hand, so that the check in init cannot pass on the address of the previous
        // test's form.
        flinear::flinear = nullptr;
    }

    // ------------------------------------------------------------ layout

    void client_area_is_placed_and_sized_as_stored() {
        // QWidget::geometry leaves out the window frame, so the stored numbers are compared with
        // the client area alone.
        QCOMPARE(window()->geometry(), QRect(643, 262, 418, 307));
        QCOMPARE(window()->windowTitle(), QString::fromUtf8("Lösen linearer Gleichungen"));
    }

    // QTest calls a slot ending in _data first and then runs the slot of the same name without
    // that ending once per row, each with its own init and cleanup. The rectangles are relative to
    // the window.
    void controls_stand_at_their_stored_places_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Label1") << "Label1" << QRect(33, 13, 368, 51);
        QTest::newRow("Label2") << "Label2" << QRect(32, 88, 296, 22);
        QTest::newRow("Label3") << "Label3" << QRect(33, 168, 78, 22);
        QTest::newRow("e_a") << "e_a" << QRect(33, 123, 87, 30);
        QTest::newRow("e_b") << "e_b" << QRect(138, 123, 88, 30);
        QTest::newRow("e_ergebnis") << "e_ergebnis" << QRect(32, 200, 367, 30);
        QTest::newRow("b_berechnen") << "b_berechnen" << QRect(248, 123, 152, 32);
        QTest::newRow("BitBtn1") << "BitBtn1" << QRect(248, 248, 153, 34);
    }
    void controls_stand_at_their_stored_places() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        // The byte array is a temporary that lives to the end of the full expression, long enough
        // for the lookup; a pointer kept from it would dangle.
        QCOMPARE(control(name.toLatin1().constData())->geometry(), geometry);
    }

    void fonts_are_arial_at_their_pixel_heights() {
        for (const char* name : {"Label2", "Label3", "e_a", "e_b", "e_ergebnis", "b_berechnen", "BitBtn1"}) {
            const QFont font = control(name)->font();
            QCOMPARE(font.family(), QStringLiteral("Arial"));
            QCOMPARE(font.pixelSize(), 19);
            QCOMPARE(font.weight(), QFont::Normal);
            QVERIFY(!font.italic());
        }
        // The heading is the one control with a larger font, so it stands outside the loop.
        QCOMPARE(control("Label1")->font().pixelSize(), 24);
        // Arial resolves to a metric-compatible face on Linux.
        const QString face = QFontInfo(control("Label1")->font()).family();
        // QFont::family only repeats the name that was asked for; QFontInfo tells the face really
        // used, which is why both are accepted here.
        QVERIFY2(face == "Arial" || face == "Liberation Sans", qPrintable(face));
    }

    void label1_is_blue_and_breaks_after_gleichung() {
        auto* label = control<QLabel>("Label1");
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(label->wordWrap());
        QCOMPARE(label->text(), QString::fromUtf8("Lösung einer linearen Gleichung der Form 0 = ax + b"));
        // Three widths pin the break: the first part fits, it no longer fits with "der" added, and
        // the rest fits on one line. Together that allows exactly two lines.
        const QFontMetrics metrics(label->font());
        const int width = label->width();
        QVERIFY(metrics.horizontalAdvance(QString::fromUtf8("Lösung einer linearen Gleichung")) <= width);
        QVERIFY(metrics.horizontalAdvance(QString::fromUtf8("Lösung einer linearen Gleichung der")) > width);
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("der Form 0 = ax + b")) <= width);
        // Confirms the same break with Qt's text layout, which also gives the line positions
        // needed for the height check.
        QTextLayout layout(label->text(), label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        QStringList lines;
        QList<qreal> tops;
        layout.beginLayout();
        // createLine returns an invalid line once the text is used up, which ends the loop.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Each line is placed below the one before it: the first at 0, a later one at the
            // previous top plus the line height.
            line.setPosition(QPointF(0, tops.isEmpty() ? 0 : tops.back() + line.height()));
            // The blank at the break belongs to the line it ends, so it is trimmed before the
            // comparison.
            lines << label->text().mid(line.textStart(), line.textLength()).trimmed();
            tops << line.position().y();
        }
        layout.endLayout();
        QCOMPARE(lines, QStringList({QString::fromUtf8("Lösung einer linearen Gleichung"),
                                     QStringLiteral("der Form 0 = ax + b")}));
        // Both lines start inside the label; the descenders of the second
        // are cut off by its 51 pixels.
        QVERIFY(tops.back() < label->height());
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }

    void fields_and_labels_size_to_their_font() {
        // The layout's own line height of Arial at 19 pixels.
        QCOMPARE(ui::qt::text_line_height(control("e_a")->font()), 22);
        // The 22 pixels of a line and 8 more around it make 30, the height the placement table has
        // for the three fields.
        for (const char* name : {"e_a", "e_b", "e_ergebnis"}) QCOMPARE(control(name)->height(), 22 + 8);
        // The two auto-sized labels take the extent of their one-line caption.
        for (const char* name : {"Label2", "Label3"}) {
            auto* label = control<QLabel>(name);
            // Measured with the label's own font, so the width follows the face found on the
            // machine instead of a fixed number. Both must still agree with the stored rectangles
            // in the placement table.
            QCOMPARE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
            QCOMPARE(label->height(), 22);
        }
    }

    void close_button_shows_picture_and_underlined_c() {
        QPushButton* close = button("BitBtn1");
        // The ampersand is Qt's mark for the access key; it draws the underline and gives Alt+C.
        QCOMPARE(close->text(), QStringLiteral("&Close"));
        QVERIFY(!close->icon().isNull());
        QCOMPARE(close->iconSize(), QSize(16, 16));
        QCOMPARE(close->icon().pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
        for (const char* name : {"b_berechnen", "BitBtn1"}) {
            // With default or autoDefault set, Qt could press a button on Return by rules of its
            // own, beside those tested below.
            QVERIFY(!button(name)->isDefault());
            QVERIFY(!button(name)->autoDefault());
        }
    }

    // The door as a screen at each factor gets it: drawn for that size,
    // never a blurred enlargement of the 16 px one.
    void close_button_picture_is_drawn_for_the_screen_factor_data() {
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<QString>("drawing");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("factor 1") << 1.0 << ":/BTN_CLOSE.png" << QSize(16, 16);
        QTest::newRow("factor 2") << 2.0 << ":/BTN_CLOSE@2x.png" << QSize(32, 32);
    }
    void close_button_picture_is_drawn_for_the_screen_factor() {
        QFETCH(qreal, factor);
        QFETCH(QString, drawing);
        QFETCH(QSize, pixels);
        // Asks for 16 by 16 logical pixels at the given factor. At factor 2 that must be 32 by 32
        // real pixels, while the device independent size stays 16 by 16.
        const QPixmap shown = button("BitBtn1")->icon().pixmap(QSize(16, 16), factor);
        QCOMPARE(shown.size(), pixels);
        QCOMPARE(shown.deviceIndependentSize(), QSizeF(16, 16));
        const QImage expected(drawing);
        // Without this check a misspelt resource path would turn up only as a puzzling difference
        // between pictures.
        QVERIFY(!expected.isNull());
        // Both sides are brought to one pixel format, since images of different formats do not
        // compare equal even with the same colours.
        QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32),
                 expected.convertToFormat(QImage::Format_ARGB32));
    }

    void application_icon_has_every_size() {
        const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
        for (int size : {16, 32, 48, 64, 128, 256}) QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    }

    void taskbar_name_is_the_application_title() {
        // Application name and desktop file name must both follow the title; here that is the name
        // of the test program, as the last comparison shows.
        QCOMPARE(QCoreApplication::applicationName(), QString::fromStdString(app_->title()));
        QCOMPARE(QGuiApplication::desktopFileName(), QString::fromStdString(app_->title()));
        QCOMPARE(QString::fromStdString(app_->title()), QStringLiteral("flinear_gui_tests"));
    }

    void accessible_names_are_german() {
        QCOMPARE(control("e_a")->accessibleName(), QStringLiteral("Koeffizient a"));
        QCOMPARE(control("e_b")->accessibleName(), QStringLiteral("Koeffizient b"));
        QCOMPARE(control("e_ergebnis")->accessibleName(), QString::fromUtf8("Lösung"));
        QCOMPARE(control("b_berechnen")->accessibleName(), QStringLiteral("Berechnen"));
        // The name read aloud differs from the caption: the button shows "Close" but is announced
        // in German.
        QCOMPARE(control("BitBtn1")->accessibleName(), QString::fromUtf8("Schließen"));
    }

    void screen_reader_reads_a_frame_and_labelled_fields() {
        QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window());
        QVERIFY(frame);
        QCOMPARE(frame->role(), QAccessible::Window);
        QCOMPARE(frame->text(QAccessible::Name), QString::fromUtf8("Lösen linearer Gleichungen"));

        using Link = QPair<QAccessibleInterface*, QAccessible::Relation>;
        // Reduces the relations to their objects, so that they can be compared with the widgets
        // directly. The list keeps its order, which makes the comparisons below sensitive to it.
        const auto objects = [](const QList<Link>& links) {
            QList<QObject*> found;
            for (const Link& link : links) found.append(link.first->object());
            return found;
        };
        // Field, the label it is read with; the coefficients' label names both.
        const struct {
            const char* field;
            const char* label;
        } rows[] = {{"e_a", "Label2"}, {"e_b", "Label2"}, {"e_ergebnis", "Label3"}};
        for (const auto& row : rows) {
            QAccessibleInterface* field = QAccessible::queryAccessibleInterface(control(row.field));
            // The relation is checked from both ends: a field must name exactly its one label
            // here, and further down each label must name its fields.
            QCOMPARE(objects(field->relations(QAccessible::Label)), QList<QObject*>{control(row.label)});
        }
        const auto labelled = [&](const char* label) {
            return objects(QAccessible::queryAccessibleInterface(control(label))->relations(QAccessible::Labelled));
        };
        QCOMPARE(labelled("Label2"), (QList<QObject*>{control("e_a"), control("e_b")}));
        QCOMPARE(labelled("Label3"), QList<QObject*>{control("e_ergebnis")});
        // The heading describes the whole window and must not be announced as the label of a
        // field.
        QVERIFY(objects(QAccessible::queryAccessibleInterface(control("Label1"))->relations()).isEmpty());
    }

    void resizing_moves_no_control_and_shows_no_scroll_bar() {
        const QRect before = button("BitBtn1")->geometry();
        window()->resize(900, 700);
        QCOMPARE(button("BitBtn1")->geometry(), before);
        // At 200 by 100 the close button at (248, 248) lies outside the client area. It has to
        // stay there, out of sight, instead of being moved or made reachable by scroll bars.
        window()->resize(200, 100);
        QCOMPARE(button("BitBtn1")->geometry(), before);
        QCOMPARE(control("e_ergebnis")->geometry(), QRect(32, 200, 367, 30));
        QVERIFY(window()->findChildren<QScrollBar*>().isEmpty());
    }

    // ------------------------------------------------------- focus rules

    void first_focus_is_e_a_with_its_text_selected() {
        // No key has been sent yet: this is the state init leaves once the window is active.
        QCOMPARE(QApplication::focusWidget(), control("e_a"));
        QCOMPARE(edit("e_a")->selectedText(), QStringLiteral("0"));
        for (const char* name : {"e_a", "e_b", "e_ergebnis"}) QCOMPARE(edit(name)->text(), QStringLiteral("0"));
    }

    void typing_replaces_the_selected_zero() {
        QTest::keyClick(edit("e_a"), Qt::Key_2);
        // Were the start value not selected, the key would have been inserted beside it and the
        // text would have two digits.
        QCOMPARE(edit("e_a")->text(), QStringLiteral("2"));
    }

    void tab_and_shift_tab_cycle_with_wrap_around() {
        // Each name is where the next Tab must arrive. The list ends with e_a, where it began,
        // which proves the step from the last control to the first.
        const QList<const char*> order{"e_b", "e_ergebnis", "b_berechnen", "BitBtn1", "e_a"};
        for (const char* name : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), control(name));
        }
        const QList<const char*> back{"BitBtn1", "b_berechnen", "e_ergebnis", "e_b", "e_a"};
        for (const char* name : back) {
            // Qt delivers Shift+Tab as a key of its own, Backtab, with the Shift modifier still
            // set.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), control(name));
        }
    }

    // Whether a control takes the focus, by Tab or by a click, is the
    // component layer's one answer.
    void controls_take_the_focus_as_the_component_layer_says() {
        for (const auto& each : flinear::flinear->controls()) {
            QWidget* widget = control(each->name().c_str());
            QVERIFY2((widget->focusPolicy() != Qt::NoFocus) == each->takes_focus(), each->name().c_str());
        }
        QWidget* before = QApplication::focusWidget();
        // A click on a label must neither give it the focus nor take the focus from the field that
        // has it.
        QTest::mouseClick(control("Label2"), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), before);
    }

    // Tab sent to the window itself goes by the tab order of the rules,
    // not by Qt's own focus chain.
    void tab_on_the_window_itself_follows_the_rules_order() {
        // The order 9 moves the calculate button behind the close button, so it is now the last
        // control. Backwards from no focus must reach the last one, and Tab from there the first.
        const auto form = realise_with({{"b_berechnen", 9}});
        // With no control focused, the key below can only be handled by the window itself.
        QApplication::focusWidget()->clearFocus();
        QCOMPARE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(platform_->window(*form), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), control_of(*form, "b_berechnen"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control_of(*form, "e_a"));
    }

    // A control out of the tab order takes no focus, by Tab or by a click;
    // given it by the program, it gives it back to the control that had
    // it, unchanged.
    void a_control_out_of_the_tab_order_leaves_the_focus_where_it_was() {
        const auto form = realise_with({{"e_b", -1}});
        auto* a = control_of<QLineEdit>(*form, "e_a");
        auto* b = control_of<QLineEdit>(*form, "e_b");
        auto* result_field = control_of<QLineEdit>(*form, "e_ergebnis");
        QCOMPARE(QApplication::focusWidget(), a);
        QTest::keyClicks(a, QStringLiteral("123"));
        // A caret in the middle without a selection is a state that a new entry into the field
        // would destroy, since entering selects everything.
        a->setCursorPosition(1);

        // The click must leave the focus, the missing selection and the caret at 1 just as they
        // were.
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), a);
        QVERIFY(!a->hasSelectedText());
        QCOMPARE(a->cursorPosition(), 1);

        // From e_a, Tab skips e_b and arrives at e_ergebnis.
        QTest::keyClick(a, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), result_field);
        QTest::keyClicks(result_field, QStringLiteral("456"));
        result_field->setCursorPosition(2);
        // Here the program gives the focus, which Qt grants even to a control that takes none by
        // Tab or click. It must bounce back to the result field with its caret still at 2.
        b->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), result_field);
        QVERIFY(!result_field->hasSelectedText());
        QCOMPARE(result_field->cursorPosition(), 2);

        // The tab order is read once, when the window is realised.
        form->e_b->tab_order = 1;
        form->e_ergebnis->tab_order = -1;
        // By the orders just written, Shift+Tab would go from the result field to e_b. By those
        // read at the start e_b is still left out and e_a comes next; the clicks that follow
        // confirm the same.
        QTest::keyClick(result_field, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), a);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), a);
        QTest::mouseClick(result_field, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), result_field);
    }

    // Where no control takes the focus, the window keeps it, and the keys
    // it gets are the window's.
    void where_no_control_takes_the_focus_the_window_keeps_it() {
        // All five controls that could take the focus are taken out of the tab order.
        const auto form = realise_with(
            {{"e_a", -1}, {"e_b", -1}, {"e_ergebnis", -1}, {"b_berechnen", -1}, {"BitBtn1", -1}});
        QWidget* own_window = platform_->window(*form);
        auto* b = control_of<QLineEdit>(*form, "e_b");
        QTest::mouseClick(b, Qt::LeftButton);
        // After a mere click either is accepted, no focus at all or the window. Only after
        // setFocus must the window itself have it.
        QVERIFY(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == own_window);
        b->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), own_window);
        control_of(*form, "BitBtn1")->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), own_window);
        QTest::keyClick(own_window, Qt::Key_X);
        QTest::keyClick(own_window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), own_window);
        // The typed X reached no field, not even the one that was clicked and focused just before.
        QCOMPARE(b->text(), QStringLiteral("0"));
        // Alt+C still closes it: the accelerator needs no focus.
        QTest::keyClick(own_window, Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!own_window->isVisible());
        // Only this second form has been closed, so the application with its main form goes on.
        QVERIFY(!app_->terminated());
    }

    // Qt hands a key that a control did not accept on to the window; the
    // rules decided it already, on the control, and do not decide it again.
    void a_key_passed_on_to_the_window_is_not_decided_again() {
        QCOMPARE(QApplication::focusWidget(), control("e_a"));
        // Sent straight to the window while a field has the focus, which is how a key looks that
        // Qt passes on. Moving the focus now would mean a second step for a single Tab.
        QTest::keyClick(window(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control("e_a"));
        tab_to("b_berechnen");
        QTest::keyClick(window(), Qt::Key_Return);
        // With both coefficients at 0 a calculation would have written the division message here,
        // so an unchanged "0" proves that none ran.
        QCOMPARE(result(), QStringLiteral("0"));
    }

    // The window gets the activation back after another window had it:
    // the focus comes back to the field unchanged, its caret where it was.
    void the_focus_comes_back_with_the_activation_without_a_new_selection() {
        tab_to("e_b");
        QLineEdit* field = edit("e_b");
        QTest::keyClicks(field, QStringLiteral("123"));
        // Caret in the middle, nothing selected: the state that has to survive the loss and return
        // of the activation.
        field->setCursorPosition(1);
        QWidget other;
        other.setGeometry(10, 10, 100, 50);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Brings the main window back without a click or a key, so nothing but the activation can
        // have touched the field.
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        QCOMPARE(QApplication::focusWidget(), field);
        QVERIFY(!field->hasSelectedText());
        QCOMPARE(field->cursorPosition(), 1);
    }

    void entering_a_field_by_keyboard_selects_all() {
        // Set by program while the focus is elsewhere, so the selection found afterwards must come
        // from the entry by Tab.
        edit("e_b")->setText(QStringLiteral("12345"));
        QTest::keyClick(edit("e_a"), Qt::Key_Tab);
        QCOMPARE(edit("e_b")->selectedText(), QStringLiteral("12345"));
    }

    void arrows_on_buttons_move_the_focus_without_modifiers() {
        tab_to("b_berechnen");
        // Right and Down go forward in the tab order, Left and Up go back. A field reached this
        // way is selected as by Tab.
        QTest::keyClick(button("b_berechnen"), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), control("BitBtn1"));
        QTest::keyClick(button("BitBtn1"), Qt::Key_Down);  // wraps to e_a
        QCOMPARE(QApplication::focusWidget(), control("e_a"));
        QCOMPARE(edit("e_a")->selectedText(), QStringLiteral("0"));
        tab_to("BitBtn1");
        QTest::keyClick(button("BitBtn1"), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), control("b_berechnen"));
        QTest::keyClick(button("b_berechnen"), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), control("e_ergebnis"));
        QCOMPARE(edit("e_ergebnis")->selectedText(), QStringLiteral("0"));

        tab_to("b_berechnen");
        // Together with a modifier no arrow may move the focus, in all twelve combinations.
        for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
            for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
                QTest::keyClick(button("b_berechnen"), key, modifier);
                QCOMPARE(QApplication::focusWidget(), control("b_berechnen"));
            }
        QCOMPARE(result(), QStringLiteral("0"));
        QVERIFY(!app_->terminated());
    }

    void arrows_in_a_field_move_the_caret() {
        QLineEdit* a = edit("e_a");
        a->setText(QStringLiteral("123"));
        a->setCursorPosition(3);
        QTest::keyClick(a, Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), a);
        // In a field the arrow belongs to the text: the caret goes from 3 to 2 and the focus
        // stays.
        QCOMPARE(a->cursorPosition(), 2);
    }

    void a_first_click_selects_on_release_a_second_places_the_caret() {
        QLineEdit* b = edit("e_b");
        b->setText(QStringLiteral("12345"));
        // Just right of the second digit at mid height, so the point is within the text for
        // whatever font is in use, and neither at its start nor its end.
        const QPoint inside(QFontMetrics(b->font()).horizontalAdvance(QStringLiteral("12")) + 4, b->height() / 2);
        QTest::mousePress(b, Qt::LeftButton, {}, inside);
        QCOMPARE(QApplication::focusWidget(), b);
        // The press alone gives the focus without a selection; selecting already here would let
        // the user see the text change before the button is up.
        QVERIFY(!b->hasSelectedText());
        QTest::mouseRelease(b, Qt::LeftButton, {}, inside);
        QCOMPARE(b->selectedText(), QStringLiteral("12345"));

        // The field has the focus by now, so this click no longer counts as entering it and places
        // the caret between the digits.
        QTest::mouseClick(b, Qt::LeftButton, {}, inside, 300);
        QVERIFY(!b->hasSelectedText());
        QVERIFY(b->cursorPosition() > 0 && b->cursorPosition() < 5);
    }

    void ctrl_a_selects_all_but_not_with_alt() {
        QLineEdit* a = edit("e_a");
        a->setText(QStringLiteral("987"));
        a->setCursorPosition(1);
        QVERIFY(!a->hasSelectedText());
        QTest::keyClick(a, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!a->hasSelectedText());
        // Text and caret are set anew, so that the check of plain Ctrl+A does not depend on what
        // the combination with Alt did.
        a->setText(QStringLiteral("987"));
        a->setCursorPosition(1);
        QTest::keyClick(a, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(a->selectedText(), QStringLiteral("987"));
        // End removes the selection first; otherwise the last check could pass on the one left by
        // the key before.
        QTest::keyClick(a, Qt::Key_End);
        QTest::keyClick(a, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(a->selectedText(), QStringLiteral("987"));
    }

    // ------------------------------------------------------- keyboard

    void enter_in_a_field_changes_and_calculates_nothing_data() {
        // Three fields by three keys. The key travels as an int and is turned back into Qt::Key
        // where it is used.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        for (const char* name : {"e_a", "e_b", "e_ergebnis"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 Return").arg(name))) << name << int(Qt::Key_Return);
            QTest::newRow(qPrintable(QStringLiteral("%1 Enter").arg(name))) << name << int(Qt::Key_Enter);
            QTest::newRow(qPrintable(QStringLiteral("%1 Escape").arg(name))) << name << int(Qt::Key_Escape);
        }
    }
    void enter_in_a_field_changes_and_calculates_nothing() {
        QFETCH(QString, name);
        QFETCH(int, key);
        // With 2 and -4 a calculation would give 2,00, so the "0" expected below proves that the
        // key did not start one.
        type_into("e_a", QStringLiteral("2"));
        type_into("e_b", QStringLiteral("-4"));
        QLineEdit* field = edit(name.toLatin1().constData());
        field->setFocus(Qt::TabFocusReason);
        const QString before = field->text();
        QTest::keyClick(field, Qt::Key(key));
        QCOMPARE(field->text(), before);
        QCOMPARE(result(), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), field);
        QVERIFY(!app_->terminated());
        QVERIFY(window()->isVisible());
    }

    void enter_on_berechnen_calculates_on_release() {
        type_into("e_a", QStringLiteral("2"));
        type_into("e_b", QStringLiteral("-4"));
        edit("e_a")->setFocus(Qt::TabFocusReason);
        tab_to("b_berechnen");
        // Press and release are sent apart, because the calculation must wait for the release. The
        // equation 0 = 2x - 4 then gives 2,00.
        QTest::keyPress(button("b_berechnen"), Qt::Key_Return);
        QCOMPARE(result(), QStringLiteral("0"));
        QTest::keyRelease(button("b_berechnen"), Qt::Key_Return);
        QCOMPARE(result(), QStringLiteral("2,00"));
        QCOMPARE(QApplication::focusWidget(), control("b_berechnen"));
    }

    void enter_with_a_modifier_or_pressed_elsewhere_does_nothing() {
        type_into("e_a", QStringLiteral("2"));
        type_into("e_b", QStringLiteral("-4"));
        edit("e_a")->setFocus(Qt::TabFocusReason);
        tab_to("b_berechnen");
        // Shift blocks Enter, and so does Ctrl next to the keypad flag. That flag alone only says
        // where the key sits and must not block, as the last step shows.
        QTest::keyClick(button("b_berechnen"), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(button("b_berechnen"), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(result(), QStringLiteral("0"));
        // Down on the field before, up on the button.
        QTest::keyClick(button("b_berechnen"), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyPress(edit("e_ergebnis"), Qt::Key_Return);
        // The focus moves while Return is still down, so the button gets a release without a press
        // of its own and must ignore it.
        QTest::keyClick(edit("e_ergebnis"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control("b_berechnen"));
        QTest::keyRelease(button("b_berechnen"), Qt::Key_Return);
        QCOMPARE(result(), QStringLiteral("0"));
        // The keypad's Enter counts as Enter.
        QTest::keyClick(button("b_berechnen"), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(result(), QStringLiteral("2,00"));
    }

    void enter_on_close_ends_the_program() {
        tab_to("BitBtn1");
        QTest::keyPress(button("BitBtn1"), Qt::Key_Return);
        // The program may not end on the press; as with the calculate button, the release decides.
        QVERIFY(!app_->terminated());
        QTest::keyRelease(button("BitBtn1"), Qt::Key_Return);
        QVERIFY(app_->terminated());
    }

    void escape_does_nothing_anywhere() {
        for (const char* name : {"e_a", "e_b", "e_ergebnis", "b_berechnen", "BitBtn1"}) {
            control(name)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(control(name), Qt::Key_Escape);
            QVERIFY(window()->isVisible());
            QVERIFY(!app_->terminated());
        }
        // The window itself is tried too, for an Escape that no control has handled.
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(!app_->terminated());
    }

    void alt_c_closes_from_every_control_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"e_a", "e_b", "e_ergebnis", "b_berechnen", "BitBtn1"}) QTest::newRow(name) << name;
    }
    void alt_c_closes_from_every_control() {
        QFETCH(QString, name);
        QWidget* focus = control(name.toLatin1().constData());
        focus->setFocus(Qt::TabFocusReason);
        // Null marks a button, which has no text to compare. For a field the text is kept, because
        // Alt+C must close without typing a c into it.
        const QString text = name.startsWith("e_") ? edit(name.toLatin1().constData())->text() : QString();
        QTest::keyClick(focus, Qt::Key_C, Qt::AltModifier);
        // Checked without waiting: the termination has to be set by the time the key click
        // returns.
        QVERIFY(app_->terminated());
        if (!text.isNull()) QCOMPARE(edit(name.toLatin1().constData())->text(), text);
    }

    void letter_c_goes_into_a_field() {
        QTest::keyClicks(edit("e_a"), QStringLiteral("cC"));
        // Both letters arrive and replace the selected "0", so no access key is taken from a field
        // as long as Alt is not held.
        QCOMPARE(edit("e_a")->text(), QStringLiteral("cC"));
        QVERIFY(!app_->terminated());
    }

    void letter_c_on_a_button_closes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        // On a button the bare letter works as the access key, in either case and also from the
        // other button. Ctrl and a letter that no caption marks do nothing.
        QTest::newRow("c on Berechnen") << "b_berechnen" << 'c' << int(Qt::NoModifier) << true;
        QTest::newRow("C on Berechnen") << "b_berechnen" << 'C' << int(Qt::ShiftModifier) << true;
        QTest::newRow("c on Close") << "BitBtn1" << 'c' << int(Qt::NoModifier) << true;
        QTest::newRow("Ctrl+C on Berechnen") << "b_berechnen" << 'c' << int(Qt::ControlModifier) << false;
        QTest::newRow("x on Berechnen") << "b_berechnen" << 'x' << int(Qt::NoModifier) << false;
    }
    void letter_c_on_a_button_closes() {
        QFETCH(QString, name);
        QFETCH(char, letter);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        tab_to(name.toLatin1().constData());
        QTest::keyClick(QApplication::focusWidget(), letter, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(app_->terminated(), closes);
        // Letters on the calculate button must not press it either; a calculation with the zeros
        // of the start would have left the division message.
        QCOMPARE(result(), QStringLiteral("0"));
    }

    void space_presses_the_focused_button() {
        type_into("e_a", QStringLiteral("2"));
        type_into("e_b", QStringLiteral("-4"));
        edit("e_a")->setFocus(Qt::TabFocusReason);
        tab_to("b_berechnen");
        QTest::keyClick(button("b_berechnen"), Qt::Key_Space);
        QCOMPARE(result(), QStringLiteral("2,00"));
        QVERIFY(!app_->terminated());
        // One Tab leads from the calculate button to the close button, whose Space ends the
        // program.
        QTest::keyClick(button("b_berechnen"), Qt::Key_Tab);
        QTest::keyClick(button("BitBtn1"), Qt::Key_Space);
        QVERIFY(app_->terminated());
    }

    void mouse_click_calculates_and_takes_the_focus() {
        type_into("e_a", QStringLiteral("2"));
        type_into("e_b", QStringLiteral("-4"));
        QTest::mouseClick(button("b_berechnen"), Qt::LeftButton);
        QCOMPARE(result(), QStringLiteral("2,00"));
        QCOMPARE(QApplication::focusWidget(), control("b_berechnen"));
        // So a following Enter presses it again.
        edit("e_ergebnis")->setText(QStringLiteral("alt"));
        // Writing into the result field by program left the focus on the button, and the text
        // changing back shows that a second calculation ran.
        QTest::keyClick(button("b_berechnen"), Qt::Key_Return);
        QCOMPARE(result(), QStringLiteral("2,00"));
    }

    void close_box_ends_the_program() {
        // close() is what the box in the title bar triggers; true means that the window accepted
        // it.
        QVERIFY(window()->close());
        QVERIFY(app_->terminated());
    }

    void mouse_click_on_close_ends_the_program() {
        QTest::mouseClick(button("BitBtn1"), Qt::LeftButton);
        QVERIFY(app_->terminated());
    }

    // --------------------------------------------------- calculating

    void calculate_data() {
        QTest::addColumn<Separators>("separators");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("expected");
        const Separators de{{',', '.'}};
        const Separators en{{'.', ','}};
        // A zero coefficient a is answered by this text in the result field, without a dialog.
        const QString zero = QStringLiteral("Eingabefehler, Division durch NULL!");
        QTest::newRow("de start-up zeros") << de << "0" << "0" << zero;
        QTest::newRow("de 2 -4") << de << "2" << "-4" << "2,00";
        QTest::newRow("en 2 -4") << en << "2" << "-4" << "2.00";
        // The equation 0 = 3x + 1 has the solution -1/3, shown with two decimals.
        QTest::newRow("de 3 1") << de << "3" << "1" << "-0,33";
        QTest::newRow("en 3 1") << en << "3" << "1" << "-0.33";
        // 4000 / 4 is 1000, the smallest size at which the thousands separator appears in the
        // output. The same separator would be refused in an input.
        QTest::newRow("de 4 -4000") << de << "4" << "-4000" << "1.000,00";
        QTest::newRow("en 4 -4000") << en << "4" << "-4000" << "1,000.00";
        // -0 / 5 is a negative zero in floating point; the output must not show its sign.
        QTest::newRow("de 5 0 negative zero") << de << "5" << "0" << "0,00";
        QTest::newRow("en -5 0") << en << "-5" << "0" << "0.00";
        QTest::newRow("de -0") << de << "-0" << "3" << zero;
        // 1e-50 is a nonzero double, but the narrowing to float makes it 0, and the test for zero
        // has to see that narrowed value.
        QTest::newRow("en 1e-50 narrows to zero") << en << "1e-50" << "1" << zero;
        QTest::newRow("de decimal comma") << de << "0,5" << "-1,25" << "2,50";
        // A separator outside ASCII arrives as its Windows-1252 byte.
        QTest::newRow("middle dot separator") << Separators{{'\xB7', ' '}} << "4" << "-2" << QString::fromUtf8("0·50");
    }
    void calculate() {
        QFETCH(Separators, separators);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, expected);
        // Changed when the form already exists, so the calculation must take the separators as
        // they are at that moment; the English rows would fail if they were kept from the start.
        Tflinear::number_settings = separators.value;
        type_into("e_a", a);
        type_into("e_b", b);
        edit("e_a")->setFocus(Qt::TabFocusReason);
        tab_to("b_berechnen");
        QTest::keyClick(button("b_berechnen"), Qt::Key_Space);
        QCOMPARE(result(), expected);
        // The coefficients are only read: their texts must not come back reformatted.
        QCOMPARE(edit("e_a")->text(), a);
        QCOMPARE(edit("e_b")->text(), b);
        QCOMPARE(QApplication::focusWidget(), control("b_berechnen"));
    }

    void a_typed_result_is_replaced_by_the_next_calculation() {
        type_into("e_ergebnis", QStringLiteral("meins"));
        type_into("e_a", QStringLiteral("2"));
        QTest::mouseClick(button("b_berechnen"), Qt::LeftButton);
        // b still has its start value 0, so 0 = 2x gives zero, and the typed word is gone.
        QCOMPARE(result(), QStringLiteral("0,00"));
    }

    // --------------------------------------------------- error dialog

    void overflow_is_reported_and_ok_goes_on() {
        // Each number fits a float, but the quotient would be 1e60 in size, far beyond the largest
        // float of about 3.4e38. So the overflow arises in the division and not while reading.
        type_into("e_a", QStringLiteral("1e-30"));
        type_into("e_b", QStringLiteral("1e30"));
        type_into("e_ergebnis", QStringLiteral("vorher"));
        edit("e_a")->setFocus(Qt::TabFocusReason);
        tab_to("b_berechnen");

        Shown seen;
        // Capturing by reference works because the click below returns only after the dialog is
        // answered, while these locals are still alive.
        auto ran = answer_dialog([&](ui::qt::ErrorDialog& dialog) {
            seen = look_at(dialog);
            // Return answers with the default button.
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        QTest::keyClick(button("b_berechnen"), Qt::Key_Space);
        QVERIFY(*ran);
        QCOMPARE(seen.text, QStringLiteral("Floating point overflow.\n\nPress OK to ignore and risk data corruption.\n"
                                           "Press Cancel to kill the program."));
        QCOMPARE(seen.title, QStringLiteral("flinear_gui_tests"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.captions, (QStringList{QStringLiteral("&OK"), QStringLiteral("Cancel")}));
        QCOMPARE(seen.default_caption, QStringLiteral("&OK"));
        QCOMPARE(seen.focus_caption, QStringLiteral("&OK"));
        QCOMPARE(seen.parent, window());
        QVERIFY(seen.window_blocked);

        // The failed calculation must not have touched the result field.
        QCOMPARE(result(), QStringLiteral("vorher"));
        // The activation comes back through the event loop after the dialog has closed, so these
        // two checks are repeated until they hold.
        QTRY_COMPARE(QApplication::focusWidget(), control("b_berechnen"));
        QTRY_VERIFY(window()->isActiveWindow());

        // The next calculation runs normally.
        type_into("e_a", QStringLiteral("2"));
        type_into("e_b", QStringLiteral("-4"));
        QTest::mouseClick(button("b_berechnen"), Qt::LeftButton);
        // Shows that the reported overflow left neither the command nor the floating-point state
        // unusable.
        QCOMPARE(result(), QStringLiteral("2,00"));

        // The report is over: the next error has a dialog of its own.
        auto ran_again = answer_dialog([](ui::qt::ErrorDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); });
        type_into("e_a", QStringLiteral("1e-30"));
        type_into("e_b", QStringLiteral("1e30"));
        QTest::mouseClick(button("b_berechnen"), Qt::LeftButton);
        QVERIFY(*ran_again);
    }

    // Something else on the window's thread (a library, a driver, an input
    // method) resets the floating-point unit after start-up, masking the
    // traps: the overflow is reported all the same, and the fields stay as
    // the command left them.
    void overflow_is_reported_after_something_masked_the_traps() {
        type_into("e_a", QStringLiteral("1e-30"));
        type_into("e_b", QStringLiteral("1e30"));
        type_into("e_ergebnis", QStringLiteral("vorher"));
        // The default environment has the traps masked. It is set after the typing and right
        // before the click, and cleanup loads the program's own settings again.
        std::fesetenv(FE_DFL_ENV);

        QString text;
        auto ran = answer_dialog([&](ui::qt::ErrorDialog& dialog) {
            text = dialog.text();
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        QTest::mouseClick(button("b_berechnen"), Qt::LeftButton);
        QVERIFY(*ran);
        QCOMPARE(text, QStringLiteral("Floating point overflow.\n\nPress OK to ignore and risk data corruption.\n"
                                      "Press Cancel to kill the program."));
        // Without a trap the division would deliver infinity; it must not appear in the field.
        QCOMPARE(result(), QStringLiteral("vorher"));
        QCOMPARE(edit("e_a")->text(), QStringLiteral("1e-30"));
        QCOMPARE(edit("e_b")->text(), QStringLiteral("1e30"));

        // The next calculation runs normally.
        type_into("e_a", QStringLiteral("2"));
        type_into("e_b", QStringLiteral("-4"));
        QTest::mouseClick(button("b_berechnen"), Qt::LeftButton);
        QCOMPARE(result(), QStringLiteral("2,00"));
    }

    // The dialog as its description has it, answered in every way: the error
    // dialog's description, one with its roles turned around, one in which
    // no button gives Escape's answer and one whose Escape answers OK; over
    // the main window, and at start-up, before there is one.
    void error_dialog_follows_its_description_data() {
        QTest::addColumn<Described>("described");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("over_main_window");
        QTest::addColumn<ui::DialogAnswer>("expected");
        // The description separates lines with \r\n, while the dialog is expected to show them
        // with \n, hence the replacement in the comparison below.
        const QString text = QStringLiteral("Floating point overflow.\r\n\r\nPress OK to ignore and risk data corruption."
                                            "\r\nPress Cancel to kill the program.");
        const Described error{ui::error_dialog("rechner.neu", text.toStdString()),
                              {QStringLiteral("&OK"), QStringLiteral("Cancel")}, QStringLiteral("&OK"),
                              QStringLiteral("&OK")};
        // Swaps captions, default and first focus, so that a dialog with these things fixed in its
        // code would fail.
        Described turned = error;
        turned.value.buttons = {{ui::DialogAnswer::Ok, "&Ja"}, {ui::DialogAnswer::Cancel, "&Nein"}};
        turned.value.default_answer = ui::DialogAnswer::Cancel;
        turned.value.first_focus = ui::DialogAnswer::Cancel;
        turned.captions = {QStringLiteral("&Ja"), QStringLiteral("&Nein")};
        turned.default_caption = turned.focus_caption = QStringLiteral("&Nein");
        // escape_answer remains Cancel although no button gives it any more: Escape and the close
        // box must return the answer of the description and not that of the remaining button.
        Described only_ok = error;
        only_ok.value.buttons = {{ui::DialogAnswer::Ok, "&OK"}};
        only_ok.captions = {QStringLiteral("&OK")};
        Described escape_ok = error;
        escape_ok.value.escape_answer = ui::DialogAnswer::Ok;
        const ui::DialogAnswer ok = ui::DialogAnswer::Ok, cancel = ui::DialogAnswer::Cancel;
        // The text in "how" is a small code that the test below takes apart: after "button " comes
        // the full caption with its ampersand, after "alt+" the access key.
        QTest::newRow("enter") << error << "enter" << true << ok;
        QTest::newRow("escape") << error << "escape" << true << cancel;
        QTest::newRow("close box") << error << "close box" << true << cancel;
        QTest::newRow("OK button") << error << "button &OK" << true << ok;
        QTest::newRow("Cancel button") << error << "button Cancel" << true << cancel;
        QTest::newRow("access key O") << error << "alt+o" << true << ok;
        QTest::newRow("turned enter") << turned << "enter" << true << cancel;
        QTest::newRow("turned escape") << turned << "escape" << true << cancel;
        QTest::newRow("turned Ja button") << turned << "button &Ja" << true << ok;
        QTest::newRow("turned access key J") << turned << "alt+j" << true << ok;
        QTest::newRow("no button for escape: escape") << only_ok << "escape" << true << cancel;
        QTest::newRow("no button for escape: close box") << only_ok << "close box" << true << cancel;
        QTest::newRow("no button for escape: enter") << only_ok << "enter" << true << ok;
        QTest::newRow("escape answering OK") << escape_ok << "escape" << true << ok;
        QTest::newRow("escape answering OK: close box") << escape_ok << "close box" << true << ok;
        QTest::newRow("at start-up enter") << error << "enter" << false << ok;
        QTest::newRow("at start-up escape") << error << "escape" << false << cancel;
    }
    void error_dialog_follows_its_description() {
        QFETCH(Described, described);
        QFETCH(QString, how);
        QFETCH(bool, over_main_window);
        QFETCH(ui::DialogAnswer, expected);
        const ui::DialogDescription& description = described.value;
        if (!over_main_window) {
            // Imitates the start of the program, where no window can serve as parent. The wait
            // makes sure that the activation is really gone.
            window()->hide();
            QTRY_COMPARE(QApplication::activeWindow(), nullptr);
        }
        Shown seen;
        auto ran = answer_dialog([&](ui::qt::ErrorDialog& dialog) {
            // Looked at before the answer, which closes the dialog.
            seen = look_at(dialog);
            if (how == "enter") {
                QTest::keyClick(&dialog, Qt::Key_Return);
            } else if (how == "escape") {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else if (how == "close box") {
                dialog.close();
            } else if (how.startsWith("alt+")) {
                // Position 4 is the letter behind "alt+"; likewise mid(7) further down cuts off
                // "button ".
                QTest::keyClick(&dialog, how.at(4).toLatin1(), Qt::AltModifier);
            } else if (how.startsWith("button ")) {
                for (QAbstractButton* each : dialog.findChildren<QDialogButtonBox*>().front()->buttons())
                    if (each->text() == how.mid(7)) QTest::mouseClick(each, Qt::LeftButton);
            }
        });
        // Calls the platform directly, without a failed calculation, and blocks until the timer's
        // callback has answered.
        const ui::DialogAnswer answer =
            platform_->show_error_dialog(description, over_main_window ? flinear::flinear : nullptr);
        QVERIFY(*ran);
        QCOMPARE(answer, expected);
        QCOMPARE(seen.title, QString::fromStdString(description.title));
        QCOMPARE(seen.text, QString::fromStdString(description.text).replace("\r\n", "\n"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.captions, described.captions);
        QCOMPARE(seen.default_caption, described.default_caption);
        QCOMPARE(seen.focus_caption, described.focus_caption);
        QCOMPARE(seen.parent, over_main_window ? window() : nullptr);
        if (over_main_window) {
            QTRY_VERIFY(window()->isActiveWindow());
            // After the dialog the focus must be back on the control that had it, here the first
            // field.
            QCOMPARE(QApplication::focusWidget(), control("e_a"));
        }
    }

    // Ctrl+C copies the dialog, written out as Windows' message boxes copy
    // themselves, whichever button has the focus, and leaves it open: the
    // next key (Escape) still answers it.
    void ctrl_c_copies_the_dialog_data() {
        QTest::addColumn<Described>("described");
        QTest::addColumn<QString>("expected");
        const Described error{ui::error_dialog(
            "flinear", "Floating point overflow.\r\n\r\nPress OK to ignore and risk data corruption.\r\n"
                       "Press Cancel to kill the program.")};
        // The expected block is title, text and captions between rulers, with three blanks between
        // the captions, no access key marks and \r\n at the end of each line.
        QTest::newRow("error dialog") << error
                                      << QStringLiteral("---------------------------\r\n"
                                                        "flinear\r\n"
                                                        "---------------------------\r\n"
                                                        "Floating point overflow.\r\n"
                                                        "\r\n"
                                                        "Press OK to ignore and risk data corruption.\r\n"
                                                        "Press Cancel to kill the program.\r\n"
                                                        "---------------------------\r\n"
                                                        "OK   Cancel\r\n"
                                                        "---------------------------\r\n");
        Described turned{ui::error_dialog("L\u00f6ser", "\"a&b\" is an invalid float.")};
        // In a caption a single ampersand marks the access key and is dropped, while a double one
        // stands for the character itself: "&Ja && gut" is copied as "Ja & gut". The one in the
        // message text is no mark and stays.
        turned.value.buttons = {{ui::DialogAnswer::Cancel, "&Nein"}, {ui::DialogAnswer::Ok, "&Ja && gut"}};
        turned.value.first_focus = ui::DialogAnswer::Cancel;
        QTest::newRow("focus on the first of other buttons")
            << turned
            << QStringLiteral("---------------------------\r\n"
                              "L\u00f6ser\r\n"
                              "---------------------------\r\n"
                              "\"a&b\" is an invalid float.\r\n"
                              "---------------------------\r\n"
                              "Nein   Ja & gut\r\n"
                              "---------------------------\r\n");
    }
    void ctrl_c_copies_the_dialog() {
        QFETCH(Described, described);
        QFETCH(QString, expected);
        // A known content beforehand, so that a missing copy shows as "before" and not as
        // something left by an earlier row.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QString copied;
        bool open_after_copy = false;
        auto ran = answer_dialog([&](ui::qt::ErrorDialog& dialog) {
            // Sent to the focused widget, normally one of the buttons, so the key has to find its
            // way from there to the dialog.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
            copied = QApplication::clipboard()->text();
            // Noted before Escape is sent, which would close the dialog in either case.
            open_after_copy = dialog.isVisible();
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        const ui::DialogAnswer answer = platform_->show_error_dialog(described.value, flinear::flinear);
        QVERIFY(*ran);
        QCOMPARE(copied, expected);
        QVERIFY(open_after_copy);
        QCOMPARE(answer, described.value.escape_answer);
    }

    // The dialog's text and buttons are drawn in a proportional font even
    // where the system's default family resolves to a monospace one (as on
    // an install with only the package's fonts, which the test
    // flinear_gui_tests-package-fonts runs under, naming the family it must
    // resolve to in FLINEAR_DIALOG_FONT_FAMILY).
    void error_dialog_is_drawn_in_a_proportional_font() {
        QStringList drawn_in;
        auto ran = answer_dialog([&](ui::qt::ErrorDialog& dialog) {
            // This is the object name that QMessageBox gives the label with its text.
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            // Leaves only the callback when it fails. The dialog is then still open and is closed
            // by answer_dialog's time limit, which also makes the check of the flag fail.
            QVERIFY(label);
            for (QWidget* each : {static_cast<QWidget*>(label), static_cast<QWidget*>(dialog.button(ui::DialogAnswer::Ok))}) {
                // The resolved font, not the requested one: a request for a proportional family
                // may well end at a monospace face.
                const QFontInfo resolved = each->fontInfo();
                drawn_in << resolved.family() + (resolved.fixedPitch() ? QStringLiteral(" (fixed pitch)") : QString());
            }
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        platform_->show_error_dialog(ui::error_dialog("flinear", "Floating point overflow."), flinear::flinear);
        QVERIFY(*ran);
        // Makes sure that both label and button were recorded; the loop below would pass on an
        // empty list.
        QCOMPARE(drawn_in.size(), 2);
        const QString expected_family = qEnvironmentVariable("FLINEAR_DIALOG_FONT_FAMILY");
        for (const QString& each : drawn_in) {
            QVERIFY2(!each.endsWith(QStringLiteral(" (fixed pitch)")), qPrintable(each));
            // Asks the font database as a second source, because the resolved font's own flag was
            // already judged in the line above.
            QVERIFY2(!QFontDatabase::isFixedPitch(each), qPrintable(each));
            // The family is compared only where the environment names one; elsewhere any
            // proportional face will do.
            if (!expected_family.isEmpty()) QCOMPARE(each, expected_family);
        }
    }

    void conversion_error_names_the_text_and_checks_a_first() {
        // Both texts are invalid, so the one named in the message tells which coefficient is read
        // first.
        type_into("e_a", QStringLiteral("abc"));
        type_into("e_b", QStringLiteral("xyz"));
        QString text;
        auto ran = answer_dialog([&](ui::qt::ErrorDialog& dialog) {
            text = dialog.text();
            QTest::mouseClick(dialog.button(ui::DialogAnswer::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(button("b_berechnen"), Qt::LeftButton);
        QVERIFY(*ran);
        QVERIFY2(text.startsWith(QStringLiteral("\"abc\" is an invalid float.\n\n")), qPrintable(text));
        QCOMPARE(result(), QStringLiteral("0"));
        QTRY_COMPARE(QApplication::focusWidget(), control("b_berechnen"));
    }

    void a_huge_paste_is_kept_whole_and_reported_in_a_dialog_that_fits() {
        // A million digits and a letter: too long and invalid at the end as well, and the letter
        // lets the end of the text be recognised in the message.
        const QString huge = QString(1'000'000, QLatin1Char('7')) + QStringLiteral("x");
        QApplication::clipboard()->setText(huge);
        QLineEdit* field = edit("e_a");
        field->setFocus(Qt::OtherFocusReason);
        // Pasted by key, so the text takes the same way into the field as a user's paste.
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text().size(), huge.size());  // no length limit

        QString text;
        QSize dialog_size;
        auto ran = answer_dialog([&](ui::qt::ErrorDialog& dialog) {
            text = dialog.text();
            dialog_size = dialog.size();
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        QTest::mouseClick(button("b_berechnen"), Qt::LeftButton);
        QVERIFY(*ran);
        QVERIFY2(text.startsWith(QStringLiteral("\"777")), qPrintable(text.left(40)));
        // The ellipsis marks where the text was shortened. Beginning and end are both checked, so
        // the cut has to lie in the middle and may not cost the fixed sentences.
        QVERIFY(text.contains(QChar(0x2026)));
        QVERIFY(text.endsWith(QStringLiteral("7x\" is an invalid float.\n\nPress OK to ignore and risk data corruption."
                                             "\nPress Cancel to kill the program.")));
        QVERIFY(text.size() <= static_cast<qsizetype>(ui::dialog_display_limit) + 1);
        // The dialog grows with its text, so a bound on the height shows that the shortened text
        // is also wrapped sensibly.
        QVERIFY2(dialog_size.height() < 768, qPrintable(QString::number(dialog_size.height())));
        QCOMPARE(result(), QStringLiteral("0"));
        // Only the display is shortened; the field still holds the whole text after the error.
        QCOMPARE(field->text().size(), huge.size());
    }

    void narrowing_overflow_is_reported() {
        // 1e39 is a valid double above the float range, so this overflow comes from reading the
        // coefficient, before any division, yet is reported with the same sentence.
        type_into("e_a", QStringLiteral("1e39"));
        QString text;
        auto ran = answer_dialog([&](ui::qt::ErrorDialog& dialog) {
            text = dialog.text();
            QTest::keyClick(&dialog, Qt::Key_O, Qt::AltModifier);
        });
        QTest::mouseClick(button("b_berechnen"), Qt::LeftButton);
        QVERIFY(*ran);
        QVERIFY(text.startsWith(QStringLiteral("Floating point overflow.\n")));
        QCOMPARE(result(), QStringLiteral("0"));
    }
};

// The order matters: fault handling and floating-point settings are in place before any toolkit
// code runs, and the scaling call precedes the application object, because Qt settles its scale
// factor when that is constructed.
int main(int argc, char** argv) {
    flinear::fpenv::install_fault_conversion();
    flinear::fpenv::load_settings();
    ui::qt::scale_window_by_desktop_factor();
    ui::qt::QtApplication toolkit(argc, argv);
    // Created after the application object, since the widgets and timers its tests make need one.
    // It is also destroyed before it.
    MainWindowTest test;
    // The result of qExec becomes the exit code, nonzero if a test failed.
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
