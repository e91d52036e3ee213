#include <QApplication>
#include <QByteArray>
#include <QByteArrayList>

#include <cstdio>
#include <cstdlib>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "ControlEdgeStyle.h"
#include "DesktopIdentity.h"
#include "TForm1.h"

namespace {

// Qt ends the program with abort() and a page of advice when it cannot open
// the display. That is the one fatal message the program can meet while the
// application starts: it becomes one line and exit status 1. The messages of
// a start that succeeds are printed once it has.
QByteArrayList startMessages;

void holdStartMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg) {
        startMessages.append(message.toLocal8Bit());
        return;
    }
    std::fputs("tovanel: cannot open the display; set DISPLAY or run a desktop session\n", stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char* argv[])
{
#ifdef __GLIBC__
    // glibc gives threads that allocate at the same time arenas of their own,
    // 64 MB of address space each. Qt's threads allocate little; under a limit
    // on the address space that room is better left to the rays and the log.
    mallopt(M_ARENA_MAX, 1);
#endif
    QtMessageHandler previous = qInstallMessageHandler(holdStartMessages);
    QApplication application(argc, argv);
    qInstallMessageHandler(previous);
    for (const QByteArray& message : std::as_const(startMessages))
        std::fprintf(stderr, "%s\n", message.constData());
    // The desktop matches the window to its menu entry and shows the icon.
    QGuiApplication::setDesktopFileName(DesktopIdentity::id());
    QApplication::setWindowIcon(DesktopIdentity::icon());
    ControlEdgeStyle::install();
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
