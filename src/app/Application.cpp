#include "Application.h"

#include <QApplication>
#include <QMainWindow>

int RunPelmora(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pelmora");
    QMainWindow window;
    window.show();
    return app.exec();
}
