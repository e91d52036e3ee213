/*
 * Tests what a screen reader gets from the main form, through Qt's accessibility interfaces:
 * names, roles, relations, actions and child indexes. The tests build a form of their own, most of
 * them in a Session that shows it, and look at it either through the interface of one widget or by
 * walking the whole tree from the window. Tests of the drawing's name also depend on paint order,
 * so they note the paint count, act, wait for a later paint and only then read the name.
 */
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "PaintBox.h"
#include "RadioGroup.h"
#include "ShownForm.h"
#include "SpinEdit.h"
#include "StaticText.h"
#include "TForm1.h"
#include "UrlCatcher.h"

namespace {

// A shown window with its paints counted.
class Session : public ShownForm {
public:
    // Hides the base method and fixes the horizontal position at 300, so that tests vary only the
    // row.
    void clickRow(int row) { ShownForm::clickRow(row, QPoint(300, row)); }

    // Asks the interface anew at each call, so the result is the name at that moment.
    QString drawingName() const
    {
        return QAccessible::queryAccessibleInterface(form.PaintBox1)->text(QAccessible::Name);
    }
};

// The control a row of the table names: an object name, or "ShowLinesGrp/i"
// for the group's item i.
QWidget* control(TForm1& form, const QString& name)
{
    // "ShowLinesGrp/1" is cut at the slash and gives button(1).
    if (name.startsWith(QLatin1String("ShowLinesGrp/")))
        return form.ShowLinesGrp->button(name.section(u'/', 1).toInt());
    // findChild() searches only below the form, so the form's own name is handled first. A name
    // that matches nothing gives null, which the caller has to check.
    if (name == form.objectName())
        return &form;
    return form.findChild<QWidget*>(name);
}

// Every interface of the tree below root, root included, in depth-first order.
QList<QAccessibleInterface*> tree(QAccessibleInterface* root)
{
    // A parent comes before its children, and a null child is skipped together with whatever would
    // lie below it.
    QList<QAccessibleInterface*> nodes = {root};
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* child = root->child(i))
            nodes += tree(child);
    return nodes;
}

}  // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, whose rows it runs one by one. A renamed test therefore needs its _data slot renamed too.
class AccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void controlNamesAndRoles_data();
    void controlNamesAndRoles();
    void everyControlInTheTreeIsNamed();
    void focalLengthIsLabelled();
    void drawingNameCountsRays_data();
    void drawingNameCountsRays();
    void drawingNameChangesAtPaint();
    void linkPressActionOpensPage_data();
    void linkPressActionOpensPage();
    void scrollAreaAnswersAStaleChildIndex();
};

void AccessibilityTest::controlNamesAndRoles_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    // Names are compared character by character, so the two spaces inside this title and the one
    // at its end count.
    QTest::newRow("window") << "Form1" << QAccessible::Window << "Tovanel  Version 3.1 ";
    // This row also fixes the starting state: focal length 100 and no rays before any click.
    QTest::newRow("PaintBox1") << "PaintBox1" << QAccessible::Graphic << "Mirror drawing, focal length 100, no rays";
    QTest::newRow("Label1") << "Label1" << QAccessible::StaticText << "Click to display a ray at that vertical offset";
    QTest::newRow("Label2") << "Label2" << QAccessible::StaticText << "Focal length";
    QTest::newRow("Memo2") << "Memo2" << QAccessible::EditableText << "Description";
    QTest::newRow("CreateBtn") << "CreateBtn" << QAccessible::Button << "New Parabola";
    QTest::newRow("SpinEdit1") << "SpinEdit1" << QAccessible::SpinBox << "Focal length";
    QTest::newRow("ShowLinesGrp") << "ShowLinesGrp" << QAccessible::Grouping << "Lines to draw when image is clicked";
    // The group's items are reached by index, so these two rows depend on the order of the buttons
    // as well as on their text.
    QTest::newRow("Incoming Ray") << "ShowLinesGrp/0" << QAccessible::RadioButton << "Incoming Ray";
    QTest::newRow("Ray + Reflected") << "ShowLinesGrp/1" << QAccessible::RadioButton << "Ray + Reflected";
    QTest::newRow("TangentBox") << "TangentBox" << QAccessible::CheckBox << "Show tangent and normal lines";
    QTest::newRow("StaticText1") << "StaticText1" << QAccessible::Link
                                 << "Tovanel by the Tovanel developers - visit the home page";
    QTest::newRow("StaticText2") << "StaticText2" << QAccessible::Link << "this Kestrova web page";
    QTest::newRow("Verbose") << "Verbose" << QAccessible::CheckBox << "Show calculations";
    QTest::newRow("Memo1") << "Memo1" << QAccessible::EditableText << "Calculation log";
}

// Each control is reached from the window's interface through the tree, as a
// screen reader walks it, and has its role and name there.
void AccessibilityTest::controlNamesAndRoles()
{
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);

    Session session;
    // control() compares the table's name with the form's object name, so the "window" row finds
    // the form only with this name set.
    session.form.setObjectName(QStringLiteral("Form1"));
    QVERIFY(session.show());
    // The leading :: is needed because QFETCH has just declared a local variable called control,
    // which hides the function.
    QWidget* widget = ::control(session.form, control);
    QVERIFY(widget);

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&session.form);
    QVERIFY(window);
    const QList<QAccessibleInterface*> nodes = tree(window);
    // Searching the walked nodes, rather than asking for the widget's interface directly, proves
    // that the control can be reached from the window.
    const auto found = std::find_if(nodes.begin(), nodes.end(),
                                    [widget](QAccessibleInterface* node) { return node->object() == widget; });
    QVERIFY2(found != nodes.end(), "not in the window's accessible tree");
    QAccessibleInterface* node = *found;
    // The walk and a direct query must give the very same interface object, not two that merely
    // describe the same widget.
    QCOMPARE(node, QAccessible::queryAccessibleInterface(widget));
    QCOMPARE(node->role(), role);
    QCOMPARE(node->text(QAccessible::Name), name);
    QVERIFY(!node->state().invisible);
}

// Whatever takes the focus, and every control placed on the client area, has
// a name: a control added without one fails here.
void AccessibilityTest::everyControlInTheTreeIsNamed()
{
    Session session;
    QVERIFY(session.show());
    // The client area is taken to be whatever widget holds PaintBox1.
    QWidget* clientArea = session.form.PaintBox1->parentWidget();
    QList<QObject*> named;
    for (QAccessibleInterface* node : tree(QAccessible::queryAccessibleInterface(&session.form))) {
        QObject* object = node->object();
        // An interface may have no QObject behind it, so object is tested before use here and in
        // the message below.
        const bool placed = object && object->parent() == clientArea;
        if (!placed && !node->state().focusable)
            continue;
        // A name made only of blanks counts as missing.
        QVERIFY2(!node->text(QAccessible::Name).trimmed().isEmpty(),
                 qPrintable(QStringLiteral("%1 %2 has no name")
                                .arg(QLatin1String(object ? object->metaObject()->className() : "?"),
                                     object ? object->objectName() : QString())));
        // Collected so that the checks after the loop can tell which controls the walk met. A
        // control missing from the tree would otherwise pass unnoticed, as the loop never sees it.
        named.append(object);
    }
    // All twelve controls and the two items of the group.
    for (QObject* child : clientArea->children())
        if (child->isWidgetType())
            QVERIFY2(named.contains(child), qPrintable(child->objectName()));
    // The loop above covers only direct children of the client area, so the group's items are
    // asked for one by one.
    QVERIFY(named.contains(session.form.ShowLinesGrp->button(0)));
    QVERIFY(named.contains(session.form.ShowLinesGrp->button(1)));
}

void AccessibilityTest::focalLengthIsLabelled()
{
    TForm1 form;
    QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(form.SpinEdit1);
    // Each relation is a pair of the related interface and the kind of relation, hence the
    // .first.first below. Exactly one label is expected.
    const auto labels = spin->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), form.Label2);
    QVERIFY(!spin->text(QAccessible::Description).isEmpty());
}

void AccessibilityTest::drawingNameCountsRays_data()
{
    QTest::addColumn<QString>("focalLength");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("name");

    QTest::newRow("no rays") << "100" << 0 << "Mirror drawing, focal length 100, no rays";
    QTest::newRow("one ray") << "100" << 1 << "Mirror drawing, focal length 100, 1 ray";
    // The count has three forms of wording: "no rays" for 0, "1 ray" for 1 and "3 rays" for more.
    QTest::newRow("three rays") << "100" << 3 << "Mirror drawing, focal length 100, 3 rays";
    QTest::newRow("eleven rays, other focus") << "-60" << 11 << "Mirror drawing, focal length -60, 11 rays";
}

void AccessibilityTest::drawingNameCountsRays()
{
    QFETCH(QString, focalLength);
    QFETCH(int, clicks);
    QFETCH(QString, name);

    Session session;
    // Set before the form is shown, so that the row without clicks needs no further paint to have
    // its focal length in the name.
    session.form.SpinEdit1->setText(focalLength);
    QVERIFY(session.show());
    // Read before the clicks, so that a paint which comes while they are being made still counts
    // as a later one.
    const int paints = session.paints;
    // Each click gets a row of its own, 50, 70, 90 and so on; eleven clicks end at row 250.
    for (int i = 0; i < clicks; ++i)
        session.clickRow(50 + 20 * i);
    // Without a click there is no new paint to expect, and waiting for one could fail the row.
    if (clicks > 0)
        QVERIFY(session.paintAfter(paints));
    QCOMPARE(session.drawingName(), name);
}

// The name says what the last paint drew: a new focal length shows only when
// the drawing is painted with it, and "New Parabola" takes the rays away.
void AccessibilityTest::drawingNameChangesAtPaint()
{
    Session session;
    QVERIFY(session.show());
    int paints = session.paints;
    session.clickRow(100);
    session.clickRow(150);
    QVERIFY(session.paintAfter(paints));
    QCOMPARE(session.drawingName(), QStringLiteral("Mirror drawing, focal length 100, 2 rays"));

    session.form.SpinEdit1->setText(QStringLiteral("80"));
    // Lets the event loop run for 50 ms, so that a paint or name change set off by the new text
    // would show up before the name is compared.
    QTest::qWait(50);
    QCOMPARE(session.drawingName(), QStringLiteral("Mirror drawing, focal length 100, 2 rays"));

    // The count is read again before each action; with the old one, the paint after the clicks
    // would already satisfy the wait.
    paints = session.paints;
    QTest::mouseClick(session.form.TangentBox, Qt::LeftButton);
    QVERIFY(session.paintAfter(paints));
    // Ticking the box brings the paint that takes up the 80, and the two rays stay.
    QCOMPARE(session.drawingName(), QStringLiteral("Mirror drawing, focal length 80, 2 rays"));

    paints = session.paints;
    QTest::mouseClick(session.form.CreateBtn, Qt::LeftButton);
    QVERIFY(session.paintAfter(paints));
    // Only the rays go; the focal length stays at 80.
    QCOMPARE(session.drawingName(), QStringLiteral("Mirror drawing, focal length 80, no rays"));
}

void AccessibilityTest::linkPressActionOpensPage_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QUrl>("url");

    QTest::newRow("footer") << "StaticText1"
                            << QUrl::fromLocalFile(QStringLiteral(TOVANEL_TEST_PAGES_DIR "/home.html"));
    QTest::newRow("description") << "StaticText2"
                                 << QUrl::fromLocalFile(QStringLiteral(TOVANEL_TEST_PAGES_DIR "/description.html"));
}

// The links take no keyboard focus; a screen reader follows them with the
// press action.
void AccessibilityTest::linkPressActionOpensPage()
{
    QFETCH(QString, link);
    QFETCH(QUrl, url);

    Session session;
    QVERIFY(session.show());
    UrlCatcher catcher;
    // Takes over the scheme of the expected address, so the link's page goes to the catcher's open
    // slot and not to a browser.
    QDesktopServices::setUrlHandler(url.scheme(), &catcher, "open");
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control(session.form, link));
    QAccessibleActionInterface* actions = node->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Done before the comparison, because a failing QCOMPARE leaves the function at once and the
    // catcher is a local object.
    QDesktopServices::unsetUrlHandler(url.scheme());
    // Comparing the whole list also fails if the action opens the page twice.
    QCOMPARE(catcher.urls, QList<QUrl>({url}));
}

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"

// A screen reader counts the scroll area's children, the window grows and
// its scroll bars go, and the reader asks for a child it counted: there is
// none. (Qt's own interface of the scroll area read past its list there.)
void AccessibilityTest::scrollAreaAnswersAStaleChildIndex()
{
    Session session;
    QVERIFY(session.show());
    QScrollArea* scroller = session.form.clientScroller();
    const QSize design = session.form.size();
    // Half the design size in both directions leaves too little room for the contents, so both
    // scroll bars appear. That happens through events, hence the QTRY_VERIFY.
    session.form.resize(design / 2);
    QTRY_VERIFY(scroller->horizontalScrollBar()->isVisible() && scroller->verticalScrollBar()->isVisible());
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(scroller);
    QCOMPARE(area->role(), QAccessible::Client);
    const int counted = area->childCount();
    // The viewport and one child for each of the two scroll bars.
    QCOMPARE(counted, 3);
    for (int i = 0; i < counted; ++i) {
        QAccessibleInterface* child = area->child(i);
        QVERIFY(child);
        // child() and indexOfChild() must be each other's inverse while the bars are shown.
        QCOMPARE(area->indexOfChild(child), i);
    }
    QCOMPARE(area->child(0)->object(), scroller->viewport());

    session.form.resize(design);
    QTRY_VERIFY(!scroller->horizontalScrollBar()->isVisible() && !scroller->verticalScrollBar()->isVisible());
    QCOMPARE(area->childCount(), 1);
    // 1 and 2 were valid while the bars were visible, counted (3) is one past the old end, and -1
    // was never an index. Each must give null.
    for (int stale : {1, 2, counted, -1})
        QCOMPARE(area->child(stale), nullptr);
    // The viewport keeps index 0 through both changes of size.
    QCOMPARE(area->child(0)->object(), scroller->viewport());
}
