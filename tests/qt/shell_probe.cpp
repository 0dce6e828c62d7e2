// The windowed program's shell, driven from inside its own event loop, for
// the tests of how the process ends. Usage: flinear_shell_probe SCENARIO
// [ANSWER]. Prints each error dialog's title and text (CR LF shown as "|")
// on standard output; the exit code is the shell's.
//
//   missing-form ok|cancel|escape|close   start without the form description
//   overflow ok|cancel|escape|close       calculate 1e-30 / 1e30, then answer
//   error-in-dialog                        raise a second error while the
//                                          dialog is open
//   close-button | close-box | alt-c       end the program from the window
#include "runtime/errors.h"
#include "app/shell.h"
#include "ui/qt/qt_platform.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <string>

namespace {

std::string scenario;
std::string answer;

QWidget* main_window() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("flinear") && widget->isVisible()) return widget;
    return nullptr;
}

void answer_dialog(ui::qt::ErrorDialog& dialog) {
    std::printf("dialog: %s: %s\n", qPrintable(dialog.windowTitle()),
                qPrintable(QString(dialog.text()).replace('\n', '|')));
    std::fflush(stdout);
    if (answer == "ok") QTest::keyClick(&dialog, Qt::Key_Return);
    else if (answer == "cancel") QTest::mouseClick(dialog.button(ui::DialogAnswer::Cancel), Qt::LeftButton);
    else if (answer == "escape") QTest::keyClick(&dialog, Qt::Key_Escape);
    else if (answer == "close") dialog.close();
    else if (answer == "raise") throw flinear::Error(flinear::ErrorKind::DivisionByZero);
}

void drive_window(QWidget& window) {
    auto* a = window.findChild<QLineEdit*>("e_a");
    auto* b = window.findChild<QLineEdit*>("e_b");
    auto* berechnen = window.findChild<QPushButton*>("b_berechnen");
    auto* close = window.findChild<QPushButton*>("BitBtn1");
    if (scenario == "overflow" || scenario == "error-in-dialog") {
        a->setText("1e-30");
        b->setText("1e30");
        QTest::mouseClick(berechnen, Qt::LeftButton);
        // After OK the program goes on; end it the normal way.
        std::printf("after dialog: e_ergebnis=%s\n", qPrintable(window.findChild<QLineEdit*>("e_ergebnis")->text()));
        std::fflush(stdout);
        QTest::mouseClick(close, Qt::LeftButton);
    } else if (scenario == "close-button") {
        QTest::mouseClick(close, Qt::LeftButton);
    } else if (scenario == "close-box") {
        window.close();
    } else if (scenario == "alt-c") {
        QTest::keyClick(a, Qt::Key_C, Qt::AltModifier);
    }
}

// Polls the event loop: answers a dialog when one is open, else drives the
// main window once it is shown.
void start_driving() {
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        static bool driven = false;
        if (auto* dialog = dynamic_cast<ui::qt::ErrorDialog*>(QApplication::activeModalWidget())) {
            // Keys reach only the active window.
            if (dialog->isVisible() && dialog->isActiveWindow()) answer_dialog(*dialog);
            return;
        }
        QWidget* window = main_window();
        if (driven || !window || !window->isActiveWindow()) return;
        driven = true;
        // Outside this timer's handler: a timer does not fire again while
        // its handler runs, and the dialog opens inside drive_window.
        QTimer::singleShot(0, window, [window] { drive_window(*window); });
    });
    timer->start();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    scenario = argv[1];
    answer = argc > 2 ? argv[2] : "";
    if (scenario == "error-in-dialog") answer = "raise";
    flinear::ShellOptions options;
    if (scenario == "missing-form") options.resource_prefix = ":/no-such-resources/";
    options.toolkit_ready = start_driving;
    int shell_argc = 1;
    return flinear::run_shell(shell_argc, argv, options);
}
