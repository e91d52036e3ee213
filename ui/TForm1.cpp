#include "TForm1.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "AccessibleControls.h"
#include "DrawingName.h"
#include "ErrorReport.h"
#include "FormBuilder.h"
#include "LogView.h"
#include "MemoryHeadroom.h"
#include "PageAddress.h"
#include "PaintBox.h"
#include "RadioGroup.h"
#include "SpinEdit.h"
#include "StaticText.h"
#include "WindowPlacement.h"

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(FormBuilder::text(form::window.caption));
    setFont(FormBuilder::windowFont());
    resize(form::window.width, form::window.height);
    // Opens at this size inside the screen, centred.
    new WindowPlacement(this);

    // The controls sit at fixed places on a client area that never gets
    // smaller than its contents: the right edge of Memo1 and the bottom of
    // the drawing plus the footer. Below that size the scroll bars appear.
    scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    auto* clientArea = new QWidget;
    clientArea->setMinimumSize(form::window.contentWidth, form::window.contentHeight);
    scroller->setWidget(clientArea);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroller);

    QAccessible::installFactory(accessibleControl);
    createControls(clientArea);
    // The log grows only while Qt keeps its headroom after it; otherwise the
    // click or the paint that needed the room fails for want of memory.
    log.setGrowthCheck([](std::size_t bytes) { MemoryHeadroom::require(bytes); });
    mirrorSession = std::make_unique<mirror::MirrorSession>(PaintBox1->canvas(), log, [this] { PaintBox1->update(); });
    readDecimalSeparator();
    errorReporter = [this](const QString& caption, const QString& text) { ErrorReport::show(this, caption, text); };
    reportCaption = ErrorReport::applicationTitle(QCoreApplication::applicationFilePath());
    const std::string_view outOfMemory = mirror::Failure::outOfMemoryText;
    outOfMemoryText = QString::fromUtf8(outOfMemory.data(), qsizetype(outOfMemory.size()));
    connectEvents();
    qApp->installEventFilter(this);
}

// The controls come from the form's table (FormBuilder).
void TForm1::createControls(QWidget* clientArea)
{
    const FormBuilder::Controls controls = FormBuilder::build(clientArea, log);
    CreateBtn = static_cast<QPushButton*>(controls[form::CreateBtn]);
    Label2 = static_cast<QLabel*>(controls[form::Label2]);
    SpinEdit1 = static_cast<SpinEdit*>(controls[form::SpinEdit1]);
    Memo2 = static_cast<QPlainTextEdit*>(controls[form::Memo2]);
    StaticText2 = static_cast<StaticText*>(controls[form::StaticText2]);
    ShowLinesGrp = static_cast<RadioGroup*>(controls[form::ShowLinesGrp]);
    TangentBox = static_cast<QCheckBox*>(controls[form::TangentBox]);
    Verbose = static_cast<QCheckBox*>(controls[form::Verbose]);
    Label1 = static_cast<QLabel*>(controls[form::Label1]);
    PaintBox1 = static_cast<PaintBox*>(controls[form::PaintBox1]);
    Memo1 = static_cast<LogView*>(controls[form::Memo1]);
    StaticText1 = static_cast<StaticText*>(controls[form::StaticText1]);
}

// The drawing's name says what the last paint drew. It changes only when the
// focal length or the number of rays does, so that a screen reader is told
// of a change only then.
void TForm1::updateDrawingName()
{
    const std::string text = mirror::drawingName(scene().model().focus, scene().rays().count());
    const QString name = QString::fromStdString(text);
    if (name != PaintBox1->accessibleName())
        PaintBox1->setAccessibleName(name);
}

// The whole event table: no other event of any control is handled. The
// focal length has no handler; a new value takes effect at the next paint.
void TForm1::connectEvents()
{
    connect(PaintBox1, &PaintBox::clicked, this, [this] { run(&TForm1::PaintBox1Click, PaintBox1); });
    connect(PaintBox1, &PaintBox::paint, this, &TForm1::runPaint);
    connect(PaintBox1, &PaintBox::paintFailed, this,
            [this](const mirror::Failure& failure) { report(mirrorSession->reportOnce(failure)); });
    connect(CreateBtn, &QPushButton::clicked, this, [this] { run(&TForm1::CreateBtnClick, CreateBtn); });
    connect(ShowLinesGrp, &RadioGroup::clicked, this, [this] { run(&TForm1::Redraw, ShowLinesGrp); });
    connect(TangentBox, &QCheckBox::toggled, this, [this] { run(&TForm1::Redraw, TangentBox); });
    connect(Verbose, &QCheckBox::toggled, this, [this] { run(&TForm1::Redraw, Verbose); });
    connect(StaticText1, &StaticText::clicked, this, [this] { run(&TForm1::StaticText1Click, StaticText1); });
    connect(StaticText2, &StaticText::clicked, this, [this] { run(&TForm1::StaticText2Click, StaticText2); });
}

// The value of SpinEdit1 goes to the session at each activation and paint,
// the only events that read it.
void TForm1::FormActivate(QObject*)
{
    mirrorSession->setFocalLength(SpinEdit1->Value());
    recorder.activate(mirrorSession->focalLength(), PaintBox1->canvas());
    report(mirrorSession->activate());
}

void TForm1::CreateBtnClick(QObject*)
{
    recorder.newParabola();
    report(mirrorSession->newParabola());
}

// The row is the cursor's when the click is handled, not the button event's.
// A ray is added only while Qt keeps its headroom once Memo1 shows it, with
// the log not shown yet and the rays clicked since the last paint.
void TForm1::PaintBox1Click(QObject*)
{
    const std::int32_t y = PaintBox1->cursorPixel().y();
    const std::size_t unshown = log.text().size() > shownLogSize ? log.text().size() - shownLogSize : 0;
    const auto unpainted = static_cast<std::size_t>(std::max(scene().rays().count() - paintedRays, 0));
    MemoryHeadroom::require(memoBytesPerLogByte * (unshown + (unpainted + 1) * mirror::MirrorSession::rayLogBytes));
    recorder.click(y);
    report(mirrorSession->click(y));
}

void TForm1::PaintBox1Paint(QObject*)
{
    mirrorSession->setFocalLength(SpinEdit1->Value());
    recorder.paint(mirrorSession->focalLength(), PaintBox1->canvas());
    report(mirrorSession->paint());
}

void TForm1::Redraw(QObject*)
{
    recorder.options(drawOptions());
    mirrorSession->setOptions(drawOptions());
}

void TForm1::StaticText1Click(QObject*) { QDesktopServices::openUrl(pageAddress(QStringLiteral("home.html"))); }

void TForm1::StaticText2Click(QObject*) { QDesktopServices::openUrl(pageAddress(QStringLiteral("description.html"))); }

void TForm1::setErrorReporter(ErrorReporter reporter) { errorReporter = std::move(reporter); }

// The first showing is the window's activation: exactly once per run and
// before the first paint, whether or not a window manager ever activates it.
void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (mirrorSession->activated())
        return;
    run(&TForm1::FormActivate, this);
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        guard([this] { readDecimalSeparator(); });
    QWidget::changeEvent(event);
}

// Watches the application's input for this window's presses, which the
// session counts as the user acting (MirrorSession::userInput); the report
// box is a window of its own. While a report waits or is shown the window
// takes no input, as under a modal box: a press that came with the one that
// failed (the second press of a double click) would otherwise run its
// handler and open a box of its own over the first.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return QWidget::eventFilter(watched, event);
    if (reportsScheduled) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken as a key, so that no shortcut runs in its place.
            event->accept();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::MouseButtonPress)
        mirrorSession->userInput(mirror::MirrorSession::Input::MousePress);
    else if (event->type() == QEvent::KeyPress)
        mirrorSession->userInput(static_cast<QKeyEvent*>(event)->isAutoRepeat()
                                     ? mirror::MirrorSession::Input::KeyRepeat
                                     : mirror::MirrorSession::Input::KeyPress);
    return QWidget::eventFilter(watched, event);
}

// An exception must not leave a handler: out of Qt's event loop it would end
// the program. One that a handler's own work throws, Qt's allocations
// included, ends the handler and is reported by Failure's rule, once until
// the user acts.
template <typename Work> void TForm1::guard(Work work)
{
    try {
        work();
    } catch (...) {
        report(mirrorSession->reportOnce(mirror::Failure::fromCurrentException()));
    }
}

// A log that cannot be shown leaves the drawing's name to follow the paint.
void TForm1::run(Handler handler, QObject* sender)
{
    guard([this, handler, sender] { (this->*handler)(sender); });
    guard([this] { updateLog(false); });
}

void TForm1::runPaint()
{
    guard([this] { PaintBox1Paint(PaintBox1); });
    paintedRays = scene().rays().count();
    guard([this] { updateLog(true); });
    guard([this] { updateDrawingName(); });
}

// The report waits for the event loop, so that no modal loop runs inside the
// handler, least of all inside a paint event. Reports show one at a time:
// one that comes while a box is open (a paint under it that fails) waits
// for that box to close. Without the memory to queue or show it, the report
// goes to standard error. While the report of a shortage of memory waits or
// is open, another one (from the clicks that came with the first) adds
// nothing.
void TForm1::report(const std::optional<mirror::Failure>& failure)
{
    if (!failure)
        return;
    const bool outOfMemory = failure->kind() == mirror::Failure::Kind::outOfMemory;
    if (outOfMemory && outOfMemoryReported)
        return;
    bool queued = false;
    try {
        waitingReports.push_back(*failure);
        queued = true;
        if (!reportsScheduled) {
            QMetaObject::invokeMethod(
                this, [this] { showReports(); }, Qt::QueuedConnection);
            reportsScheduled = true;
        }
        outOfMemoryReported = outOfMemoryReported || outOfMemory;
    } catch (...) {
        // A report that no call will show must not hold the window's input.
        if (queued)
            waitingReports.pop_back();
        ErrorReport::toStandardError(failure->text());
    }
}

void TForm1::showReports()
{
    while (!waitingReports.empty()) {
        const mirror::Failure failure = std::move(waitingReports.front());
        waitingReports.pop_front();
        showReport(failure);
    }
    reportsScheduled = false;
}

void TForm1::showReport(const mirror::Failure& failure)
{
    try {
        const std::string_view text = failure.text();
        const bool outOfMemory = failure.kind() == mirror::Failure::Kind::outOfMemory;
        const QString shown = outOfMemory ? outOfMemoryText : QString::fromUtf8(text.data(), qsizetype(text.size()));
        if (errorReporter)
            errorReporter(reportCaption, shown);
    } catch (...) {
        ErrorReport::toStandardError(failure.text());
    }
    if (failure.kind() == mirror::Failure::Kind::outOfMemory)
        outOfMemoryReported = false;
}

// Showing new log text costs memoBytesPerLogByte (2) bytes for each byte: a
// log that grew is shown only while Qt keeps its headroom after that.
// Otherwise Memo1 keeps what it shows until a later event finds the memory.
void TForm1::updateLog(bool rebuilt)
{
    const std::size_t size = log.text().size();
    if (size > shownLogSize)
        MemoryHeadroom::require(memoBytesPerLogByte * (size - shownLogSize));
    showLog(rebuilt);
    shownLogSize = size;
}

// Memo1 reads the log itself: a click's new lines cost only themselves, a
// rebuilt log the lines on the screen. Text typed into Memo1 stays until the
// log changes or is rebuilt; after a paint pass the end is shown even when
// the text came out the same.
void TForm1::showLog(bool rebuilt) { Memo1->showLog(rebuilt); }

void TForm1::readDecimalSeparator()
{
    mirrorSession->setDecimalSymbol(QLocale::system().decimalPoint().toStdString());
    recorder.separator(mirrorSession->decimalSeparator());
    SpinEdit1->setDecimalSeparator(QString::fromStdString(mirrorSession->decimalSeparator()));
}

mirror::DrawOptions TForm1::drawOptions() const
{
    return {ShowLinesGrp->ItemIndex(), TangentBox->isChecked(), Verbose->isChecked()};
}
