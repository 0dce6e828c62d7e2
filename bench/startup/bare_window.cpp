// The floor for the start-up benchmark: the same widgets with the same
// geometry, fonts and pictures, built directly in code, with nothing of the
// program around them.
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

// Builds the window and its child widgets on the stack of main, shows it and runs the event loop
// until the window is closed. The labels, fields and buttons are allocated with new but get the
// window as parent, which deletes them. The window is declared after the application object, so it
// is destroyed first, as Qt requires of widgets.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/MAINICON/%1.png").arg(size));
    QApplication::setWindowIcon(icon);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Lösen linearer Gleichungen"));
    window.setGeometry(643, 262, 418, 307);
    QFont font(QStringLiteral("Arial"));
    // Pixel sizes, not points, so the text does not scale with the screen's DPI and keeps fitting
    // the fixed geometry.
    font.setPixelSize(19);
    QFont heading = font;
    heading.setPixelSize(24);

    auto* label1 = new QLabel(QStringLiteral("Lösung einer linearen Gleichung der Form 0 = ax + b"), &window);
    label1->setGeometry(33, 13, 368, 51);
    label1->setFont(heading);
    label1->setWordWrap(true);
    label1->setStyleSheet(QStringLiteral("color: blue"));
    auto* label2 = new QLabel(QStringLiteral("Eingabe der Koeffizienten a und b :"), &window);
    // Only a position: the label takes its size from its text and font when it is first shown.
    label2->move(32, 88);
    label2->setFont(font);
    auto* label3 = new QLabel(QStringLiteral("Lösung : "), &window);
    label3->move(33, 168);
    label3->setFont(font);
    struct Field {
        int left, top, width;
    };
    // Creation order is also the tab order: a field moved in this list moves in the keyboard order
    // too.
    for (const Field f : {Field{33, 123, 87}, Field{138, 123, 88}, Field{32, 200, 367}}) {
        auto* edit = new QLineEdit(QStringLiteral("0"), &window);
        edit->setGeometry(f.left, f.top, f.width, 30);
        edit->setFont(font);
    }
    auto* calculate = new QPushButton(QStringLiteral("Berechnen"), &window);
    calculate->setGeometry(248, 123, 152, 32);
    calculate->setFont(font);
    auto* close = new QPushButton(QIcon(QStringLiteral(":/BTN_CLOSE.png")), QStringLiteral("&Close"), &window);
    close->setGeometry(248, 248, 153, 34);
    close->setFont(font);
    // Closing the last visible window makes exec return, by Qt's default.
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);

    window.show();
    return QApplication::exec();
}
