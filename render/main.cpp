#include <iostream>
#include <string>
#include <vector>

#include "RenderProgram.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return mirror::RenderProgram(std::cout, std::cerr).run(arguments);
}
