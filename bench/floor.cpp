// The floor Tempelo is measured against: the least a Qt Widgets program can
// do to be on screen, one top-level window holding one label.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("1000"));
    label.show();
    return QApplication::exec();
}
