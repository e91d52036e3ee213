// Peak resident size of the window with N rays stored, every option on, the
// drawing painted and the full log shown. Each N runs in a process of its
// own (the peak never goes down), started by this program:
//   memory_probe            prints the table for 0, 300, 3,000, 10,000 and 100,000 rays
//   memory_probe N          prints the peak in kB after N rays
#include <QApplication>
#include <QCursor>
#include <QProcess>

#include <cstdio>
#include <fstream>
#include <string>

#include "LogView.h"
#include "PaintBox.h"
#include "TForm1.h"

namespace {

long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

int probe(int argc, char** argv, long rays)
{
    QApplication app(argc, argv);
    TForm1 form;
    form.setErrorReporter([](const QString&, const QString&) {});
    form.show();
    QCoreApplication::processEvents();
    for (long i = 0; i < rays; ++i) {
        const long y = (i * 37) % 409;
        QCursor::setPos(form.PaintBox1->mapToGlobal(QPoint(300, static_cast<int>(y == 204 ? 205 : y))));
        form.PaintBox1Click(form.PaintBox1);
    }
    QCoreApplication::processEvents();
    form.PaintBox1->repaint();
    form.Memo1->viewport()->repaint();
    std::printf("%ld\n", peakResidentKb());
    return 0;
}

long runChild(const char* self, long rays)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(self), {QString::number(rays)});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toLong();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1)
        return probe(argc, argv, std::stol(argv[1]));

    const long counts[] = {0, 300, 3000, 10000, 100000};
    constexpr int n = sizeof(counts) / sizeof(counts[0]);
    long peaks[n];
    std::printf("%10s %14s %16s\n", "rays", "peak RSS (MB)", "bytes per ray");
    for (int i = 0; i < n; ++i) {
        peaks[i] = runChild(argv[0], counts[i]);
        // Above the empty window.
        const double perRay =
            counts[i] > 0 ? static_cast<double>(peaks[i] - peaks[0]) * 1024.0 / static_cast<double>(counts[i]) : 0;
        std::printf("%10ld %14.1f %16.0f\n", counts[i], static_cast<double>(peaks[i]) / 1024.0, perRay);
    }
    std::printf("growth per ray, 3,000 -> 10,000 rays:    %.0f bytes\n",
                static_cast<double>(peaks[3] - peaks[2]) * 1024.0 / 7000.0);
    std::printf("growth per ray, 10,000 -> 100,000 rays:  %.0f bytes\n",
                static_cast<double>(peaks[4] - peaks[3]) * 1024.0 / 90000.0);
    return 0;
}
