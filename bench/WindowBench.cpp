// The window's whole path on the offscreen platform: a click with N rays
// already stored, until the drawing is painted and the log widget shows the
// new end; and the log widget alone: a click's lines appended to a log of N
// rays, a rebuilt log, and the rebuild in the QPlainTextEdit it replaced.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "LogView.h"
#include "MirrorScene.h"
#include "PaintBox.h"
#include "RasterCanvas.h"
#include "TForm1.h"
#include "TextLog.h"

namespace {

// Rows spread over the drawing, the axis row left out.
std::int32_t rowOf(std::int64_t i)
{
    const auto y = static_cast<std::int32_t>((i * 37) % 409);
    return y == 204 ? 205 : y;
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void clickRow(TForm1& form, std::int32_t row)
{
    QCursor::setPos(form.PaintBox1->mapToGlobal(QPoint(300, row)));
    form.PaintBox1Click(form.PaintBox1);
}

// Delivers the pending repaint of the drawing, as the event loop does when
// it is idle, and paints the log widget now.
void paintAll(TForm1& form)
{
    settle();
    form.Memo1->viewport()->repaint();
}

void BM_WindowClick(benchmark::State& state)
{
    TForm1 form;
    form.setErrorReporter([](const QString&, const QString&) {});
    form.show();
    paintAll(form);
    const std::int64_t stored = state.range(0);
    std::int64_t paints = 0;
    QObject::connect(form.PaintBox1, &PaintBox::paint, [&paints] { ++paints; });
    std::int64_t timedPaints = 0;

    for (auto _ : state) {
        // Back to exactly `stored` rays, shown, outside the timing.
        state.PauseTiming();
        form.CreateBtnClick(form.CreateBtn);
        for (std::int64_t i = 0; i < stored; ++i)
            clickRow(form, rowOf(i));
        paintAll(form);
        state.ResumeTiming();

        // The click only asks for a repaint; the event loop paints the box,
        // which rebuilds the log, and the log widget shows its new end.
        const std::int64_t before = paints;
        clickRow(form, rowOf(stored));
        paintAll(form);
        benchmark::DoNotOptimize(form.Memo1->verticalScrollBar()->value());
        timedPaints += paints - before;
    }
    state.counters["lines"] = static_cast<double>(form.Memo1->lineCount());
    // One paint per click, as in the program.
    state.counters["paints"] = benchmark::Counter(static_cast<double>(timedPaints), benchmark::Counter::kAvgIterations);
}

// The log of n rays with every option on, as the paint pass writes it.
std::string logOf(std::int64_t rays)
{
    mirror::RasterCanvas canvas(601, 409);
    mirror::TextLog log;
    mirror::MirrorScene scene(canvas, log);
    scene.resetRays();
    scene.DrawParabola(100, true);
    for (std::int64_t i = 0; i < rays; ++i)
        scene.addRay(rowOf(i));
    scene.paint(100, mirror::DrawOptions{});
    return std::string(log.text());
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The log widget as the window has it, over a log of n rays.
struct ShownLog {
    explicit ShownLog(std::int64_t rays) : text(logOf(rays)), view(log)
    {
        refill();
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(13);
        view.setFont(font);
        view.resize(337, 257);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.show();
        view.showLog(true);
        view.viewport()->repaint();
    }

    // The log of the n rays again, as a paint pass writes it, and shown.
    void refill()
    {
        writeLog();
        view.showLog(true);
    }

    // The text is kept in one piece: millions of small strings would slow
    // the allocator down for the view too.
    void writeLog()
    {
        log.clear();
        const std::string_view all(text);
        std::size_t start = 0;
        for (std::size_t end; (end = all.find('\n', start)) != std::string_view::npos; start = end + 1)
            log.append(all.substr(start, end - start));
        log.append(all.substr(start));
    }

    std::string text;
    mirror::TextLog log;
    LogView view;
};

// The usual click: one ray's 19 lines extend a log of n rays; the view
// shows the new end. The log grows outside the timing, and goes back to n
// rays (outside it too) once it has grown by a tenth, at least 10 rays.
void BM_LogWidget_Append(benchmark::State& state)
{
    ShownLog shown(state.range(0));
    const std::vector<std::string> ray = linesOf(logOf(1));
    const std::int64_t regrowth = std::max<std::int64_t>(state.range(0) / 10, 10);
    std::int64_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (added == regrowth) {
            shown.refill();
            added = 0;
        }
        for (std::size_t i = 5; i < ray.size(); ++i)
            shown.log.append(ray[i]);
        ++added;
        state.ResumeTiming();
        shown.view.showLog(false);
        shown.view.viewport()->repaint();
    }
    state.counters["lines"] = static_cast<double>(shown.view.lineCount());
}

// A paint pass that rebuilds the log of n rays (re-ticking "Show
// calculations"): the view indexes the text again and lays out the screen.
// The pass's own writing of the log is left out of the timing.
void BM_LogWidget_Rebuild(benchmark::State& state)
{
    ShownLog shown(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        shown.writeLog();
        state.ResumeTiming();
        shown.view.showLog(true);
        shown.view.viewport()->repaint();
    }
    state.counters["lines"] = static_cast<double>(shown.view.lineCount());
}

// The first key typed into a log of n rays, until the view shows it: the
// caret in the middle of the log, the log as a paint left it. A paint
// outside the timing takes the typed key out again.
void BM_LogWidget_FirstKey(benchmark::State& state)
{
    ShownLog shown(state.range(0));
    shown.view.setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    for (auto _ : state) {
        state.PauseTiming();
        shown.view.showLog(true);
        const qsizetype middle = shown.view.characterCount() / 2;
        shown.view.select(middle, middle);
        shown.view.viewport()->repaint();
        state.ResumeTiming();
        QApplication::sendEvent(&shown.view, &press);
        shown.view.viewport()->repaint();
    }
    if (!shown.view.edited())
        state.SkipWithError("the key did not reach the log");
    state.counters["lines"] = static_cast<double>(shown.view.lineCount());
}

// The same rebuild in the QPlainTextEdit the log had before: one
// setPlainText, for comparison.
void BM_LogWidget_MemoRebuild(benchmark::State& state)
{
    const QString text = QString::fromStdString(logOf(state.range(0)));
    QPlainTextEdit memo;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    memo.setFont(font);
    memo.resize(337, 257);
    memo.show();
    for (auto _ : state) {
        memo.setPlainText(text);
        memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum());
        memo.viewport()->repaint();
    }
    state.counters["lines"] = static_cast<double>(memo.document()->blockCount());
}

}  // namespace

BENCHMARK(BM_WindowClick)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowClick)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowClick)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogWidget_Append)->Arg(10)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogWidget_Rebuild)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogWidget_Rebuild)->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogWidget_FirstKey)->Arg(3000)->Arg(100000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogWidget_MemoRebuild)->Arg(3000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
