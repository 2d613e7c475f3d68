#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Kalvera Vital 3.0.0.9 / 01.02.2020"));
    w.resize(1024, 740);
    w.show();
    return app.exec();
}
