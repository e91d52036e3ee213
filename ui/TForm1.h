#pragma once

#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DrawOptions.h"
#include "Failure.h"
#include "MirrorSession.h"
#include "SessionRecorder.h"
#include "TextLog.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class LogView;
class PaintBox;
class RadioGroup;
class SpinEdit;
class StaticText;

// The program's one window: the drawing, the focal length, the option
// controls, the calculation log and the two links.
//
// The window is a shell over a MirrorSession, which holds the event rules:
// each handler forwards its event, the session changes its state and asks for
// a repaint, and the paint event runs the session's paint pass:
//   click on PaintBox1 -> PaintBox1Click -> session click: the ray is stored,
//   PaintBox1->update() -> paint event -> PaintBox1Paint -> session paint: the
//   scene draws into PaintBox1's canvas and writes the log -> Memo1 shows the
//   log, the box shows the canvas.
//
// A failure that the session returns is reported once the handler has
// returned. No exception leaves a handler: what one throws is reported by
// the core's rule (mirror::Failure), once until the user acts.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Shows the report of an error that ended a handler.
    using ErrorReporter = std::function<void(const QString& caption, const QString& text)>;

    explicit TForm1(QWidget* parent = nullptr);

    QPushButton* CreateBtn = nullptr;
    SpinEdit* SpinEdit1 = nullptr;
    PaintBox* PaintBox1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    RadioGroup* ShowLinesGrp = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* TangentBox = nullptr;
    StaticText* StaticText1 = nullptr;
    StaticText* StaticText2 = nullptr;
    QCheckBox* Verbose = nullptr;
    LogView* Memo1 = nullptr;

    // The event handlers. Each takes the object that raised the event and
    // does not use it.
    void FormActivate(QObject* sender);
    void CreateBtnClick(QObject* sender);
    void PaintBox1Click(QObject* sender);
    void PaintBox1Paint(QObject* sender);
    void Redraw(QObject* sender);
    void StaticText1Click(QObject* sender);
    void StaticText2Click(QObject* sender);

    const mirror::MirrorSession& session() const { return *mirrorSession; }
    const mirror::MirrorScene& scene() const { return mirrorSession->scene(); }
    // The scroll area that gives the window its scroll bars.
    QScrollArea* clientScroller() const { return scroller; }

    void setErrorReporter(ErrorReporter reporter);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Handler = void (TForm1::*)(QObject*);

    void createControls(QWidget* clientArea);
    void updateDrawingName();
    void connectEvents();
    void run(Handler handler, QObject* sender);
    void runPaint();
    template <typename Work> void guard(Work work);
    void report(const std::optional<mirror::Failure>& failure);
    void showReports();
    void showReport(const mirror::Failure& failure);
    void updateLog(bool rebuilt);
    void showLog(bool rebuilt);
    void readDecimalSeparator();
    mirror::DrawOptions drawOptions() const;

    QScrollArea* scroller = nullptr;
    SessionRecorder recorder;
    mirror::TextLog log;
    std::unique_ptr<mirror::MirrorSession> mirrorSession;
    ErrorReporter errorReporter;
    // Made before they are needed, so that reporting a shortage of memory
    // takes none for them.
    QString reportCaption;
    QString outOfMemoryText;
    // A report of a shortage of memory waits or is open.
    bool outOfMemoryReported = false;
    // The reports that wait for the box that is open, shown one after the
    // other; while any waits or is shown, the window takes no input.
    std::deque<mirror::Failure> waitingReports;
    bool reportsScheduled = false;
    // The size of the log that updateLog() last had shown, and the rays of
    // the last paint.
    std::size_t shownLogSize = 0;
    std::int32_t paintedRays = 0;
    // What showing a byte more of log costs: Memo1 reads the log where it
    // lies and indexes every 32nd line, and the text itself may double its
    // storage as it grows.
    static constexpr std::size_t memoBytesPerLogByte = 2;
};
