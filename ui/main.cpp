#include <QApplication>

#include "DesktopIdentity.h"
#include "TForm1.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The desktop matches the window to its menu entry and shows the icon.
    QGuiApplication::setDesktopFileName(DesktopIdentity::id());
    QApplication::setWindowIcon(DesktopIdentity::icon());
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
