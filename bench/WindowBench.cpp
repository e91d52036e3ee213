// The window's whole path on the offscreen platform: a click with N rays
// already stored, until the drawing is painted and the log widget shows the
// new end; and the log widget alone, one-step update against appending line
// by line.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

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
    return log.text();
}

void BM_LogWidget_OneStep(benchmark::State& state)
{
    const QString text = QString::fromStdString(logOf(state.range(0)));
    QPlainTextEdit memo;
    memo.resize(337, 257);
    memo.show();
    for (auto _ : state) {
        memo.setPlainText(text);
        memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum());
        memo.viewport()->repaint();
    }
    state.counters["lines"] = static_cast<double>(memo.document()->blockCount());
}

// The usual click: the log of n rays extends the widget's log of n - 1 rays,
// and only the new ray's lines are appended, as the window does.
void BM_LogWidget_ClickTail(benchmark::State& state)
{
    const std::string before = logOf(state.range(0) - 1);
    const std::string after = logOf(state.range(0));
    const QString start = QString::fromStdString(before);
    QPlainTextEdit memo;
    memo.resize(337, 257);
    memo.show();
    for (auto _ : state) {
        state.PauseTiming();
        memo.setPlainText(start);
        memo.viewport()->repaint();
        state.ResumeTiming();
        QTextCursor end(memo.document());
        end.movePosition(QTextCursor::End);
        end.insertText(QString::fromUtf8(after.data() + before.size(), qsizetype(after.size() - before.size())));
        memo.verticalScrollBar()->setValue(memo.verticalScrollBar()->maximum());
        memo.viewport()->repaint();
    }
    state.counters["lines"] = static_cast<double>(memo.document()->blockCount());
}

void BM_LogWidget_LineByLine(benchmark::State& state)
{
    const QStringList lines = QString::fromStdString(logOf(state.range(0))).split('\n');
    QPlainTextEdit memo;
    memo.resize(337, 257);
    memo.show();
    for (auto _ : state) {
        memo.clear();
        for (const QString& line : lines)
            memo.appendPlainText(line);
        memo.viewport()->repaint();
    }
    state.counters["lines"] = static_cast<double>(memo.document()->blockCount());
}

}  // namespace

BENCHMARK(BM_WindowClick)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowClick)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowClick)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogWidget_OneStep)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogWidget_ClickTail)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogWidget_LineByLine)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
