#include <QDesktopServices>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include "LogView.h"
#include "PaintBox.h"
#include "ShownForm.h"
#include "StaticText.h"
#include "UrlCatcher.h"

// The window's log box over the session's log: it shows the end, takes only
// the new lines of a log that grew, and loses what was typed at the next
// paint.
class FormLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void logShowsEndAndAppendsTail();
    void typedLogTextIsReplacedAtNextPaint();
};

void FormLogTest::logShowsEndAndAppendsTail()
{
    ShownForm session;
    QVERIFY(session.show());
    int paints = session.paints;
    for (int row = 10; row < 400; row += 13)
        session.clickRow(row);
    QVERIFY(session.paintAfter(paints));
    QScrollBar* bar = session.form.Memo1->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    // Scrolled away, the next paint shows the end again, though its text is the same.
    bar->setValue(0);
    const QString before = session.form.Memo1->toPlainText();
    paints = session.paints;
    session.form.PaintBox1->update();
    QVERIFY(session.paintAfter(paints));
    QCOMPARE(session.form.Memo1->toPlainText(), before);
    QCOMPARE(session.form.Memo1->lastChange(), mirror::LogLineIndex::Change::Rebuilt);
    QCOMPARE(bar->value(), bar->maximum());

    // A new ray only extends the log: the view indexes the new lines alone.
    paints = session.paints;
    session.clickRow(100);
    QVERIFY(session.paintAfter(paints));
    QCOMPARE(session.form.Memo1->lastChange(), mirror::LogLineIndex::Change::Extended);
    const QString after = session.form.Memo1->toPlainText();
    QVERIFY(after.startsWith(before + u'\n'));
    QVERIFY(after.endsWith(QStringLiteral("     100 pixels from the vertex")));
    QCOMPARE(bar->value(), bar->maximum());
}

void FormLogTest::typedLogTextIsReplacedAtNextPaint()
{
    ShownForm session;
    QVERIFY(session.show());
    session.form.Memo1->setFocus();
    QTest::keyClicks(session.form.Memo1, QStringLiteral("typed"));
    QVERIFY(session.form.Memo1->toPlainText().contains(QStringLiteral("typed")));

    // A handler that leaves the log alone leaves the typing too.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QTest::mouseClick(session.form.StaticText1, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(session.form.Memo1->toPlainText().contains(QStringLiteral("typed")));

    const int paints = session.paints;
    session.form.PaintBox1->update();
    QVERIFY(session.paintAfter(paints));
    QCOMPARE(session.logLines(), ShownForm::defaultMirrorLines());
}

QTEST_MAIN(FormLogTest)
#include "FormLogTest.moc"
