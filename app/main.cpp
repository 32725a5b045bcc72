// Program entry.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallicor"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tallicor Personal Finance"));
    window.resize(950, 550);
    window.show();
    return app.exec();
}
