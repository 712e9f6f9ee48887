/*
 * Shows the main window and returns the event loop's exit code.
 */
#include "mots.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication a(argc, argv);
    mots w;
    w.show();
    return a.exec();
}
