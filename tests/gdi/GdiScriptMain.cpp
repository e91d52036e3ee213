// Writes the script of the GDI reference drawings for gdi_draw.
#include <fstream>
#include <iostream>

#include "GdiCases.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: gdi_script OUTPUT\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    gdiref::writeScript(out, gdiref::allDrawings());
    out.close();
    return out ? 0 : 1;
}
