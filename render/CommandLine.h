#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "SessionScript.h"

namespace mirror {

// The options of tovanel-render. The session comes either from a script
// (--script FILE) or from the short form: the options set first, then the
// window's first showing, the clicks on the rows of --rays and one paint.
class CommandLine {
public:
    enum class Action { Render, Help, Version };

    // A wrong or unknown option, or a value that is not one.
    class UsageError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Throws UsageError.
    static CommandLine parse(const std::vector<std::string>& arguments);

    Action action() const { return chosen; }
    bool fromScript() const { return scriptFile.has_value(); }
    const std::string& script() const { return *scriptFile; }

    // The events of the short form, or the separator alone before a script.
    SessionScript leadingEvents() const;

    const std::optional<std::string>& logFile() const { return logOutput; }
    const std::optional<std::string>& pngFile() const { return pngOutput; }
    const std::optional<std::string>& svgFile() const { return svgOutput; }

    static std::string usage();

private:
    Action chosen = Action::Render;
    std::optional<std::string> scriptFile;
    std::optional<std::string> separator;
    bool shortForm = false;
    std::int32_t focal = 100;
    std::vector<std::int32_t> rays;
    std::optional<std::pair<std::int32_t, std::int32_t>> size;
    bool tangent = true;
    bool calculations = true;
    bool incomingOnly = false;
    std::optional<std::string> logOutput;
    std::optional<std::string> pngOutput;
    std::optional<std::string> svgOutput;
};

}  // namespace mirror
