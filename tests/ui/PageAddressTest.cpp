#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "PageAddress.h"

// Where the window's links lead: the installed page beside the program, the
// build tree's copy when there is none, and the installed address when
// neither exists, so that the desktop fails on it like on any link.
class PageAddressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void choosesTheInstalledPageFirst_data();
    void choosesTheInstalledPageFirst();
};

void PageAddressTest::choosesTheInstalledPageFirst_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("built");
    QTest::addColumn<QString>("expected");

    QTest::newRow("both") << true << true << "prefix/share/doc/tovanel/description.html";
    QTest::newRow("installed only") << true << false << "prefix/share/doc/tovanel/description.html";
    QTest::newRow("build tree only") << false << true << "build/pages/description.html";
    QTest::newRow("neither") << false << false << "prefix/share/doc/tovanel/description.html";
}

void PageAddressTest::choosesTheInstalledPageFirst()
{
    QFETCH(bool, installed);
    QFETCH(bool, built);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath(QStringLiteral("prefix/bin")));
    QVERIFY(dir.mkpath(QStringLiteral("prefix/share/doc/tovanel")));
    QVERIFY(dir.mkpath(QStringLiteral("build/pages")));
    // A page of the other name in each place must not be taken for this one.
    for (const QString& other :
         {QStringLiteral("prefix/share/doc/tovanel/home.html"), QStringLiteral("build/pages/home.html")}) {
        QFile file(dir.filePath(other));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    for (const auto& [present, path] :
         {std::pair{installed, QStringLiteral("prefix/share/doc/tovanel/description.html")},
          std::pair{built, QStringLiteral("build/pages/description.html")}}) {
        QFile file(dir.filePath(path));
        if (present)
            QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const QUrl url = pageAddress(dir.filePath(QStringLiteral("prefix/bin")),
                                 dir.filePath(QStringLiteral("build/pages")), QStringLiteral("description.html"));
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), dir.filePath(expected));
}

QTEST_GUILESS_MAIN(PageAddressTest)
#include "PageAddressTest.moc"
