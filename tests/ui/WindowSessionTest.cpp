#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <random>
#include <string>

#include "LogView.h"
#include "PaintBox.h"
#include "RadioGroup.h"
#include "RasterCanvas.h"
#include "ScriptedSession.h"
#include "SessionScript.h"
#include "ShownForm.h"
#include "SpinEdit.h"
#include "TForm1.h"

// The real window driven by input events, beside a windowless session fed
// the same events: after every paint the window's log (Memo1) and its error
// reports must equal the session's. The window's own paints, whatever
// caused them, are recorded as they happen.
class WindowSessionTest : public QObject {
    Q_OBJECT

private slots:
    void pastedFocalLengths_data();
    void pastedFocalLengths();
    void thousandClicksWithOptions();
};

namespace {

using Kind = mirror::ScriptEvent::Kind;

mirror::ScriptEvent event(Kind kind, std::int32_t first = 0, std::string text = {})
{
    mirror::ScriptEvent e;
    e.kind = kind;
    e.first = first;
    e.text = std::move(text);
    return e;
}

class Twins : public ShownForm {
public:
    Twins()
    {
        mirror.apply(event(Kind::Activate));
        // Runs after the window's own paint handler, connected first.
        QObject::connect(form.PaintBox1, &PaintBox::paint, [this] {
            mirror.apply(event(Kind::Paint));
            ++checkedPaints;
            if (form.Memo1->toPlainText().toStdString() != mirror.log().text() && ++mismatches == 1)
                qWarning("first difference: window\n%s\nsession\n%s", qPrintable(form.Memo1->toPlainText().right(600)),
                         qPrintable(QString::fromUtf8(mirror.log().text()).right(600)));
        });
    }

    // Waits until a paint has followed and the reports have arrived.
    bool settle(int paintsBefore)
    {
        const bool painted = paintAfter(paintsBefore);
        QTest::qWait(0);
        return painted;
    }

    void click(int row)
    {
        const int before = paints;
        mirror.apply(event(Kind::Click, row));
        // The button events happen inside the box, the cursor may be anywhere.
        clickRow(row, QPoint(1 + (row & 511), 1 + (row & 255)));
        QVERIFY(settle(before));
    }

    void toggle(QCheckBox* box, Kind kind)
    {
        const int before = paints;
        mirror.apply(event(kind, box->isChecked() ? 0 : 1));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QVERIFY(settle(before));
    }

    void switchLines()
    {
        const int before = paints;
        const int index = 1 - form.ShowLinesGrp->ItemIndex();
        mirror.apply(event(Kind::Lines, index));
        QRadioButton* other = form.ShowLinesGrp->button(index);
        QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(10, other->height() / 2));
        QVERIFY(settle(before));
    }

    void newParabola()
    {
        const int before = paints;
        mirror.apply(event(Kind::New));
        QTest::mouseClick(form.CreateBtn, Qt::LeftButton);
        QVERIFY(settle(before));
    }

    // A paste replaces the text: the key press that makes it counts as the
    // user acting, the text itself arrives unfiltered. Nothing is painted.
    void pasteFocal(const QString& text)
    {
        mirror.apply(event(Kind::Focal, 0, text.toStdString()));
        QTest::keyClick(form.SpinEdit1, Qt::Key_A, Qt::ControlModifier);
        form.SpinEdit1->setText(text);
        QTest::qWait(0);
    }

    bool sameReports() const
    {
        if (qsizetype(mirror.reports().size()) != reports.size())
            return false;
        for (qsizetype i = 0; i < reports.size(); ++i)
            if (reports[i].text.toStdString() != mirror.reports()[std::size_t(i)].text())
                return false;
        return true;
    }

    mirror::RasterCanvas canvas{mirror::ScriptedSession::startWidth, mirror::ScriptedSession::startHeight};
    mirror::ScriptedSession mirror{canvas};
    int checkedPaints = 0;
    int mismatches = 0;
};

}  // namespace

void WindowSessionTest::pastedFocalLengths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("focus");

    QTest::newRow("plain") << "100" << 100;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks and sign") << "   -37" << -37;
    QTest::newRow("trailing blank") << "37 " << 0;
    QTest::newRow("hexadecimal") << "0x40" << 64;
    QTest::newRow("dollar hexadecimal") << "$7FFFFFFF" << 2147483647;
    QTest::newRow("lowest") << "-2147483648" << int(INT32_MIN);
    QTest::newRow("out of range") << "2147483648" << 0;
    QTest::newRow("fraction") << "1.5" << 0;
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("lone sign") << "-" << 0;
    QTest::newRow("long digits") << QString(40000, u'9') << 0;
    QTest::newRow("control characters") << QString::fromUtf8("1\x01\x7f") << 0;
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\xD9\xA1\xD9\xA2") << 0;
    QTest::newRow("quarter of the range") << "536870912" << 536870912;
}

// Each pasted text is drawn at the next paint with the rays clicked before
// it; a text that reads as 0 fails the paint with one report.
void WindowSessionTest::pastedFocalLengths()
{
    QFETCH(QString, text);
    QFETCH(int, focus);

    Twins twins;
    QVERIFY(twins.show());
    twins.click(60);
    twins.click(150);
    twins.pasteFocal(text);
    QCOMPARE(twins.form.SpinEdit1->Value(), focus);
    twins.click(350);
    QTest::qWait(0);

    QCOMPARE(twins.mismatches, 0);
    QVERIFY(twins.checkedPaints >= 3);
    QVERIFY(twins.sameReports());
    if (focus == 0)
        QCOMPARE(twins.reports.size(), 1);
    QCOMPARE(twins.form.scene().model().focus, focus);
}

// About a thousand clicks from a fixed seed, on rows in and around the
// drawing, with the options, New Parabola, focal lengths that fail the
// paint and resizing of the window in between.
void WindowSessionTest::thousandClicksWithOptions()
{
    Twins twins;
    QVERIFY(twins.show());
    std::mt19937 random(4711);
    const QStringList focalLengths = {"100", "50", "0", "64", "-100", "abc", "18", "2147483647", "96"};
    int clicks = 0;
    while (clicks < 1000) {
        const unsigned roll = random() % 100;
        if (roll < 80) {
            twins.click(int(random() % 700) - 150);
            ++clicks;
        } else if (roll < 84) {
            twins.toggle(twins.form.TangentBox, Kind::Tangent);
        } else if (roll < 87) {
            twins.toggle(twins.form.Verbose, Kind::Calculations);
        } else if (roll < 91) {
            twins.switchLines();
        } else if (roll < 93) {
            twins.newParabola();
        } else if (roll < 98) {
            twins.pasteFocal(focalLengths[qsizetype(random() % unsigned(focalLengths.size()))]);
        } else {
            // Down to as little as 100 x 100 and back: a drawing scrolled out of
            // sight is not painted until it shows again.
            twins.form.resize(100 + int(random() % 1000), 100 + int(random() % 700));
            QTest::qWait(0);
            const int before = twins.paints;
            twins.form.resize(992, 578);
            QVERIFY(twins.settle(before));
        }
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(twins.mismatches == 0, qPrintable(QStringLiteral("log differs after %1 clicks").arg(clicks)));
    }
    QVERIFY(twins.sameReports());
    QVERIFY(twins.checkedPaints >= 1000);
    QCOMPARE(twins.form.scene().rays().count(), twins.mirror.session().scene().rays().count());
}

QTEST_MAIN(WindowSessionTest)
#include "WindowSessionTest.moc"
