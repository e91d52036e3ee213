/*
 * Drives the shown main window with simulated mouse and keyboard input and checks what it does to
 * the stored rays, the mirror's model, the log, the drawn pixels and the number of paints. Input
 * changes the state at once, but drawing and log text come from a later paint run by the event
 * loop. So a test reads the paint counter, acts, waits for the counter to move and only then looks
 * at log or pixels. Each test builds its own window, so no rays or options carry over from one to
 * the next.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "Color.h"
#include "LogView.h"
#include "PaintBox.h"
#include "RadioGroup.h"
#include "ShownForm.h"
#include "SpinEdit.h"
#include "StaticText.h"
#include "TForm1.h"
#include "UrlCatcher.h"

namespace {

// Built from the character's code, so the expected text does not depend on the encoding the source
// is read in.
const QString degree = QString(QChar(0xB0));

// The log of a mirror without rays at focal length 100. It is filled in during static
// initialisation, before the application object exists, so the function behind it must not need
// one.
const QStringList mirrorLines = ShownForm::defaultMirrorLines();

using Session = ShownForm;

// The lines of one ray on row 154 (x = 585) with every option on: the slope
// there is 2 * (-1/400) * 154 + 204/200 = 0.25, the normal's slope -4, and
// the reflected slope tan(2 * atan(0.25) + 90 deg) = -1/tan(2 * atan(0.25)) =
// -(1 - 0.0625) / 0.5 = -1.875, so the reflected line X = -1.875 Y + 873.75
// crosses the axis row 204 at 491.25.
QStringList rayLines154(bool tangent, bool reflected)
{
    // The empty string is the blank line that sets a ray off from the lines before it. The column
    // is 591 - 50^2 / 400 = 584.75, rounded to 585.
    QStringList lines = {"", "Ray at y=154 intersects parabola at (585,154)"};
    // The lines of the normal go with the tangent's. Both equations start from the rounded point:
    // 585 - 0.25 * 154 = 546.50 and 585 + 4 * 154 = 1201. The endpoints use whole rows: 80 *
    // cos(14.0) is 78, and the tangent at rows 76 and 232 gives 565.5 and 604.5, which round half
    // to even to 566 and 604.
    if (tangent)
        lines << "Tangent line at (585,154)"
              << "     Slope is 0.25, angle from vertical is 14.0" + degree << "     Equation is X=0.25Y+546.50"
              << "    Delta Y at 80 pixels from intercept is 78"
              << "    Endpoints at +- dy are (566,76) and (604,232)"
              << "Normal line"
              << "    Slope of normal line is -4.00"
              << "    Angle from vertical is -76.0" + degree << "    Equation of normal line is X=-4.00Y+1201.00"
              << "     Endpoint at length 40 pixels is (545,164)";
    // The crossing at 491.25 is logged as 491, which is 591 - 491 = 100 pixels from the vertex:
    // the focal length, as for each ray that comes in parallel to the axis.
    if (reflected)
        lines << "Ray angle of incidence (to normal) is 14.0)" + degree << "Reflected ray"
              << "     Angle of reflection (from normal) is 14.0)" + degree
              << "     Total angle from vertical is -61.9)" + degree
              << "     Slope = tan(90" + degree + " + 2*angle of incidence) = -1.88"
              << "     Crosses X axis at (491,204)"
              << "     100 pixels from the vertex";
    return lines;
}

// A click on a radio item's text.
void clickItem(QRadioButton* item) { QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(10, item->height() / 2)); }

}  // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is not
// a test itself: it fills the table for the test of the same name, which then runs once for each
// row.
class FormWiringTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startUpActivatesOnceBeforeFirstPaint();
    void clickAddsRayAtCursorRow_data();
    void clickAddsRayAtCursorRow();
    void clickNeedsLeftPressAndReleaseInside_data();
    void clickNeedsLeftPressAndReleaseInside();
    void doubleClickAddsOneRay();
    void clicksBeforePaintShareOnePaint();
    void newParabola_data();
    void newParabola();
    void optionControlsRedrawEveryRay();
    void selectedRadioItemRequestsNoPaint();
    void focalLengthTakesEffectAtNextPaint();
    void scriptedSessionLog();
    void linksOpenTheirPages();
    void decimalSeparatorFromLocale();
};

void FormWiringTest::startUpActivatesOnceBeforeFirstPaint()
{
    Session session;
    // No capacity yet: constructing the form does not activate it, so the 10 found after show()
    // comes from the activation.
    QCOMPARE(session.form.scene().rays().capacity(), std::size_t(0));

    // show() sends the first show event; the paint only follows from the
    // event loop, so here the activation has run and no paint yet.
    session.form.show();
    QCOMPARE(session.paints, 0);
    QCOMPARE(session.form.scene().rays().capacity(), std::size_t(10));
    QCOMPARE(session.logLines(), mirrorLines);
    // The axis row 204 is the middle of the drawing's rows 0 to 408.
    QCOMPARE(session.form.scene().model().h, 591);
    QCOMPARE(session.form.scene().model().k, 204);
    QCOMPARE(session.form.scene().model().focus, 100);

    // Runs the event loop until the first paint. The log must then be unchanged: the paint writes
    // the same lines again and does not append a second set.
    QVERIFY(QTest::qWaitFor([&] { return session.paints > 0; }));
    QCOMPARE(session.logLines(), mirrorLines);
    QCOMPARE(session.rayCount(), 0);
    // The mirror on the screen: the curve at row 50, the focus dot below the
    // axis, white elsewhere.
    const QImage screen = session.form.PaintBox1->grab().toImage();
    // At row 50 the curve is at 591 - 154^2 / 400 = 531.71, so column 532.
    QCOMPARE(screen.pixelColor(532, 50), QColor(Qt::black));
    // Row 205 and not 204, because the black axis runs over the dot's middle row.
    QCOMPARE(screen.pixelColor(490, 205), QColor(Qt::red));
    QCOMPARE(screen.pixelColor(300, 204), QColor(Qt::black));
    QCOMPARE(screen.pixelColor(300, 100), QColor(Qt::white));

    // Activation does not come again: hiding and showing keeps the rays and
    // the capacity that eleven clicks made.
    for (int i = 0; i < 11; ++i)
        session.clickRow(100);
    session.form.hide();
    session.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&session.form));
    QTest::qWait(50);
    QCOMPARE(session.rayCount(), 11);
    // Ten rays fill the first capacity and the eleventh raises it to 20. With fewer clicks the
    // capacity would still be 10 and a second activation could go unnoticed here.
    QCOMPARE(session.form.scene().rays().capacity(), std::size_t(20));
    QVERIFY(session.reports.isEmpty());
}

void FormWiringTest::clickAddsRayAtCursorRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    // X = 591 - (y - 204)^2 / 400, rounded half to even.
    QTest::newRow("row 100") << 100 << 564;  // 563.96
    QTest::newRow("row 300") << 300 << 568;  // 567.96
    QTest::newRow("axis row") << 204 << 591;
    QTest::newRow("top row") << 0 << 487;  // 486.96
    // Rows 0 and 408 are both 204 rows from the axis, so they share a column.
    QTest::newRow("bottom row") << 408 << 487;  // 486.96
    // A row outside the box is neither refused nor clamped: 591 - (-20 - 204)^2 / 400 = 465.56,
    // and the ray is stored with row -20.
    QTest::newRow("above the box") << -20 << 466;  // 465.56
}

void FormWiringTest::clickAddsRayAtCursorRow()
{
    QFETCH(int, row);
    QFETCH(int, column);

    Session session;
    QVERIFY(session.show());
    const int paints = session.paints;
    session.clickRow(row);
    QCOMPARE(session.rayCount(), 1);
    QCOMPARE(session.form.scene().rays()[0], (mirror::Point{column, row}));
    // The model's own calculation must agree with the column worked out by hand in the table.
    QCOMPARE(session.form.scene().model().mirrorColumn(row), column);
    // The click only asks for the paint.
    QCOMPARE(session.paints, paints);
    // Reading the log has to wait for this paint, since the ray's lines are written by it.
    QTRY_COMPARE(session.paints, paints + 1);
    // The first arg() replaces both %1 markers with the row, the second fills %2 with the column,
    // as the log gives points as (column,row).
    QVERIFY(
        session.logLines().contains(QStringLiteral("Ray at y=%1 intersects parabola at (%2,%1)").arg(row).arg(column)));
}

void FormWiringTest::clickNeedsLeftPressAndReleaseInside_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("rays");

    // Press and release may be far apart. What counts is that both lie within the 601 x 409 box.
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(10, 10) << QPoint(590, 400) << 1;
    // Row 420 is below the last row, 408.
    QTest::newRow("released outside") << int(Qt::LeftButton) << QPoint(10, 10) << QPoint(10, 420) << 0;
    QTest::newRow("released left of the box") << int(Qt::LeftButton) << QPoint(10, 10) << QPoint(-1, 10) << 0;
    QTest::newRow("right button") << int(Qt::RightButton) << QPoint(10, 10) << QPoint(10, 10) << 0;
    QTest::newRow("middle button") << int(Qt::MiddleButton) << QPoint(10, 10) << QPoint(10, 10) << 0;
}

void FormWiringTest::clickNeedsLeftPressAndReleaseInside()
{
    QFETCH(int, button);
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(int, rays);

    Session session;
    QVERIFY(session.show());
    // The cursor is at the same place for every table row, so only the button and the two event
    // positions make the difference.
    QCursor::setPos(session.form.PaintBox1->mapToGlobal(QPoint(300, 100)));
    QTest::mousePress(session.form.PaintBox1, Qt::MouseButton(button), {}, press);
    QTest::mouseRelease(session.form.PaintBox1, Qt::MouseButton(button), {}, release);
    // Checked without running the event loop: the ray is added while the release is being handled.
    QCOMPARE(session.rayCount(), rays);
}

void FormWiringTest::doubleClickAddsOneRay()
{
    Session session;
    QVERIFY(session.show());
    QWindow* window = session.form.windowHandle();
    // Events sent to the window need window coordinates, so the point in the drawing is mapped to
    // the form first.
    const QPoint inWindow = session.form.PaintBox1->mapTo(&session.form, QPoint(300, 100));
    QCursor::setPos(session.form.PaintBox1->mapToGlobal(QPoint(300, 100)));

    // Through the window system, which turns the second press into a double click.
    QTest::mouseDClick(window, Qt::LeftButton, {}, inWindow);
    // The first press and release add the ray, and the second pair, which arrives as a double
    // click, adds none.
    QCOMPARE(session.rayCount(), 1);

    // Two clicks far enough apart in time are two rays.
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
    // One ray from the double click and two from the single clicks.
    QCOMPARE(session.rayCount(), 3);
}

void FormWiringTest::clicksBeforePaintShareOnePaint()
{
    Session session;
    QVERIFY(session.show());
    const int paints = session.paints;
    session.clickRow(100);
    session.clickRow(154);
    session.clickRow(300);
    QCOMPARE(session.rayCount(), 3);
    QTRY_COMPARE(session.paints, paints + 1);
    // The check before this passes as soon as the first paint is counted. The extra wait gives a
    // second, unwanted paint time to arrive before the count is compared again.
    QTest::qWait(50);
    QCOMPARE(session.paints, paints + 1);
    const QStringList lines = session.logLines();
    QCOMPARE(
        lines.filter(QStringLiteral("Ray at y=")),
        QStringList({"Ray at y=100 intersects parabola at (564,100)", "Ray at y=154 intersects parabola at (585,154)",
                     "Ray at y=300 intersects parabola at (568,300)"}));
}

void FormWiringTest::newParabola_data()
{
    QTest::addColumn<bool>("verbose");
    QTest::newRow("show calculations") << true;
    QTest::newRow("no calculations") << false;
}

void FormWiringTest::newParabola()
{
    QFETCH(bool, verbose);

    Session session;
    QVERIFY(session.show());
    const int start = session.paints;
    // Eleven clicks, one more than the first capacity of 10, so that the array has grown to 20
    // before the button is pressed.
    for (int i = 0; i < 11; ++i)
        session.clickRow(20 + i);
    if (!verbose)
        QTest::mouseClick(session.form.Verbose, Qt::LeftButton);
    // The paint for the clicks has to be over before the counter is read again below, or it could
    // be taken for the button's.
    QVERIFY(session.paintAfter(start));
    QCOMPARE(session.form.scene().rays().capacity(), std::size_t(20));

    session.setFocalLength(QStringLiteral("50"));
    const int paints = session.paints;
    QTest::mouseClick(session.form.CreateBtn, Qt::LeftButton);
    QCOMPARE(session.rayCount(), 0);
    // The button drops the rays but keeps the room made for them.
    QCOMPARE(session.form.scene().rays().capacity(), std::size_t(20));
    // The log is emptied at once.
    QVERIFY(session.form.Memo1->toPlainText().isEmpty());
    QTRY_COMPARE(session.paints, paints + 1);

    // The model takes the new focal length in the paint, so this is only true after the wait. The
    // last log line follows from it: 591 - 204^2 / 200 = 382.92.
    QCOMPARE(session.form.scene().model().focus, 50);
    if (verbose) {
        QCOMPARE(
            session.logLines(),
            QStringList({"Parabola opening left (with Y increasing downward)", "     Vertex at (h=591,k=204)",
                         "     Focal length = focus = 50", "     X = (-1/(4*focus)Y^2 + (k/(2*focus)Y+ (h-k*k/(4*f)",
                         "     X = (-1/200)Y^2 + (204/100)Y + 382.92"}));
    } else {
        // Without calculations the paint leaves the log empty, where otherwise it writes the new
        // mirror's lines.
        QVERIFY(session.form.Memo1->toPlainText().isEmpty());
    }
    // No ray is drawn: the row of the first click is white left of the mirror.
    QCOMPARE(session.pixel(100, 20), mirror::clWhite);

    // The next click is stored first again.
    session.clickRow(100);
    QCOMPARE(session.rayCount(), 1);
}

void FormWiringTest::optionControlsRedrawEveryRay()
{
    Session session;
    QVERIFY(session.show());
    const int start = session.paints;
    session.clickRow(100);
    session.clickRow(300);
    QVERIFY(session.paintAfter(start));
    // Counts the log lines containing the text. It reads the log afresh at each call, so the paint
    // for the last change must have come first.
    auto count = [&](const QString& text) { return int(session.logLines().filter(text).size()); };
    QCOMPARE(count("Tangent line at"), 2);
    QCOMPARE(count("Reflected ray"), 2);
    // The tangent at row 100 is blue next to the mirror point (564, 100).
    QCOMPARE(session.pixel(527, 29), mirror::clBlue);

    int paints = session.paints;
    QTest::mouseClick(session.form.TangentBox, Qt::LeftButton);
    QTRY_COMPARE(session.paints, paints + 1);
    QCOMPARE(count("Tangent line at"), 0);
    QCOMPARE(count("Reflected ray"), 2);
    // The tangent's slope at row 100 is 2 * (-1/400) * 100 + 204/200 = 0.52, so it reaches row 29
    // at 564 - 0.52 * 71 = 527.08. With the tangent off, that pixel is background.
    QCOMPARE(session.pixel(527, 29), mirror::clWhite);

    paints = session.paints;
    clickItem(session.form.ShowLinesGrp->button(0));
    QCOMPARE(session.form.ShowLinesGrp->ItemIndex(), 0);
    QTRY_COMPARE(session.paints, paints + 1);
    QCOMPARE(count("Reflected ray"), 0);
    // Item 0 removes the reflected part alone; both rays are still there.
    QCOMPARE(count("Ray at y="), 2);

    paints = session.paints;
    // The space bar is the keyboard's way to the same change, and must ask for a paint just as the
    // mouse does.
    QTest::keyClick(session.form.Verbose, Qt::Key_Space);
    QVERIFY(!session.form.Verbose->isChecked());
    QTRY_COMPARE(session.paints, paints + 1);
    QVERIFY(session.form.Memo1->toPlainText().isEmpty());

    // Ticking it again brings back the mirror's lines and every ray's.
    paints = session.paints;
    QTest::mouseClick(session.form.Verbose, Qt::LeftButton);
    QTRY_COMPARE(session.paints, paints + 1);
    // Only the intersection lines follow, because the tangent box and the radio group are still
    // off from the steps before.
    QCOMPARE(session.logLines(),
             mirrorLines
                 + QStringList({"", "Ray at y=100 intersects parabola at (564,100)", "",
                                "Ray at y=300 intersects parabola at (568,300)"}));
    QCOMPARE(session.rayCount(), 2);
}

void FormWiringTest::selectedRadioItemRequestsNoPaint()
{
    Session session;
    QVERIFY(session.show());
    session.form.activateWindow();
    // The window is made active before the counter is read, so that a repaint caused by the
    // activation is not blamed on the radio item.
    QVERIFY(QTest::qWaitForWindowActive(&session.form));
    const int paints = session.paints;
    QRadioButton* selected = session.form.ShowLinesGrp->button(1);
    clickItem(selected);
    QTest::keyClick(selected, Qt::Key_Space);
    // That nothing happens cannot be waited for, so the event loop simply runs long enough for a
    // wrongly requested paint to show.
    QTest::qWait(100);
    QCOMPARE(session.paints, paints);
    QCOMPARE(session.form.ShowLinesGrp->ItemIndex(), 1);

    // The arrow keys move the selection, which redraws.
    selected->setFocus();
    QTest::keyClick(selected, Qt::Key_Up);
    QCOMPARE(session.form.ShowLinesGrp->ItemIndex(), 0);
    QTRY_COMPARE(session.paints, paints + 1);
}

void FormWiringTest::focalLengthTakesEffectAtNextPaint()
{
    Session session;
    QVERIFY(session.show());
    const int paints = session.paints;
    session.form.SpinEdit1->setFocus();
    // Selects the old number so that the typing replaces it instead of adding to it.
    session.form.SpinEdit1->selectAll();
    QTest::keyClicks(session.form.SpinEdit1, QStringLiteral("50"));
    QCOMPARE(session.form.SpinEdit1->Value(), 50);
    // One step up and one down end at 50 again, which covers the arrow keys without changing the
    // value the next paint reads.
    QTest::keyClick(session.form.SpinEdit1, Qt::Key_Up);
    QTest::keyClick(session.form.SpinEdit1, Qt::Key_Down);
    QTest::qWait(100);
    QCOMPARE(session.paints, paints);
    QCOMPARE(session.form.scene().model().focus, 100);

    // The click still uses the mirror on the screen, for 100: (564, 100);
    // for 50 the column would be 591 - 104^2 / 200 = 536.92.
    session.clickRow(100);
    QCOMPARE(session.form.scene().rays()[0], (mirror::Point{564, 100}));
    QTRY_COMPARE(session.paints, paints + 1);
    QCOMPARE(session.form.scene().model().focus, 50);
    // A stored ray is not recomputed for the new mirror: it keeps the column it was given at the
    // click.
    QCOMPARE(session.form.scene().rays()[0], (mirror::Point{564, 100}));
    QVERIFY(session.logLines().contains(QStringLiteral("     Focal length = focus = 50")));
    // The mirror for 50 passes row 100 at 537, the incoming ray stops at 564.
    QCOMPARE(session.pixel(537, 100), mirror::clRed);
    // Together with the check before it: the ray is drawn over the black curve at 537 and runs on
    // to its stored column 564.
    QCOMPARE(session.pixel(563, 100), mirror::clRed);
}

void FormWiringTest::scriptedSessionLog()
{
    Session session;
    QVERIFY(session.show());
    int paints = session.paints;
    session.clickRow(154);
    QVERIFY(session.paintAfter(paints));
    // The paint writes the whole log, so the expected text is the mirror's lines followed by the
    // ray's, here with both options on.
    QCOMPARE(session.logLines(), mirrorLines + rayLines154(true, true));

    paints = session.paints;
    clickItem(session.form.ShowLinesGrp->button(0));
    QVERIFY(session.paintAfter(paints));
    QCOMPARE(session.logLines(), mirrorLines + rayLines154(true, false));

    paints = session.paints;
    clickItem(session.form.ShowLinesGrp->button(1));
    QTest::mouseClick(session.form.TangentBox, Qt::LeftButton);
    QVERIFY(session.paintAfter(paints));
    // Two controls were changed before the event loop ran. The wait lets a further paint finish,
    // should they not have shared one, so the log shows both changes.
    QTest::qWait(20);
    QCOMPARE(session.logLines(), mirrorLines + rayLines154(false, true));

    // The drawing of the last pass: the incoming ray, and the reflected ray
    // X = -1.875 Y + 873.75 on its way to the focus, where row 179 has 538.
    QCOMPARE(session.pixel(200, 154), mirror::clRed);
    QCOMPARE(session.pixel(538, 179), mirror::clRed);
    QCOMPARE(session.pixel(490, 205), mirror::clRed);
    QVERIFY(session.reports.isEmpty());
}

void FormWiringTest::linksOpenTheirPages()
{
    Session session;
    QVERIFY(session.show());
    UrlCatcher catcher;
    // The macro is a string literal supplied by the build and is joined to the file name at
    // compile time.
    const QUrl home = QUrl::fromLocalFile(QStringLiteral(TOVANEL_TEST_PAGES_DIR "/home.html"));
    const QUrl description = QUrl::fromLocalFile(QStringLiteral(TOVANEL_TEST_PAGES_DIR "/description.html"));
    // The build tree's own pages, handed to the desktop as files.
    QVERIFY(QFileInfo::exists(home.toLocalFile()) && QFileInfo::exists(description.toLocalFile()));
    // The handler is registered for the whole process, so it must be in place before the first
    // click and removed after the last. No check stands in between, because a failing one returns
    // from the test at once and would skip the removal.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");

    QTest::mouseClick(session.form.StaticText1, Qt::LeftButton);
    QTest::mouseClick(session.form.StaticText2, Qt::LeftButton, {}, QPoint(5, 5));
    // A press whose release is outside, and the right button, open nothing.
    QTest::mousePress(session.form.StaticText2, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(session.form.StaticText2, Qt::LeftButton, {}, QPoint(5, 40));
    QTest::mouseClick(session.form.StaticText1, Qt::RightButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    // Comparing the whole list checks the order too, and that the released-outside press and the
    // right click added nothing.
    QCOMPARE(catcher.urls, QList<QUrl>({home, description}));
    const int paints = session.paints;
    QTest::qWait(50);
    // Following a link leaves the drawing alone, so no paint may have been asked for.
    QCOMPARE(session.paints, paints);
    QVERIFY(session.reports.isEmpty());
}

void FormWiringTest::decimalSeparatorFromLocale()
{
    const QString separator = QString::fromUtf8(qgetenv("TOVANEL_TEST_DECIMAL_SEPARATOR"));
    // An unset variable also reads as empty, so the test is skipped unless the run names a
    // separator.
    if (separator.isEmpty())
        QSKIP("TOVANEL_TEST_DECIMAL_SEPARATOR names the separator of the locale the test runs in");

    Session session;
    QVERIFY(session.show());
    // value(4) gives an empty string if the log has fewer than five lines, so a short log fails
    // the comparison instead of reading past the end. The constant is 591 - 204^2 / 400 = 486.96.
    QCOMPARE(session.logLines().value(4), "     X = (-1/400)Y^2 + (204/200)Y + 486" + separator + "96");

    // The separator is the one character besides digits and signs that may be typed.
    session.form.SpinEdit1->setText(QString());
    QTest::keyClicks(session.form.SpinEdit1, QStringLiteral("1.5,5"));
    // The character that is not the separator is dropped and the rest is kept: with a comma
    // "1.5,5" loses the point, with a point it loses the comma.
    QCOMPARE(session.form.SpinEdit1->text(), separator == u"," ? QStringLiteral("15,5") : QStringLiteral("1.55"));
}

// Supplies main() with the application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FormWiringTest)
#include "FormWiringTest.moc"
