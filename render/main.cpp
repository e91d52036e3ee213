#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Failure.h"
#include "RenderProgram.h"

int main(int argc, char** argv)
{
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        return mirror::RenderProgram(std::cout, std::cerr).run(arguments);
    } catch (...) {
        // What the session's events do not catch: memory that ran out while
        // the script was read, the reports kept or the outputs made.
        if (const std::optional<mirror::Failure> failure = mirror::Failure::fromCurrentException())
            std::cerr << "tovanel-render: " << failure->text() << '\n';
        return mirror::RenderProgram::exitFailedPaint;
    }
}
