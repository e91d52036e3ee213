// Draws a script of GDI calls into 32-bit DIB sections and writes their
// pixels: the independent reference for RasterCanvas, run under Wine.
//
// Usage: gdi_draw SCRIPT OUTPUT
//
// The script has one call a line (gdi_script writes it; "#" starts a comment):
//   surface W H        a new white W x H surface; black pen, white brush,
//                      current position (0, 0)
//   pen RRGGBB         a new solid 1-pixel pen
//   brush RRGGBB       a new solid brush
//   rect L T R B       Rectangle
//   ellipse L T R B    Ellipse
//   move X Y           MoveToEx
//   line X Y           LineTo
//   dump               writes the surface: "W H" on a line, then one line a
//                      row, one character a pixel ('.' white, 'K' black,
//                      'R' red, 'B' blue, '?' any other colour)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HGDIOBJ oldPen = nullptr;
    HGDIOBJ oldBrush = nullptr;
    unsigned* bits = nullptr;
    int width = 0;
    int height = 0;
};

COLORREF toColorRef(unsigned long rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

void release(Surface& s)
{
    if (s.dc == nullptr) {
        return;
    }
    SelectObject(s.dc, s.oldPen);
    SelectObject(s.dc, s.oldBrush);
    SelectObject(s.dc, s.oldBitmap);
    DeleteObject(s.pen);
    DeleteObject(s.brush);
    DeleteObject(s.bitmap);
    DeleteDC(s.dc);
    s = Surface{};
}

bool create(Surface& s, int width, int height)
{
    release(s);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    s.dc = CreateCompatibleDC(nullptr);
    s.bitmap = CreateDIBSection(s.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (s.dc == nullptr || s.bitmap == nullptr) {
        return false;
    }
    s.bits = static_cast<unsigned*>(bits);
    s.width = width;
    s.height = height;
    std::memset(s.bits, 0xFF, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    s.oldBitmap = SelectObject(s.dc, s.bitmap);
    s.pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    s.brush = CreateSolidBrush(RGB(255, 255, 255));
    s.oldPen = SelectObject(s.dc, s.pen);
    s.oldBrush = SelectObject(s.dc, s.brush);
    MoveToEx(s.dc, 0, 0, nullptr);
    return true;
}

void setPen(Surface& s, unsigned long rgb)
{
    HPEN pen = CreatePen(PS_SOLID, 1, toColorRef(rgb));
    SelectObject(s.dc, pen);
    DeleteObject(s.pen);
    s.pen = pen;
}

void setBrush(Surface& s, unsigned long rgb)
{
    HBRUSH brush = CreateSolidBrush(toColorRef(rgb));
    SelectObject(s.dc, brush);
    DeleteObject(s.brush);
    s.brush = brush;
}

char symbol(unsigned pixel)
{
    switch (pixel & 0xFFFFFFu) {
    case 0xFFFFFFu:
        return '.';
    case 0x000000u:
        return 'K';
    case 0xFF0000u:
        return 'R';
    case 0x0000FFu:
        return 'B';
    default:
        return '?';
    }
}

void dump(const Surface& s, std::FILE* out)
{
    GdiFlush();
    std::fprintf(out, "%d %d\n", s.width, s.height);
    char* row = static_cast<char*>(std::malloc(static_cast<size_t>(s.width) + 2));
    for (int y = 0; y < s.height; ++y) {
        const unsigned* p = s.bits + static_cast<size_t>(y) * static_cast<size_t>(s.width);
        for (int x = 0; x < s.width; ++x) {
            row[x] = symbol(p[x]);
        }
        row[s.width] = '\n';
        std::fwrite(row, 1, static_cast<size_t>(s.width) + 1, out);
    }
    std::free(row);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gdi_draw SCRIPT OUTPUT\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "r");
    std::FILE* out = std::fopen(argv[2], "wb");
    if (in == nullptr || out == nullptr) {
        std::fprintf(stderr, "gdi_draw: cannot open %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    Surface surface;
    char line[256];
    long lineNumber = 0;
    while (std::fgets(line, sizeof line, in) != nullptr) {
        ++lineNumber;
        char op[16] = {};
        long a = 0, b = 0, c = 0, d = 0;
        unsigned long rgb = 0;
        bool ok = true;
        if (std::sscanf(line, "%15s", op) != 1 || op[0] == '#') {
            continue;
        }
        if (std::strcmp(op, "surface") == 0) {
            ok = std::sscanf(line, "%*s %ld %ld", &a, &b) == 2
                && create(surface, static_cast<int>(a), static_cast<int>(b));
        } else if (surface.dc == nullptr) {
            ok = false;
        } else if (std::strcmp(op, "pen") == 0) {
            ok = std::sscanf(line, "%*s %lx", &rgb) == 1;
            setPen(surface, rgb);
        } else if (std::strcmp(op, "brush") == 0) {
            ok = std::sscanf(line, "%*s %lx", &rgb) == 1;
            setBrush(surface, rgb);
        } else if (std::strcmp(op, "rect") == 0) {
            ok = std::sscanf(line, "%*s %ld %ld %ld %ld", &a, &b, &c, &d) == 4;
            Rectangle(surface.dc, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
        } else if (std::strcmp(op, "ellipse") == 0) {
            ok = std::sscanf(line, "%*s %ld %ld %ld %ld", &a, &b, &c, &d) == 4;
            Ellipse(surface.dc, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
        } else if (std::strcmp(op, "move") == 0) {
            ok = std::sscanf(line, "%*s %ld %ld", &a, &b) == 2;
            MoveToEx(surface.dc, static_cast<int>(a), static_cast<int>(b), nullptr);
        } else if (std::strcmp(op, "line") == 0) {
            ok = std::sscanf(line, "%*s %ld %ld", &a, &b) == 2;
            LineTo(surface.dc, static_cast<int>(a), static_cast<int>(b));
        } else if (std::strcmp(op, "dump") == 0) {
            dump(surface, out);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "gdi_draw: bad line %ld: %s", lineNumber, line);
            return 1;
        }
    }
    release(surface);
    std::fclose(in);
    return std::fclose(out) == 0 ? 0 : 1;
}
