/*
 * Checks how ErrorReport::applicationTitle turns a program's path into a title: the directory
 * goes, the file name is cut at its first dot, the first character stays as it is and the rest
 * becomes lower case. Qt Test runs applicationTitle once for each row that applicationTitle_data
 * adds, matching the two by name.
 */
#include <QTest>

#include "ErrorReport.h"

class ErrorReportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void applicationTitle_data();
    void applicationTitle();
};

void ErrorReportTest::applicationTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("installed") << "/usr/bin/tovanel"
                               << "tovanel";
    QTest::newRow("first keeps upper case") << "/opt/TOVANEL"
                                            << "Tovanel";
    QTest::newRow("first keeps lower case") << "/home/u/mIrRoR"
                                            << "mirror";
    // The dot in the directory a.b does not count; in tovanel.bin.old the first dot cuts, not the
    // last.
    QTest::newRow("cut at first dot") << "/tmp/a.b/tovanel.bin.old"
                                      << "tovanel";
    QTest::newRow("capital before dots") << "/opt/MirrorDemo.x86.bin"
                                         << "Mirrordemo";
    QTest::newRow("no directory") << "Tovanel.exe"
                                  << "Tovanel";
    QTest::newRow("starts with dot") << "/x/.hidden"
                                     << "";
    QTest::newRow("one character") << "/x/T.bin"
                                   << "T";
    QTest::newRow("digit first") << "/x/7ZIP"
                                 << "7zip";
    QTest::newRow("underscores kept") << "/build/Tovanel_Wiring_Test"
                                      << "Tovanel_wiring_test";
    QTest::newRow("non-ASCII lowered") << QString::fromUtf8("/x/\u00c9T\u00c9") << QString::fromUtf8("\u00c9t\u00e9");
}

void ErrorReportTest::applicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ErrorReport::applicationTitle(path), title);
}

// Needs no display: this macro creates a QCoreApplication.
QTEST_GUILESS_MAIN(ErrorReportTest)
#include "ErrorReportTest.moc"
