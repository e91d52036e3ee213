#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace mirror {

// tovanel-render from its arguments to its exit status: reads the session,
// runs it, reports the failures the window would show and writes the
// outputs.
class RenderProgram {
public:
    static constexpr int exitFailedPaint = 1;
    static constexpr int exitUsage = 2;

    RenderProgram(std::ostream& out, std::ostream& err) : out(out), err(err) { }

    int run(const std::vector<std::string>& arguments);

private:
    void complain(std::string_view message);

    std::ostream& out;
    std::ostream& err;
};

}  // namespace mirror
