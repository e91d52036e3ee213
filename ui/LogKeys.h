#pragma once

#include <QString>
#include <optional>

#include "LogCursor.h"

class QKeyEvent;

// What a key does in the log box, by the desktop's standard key bindings,
// as a QPlainTextEdit reads them.
class LogKeys {
public:
    struct Step {
        // A page up or down when not set.
        std::optional<LogCursor::Move> move;
        bool pageDown = false;
        bool keepAnchor = false;
    };
    static std::optional<Step> step(const QKeyEvent* event);
    static std::optional<LogCursor::Removal> removal(const QKeyEvent* event);
    // Enter, or a printable character or a tab with at most Shift held:
    // the text the key types.
    static std::optional<QString> typed(const QKeyEvent* event);
    // The keys the view takes before the window's shortcuts can.
    static bool overridesShortcut(const QKeyEvent* event);
};
