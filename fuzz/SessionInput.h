#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Color.h"
#include "FuzzSupport.h"

// The fuzz input as window events: each event is an opcode byte and its
// operands. Past the end of the input every byte reads as 0.
namespace fuzzing {

struct SessionEvent {
    enum class Kind {
        Size,  // a, b: the drawing's width and height
        FocalValue,  // a: the control's value
        FocalText,  // text as typed; expected: its value when the text is well formed
        Click,  // a: the row
        Clicks,  // a burst of count clicks on rows first, first + stride, ...
        Options,  // all three options at once: a = lines index, b = tangent, c = verbose
        ShowLines,  // a: the radio item, -1 .. 2
        Tangent,  // a: on
        Verbose,  // a: on
        New,  // "New Parabola"
        Activate,  // the window's showing
        Paint,  // a paint of the drawing
        Separator,  // text: the user's decimal symbol
        KeyPress,  // a key press that changes nothing
        Draw,  // a drawing call straight on the canvas: op, a..d, color
    };
    enum DrawOp { DrawRectangle, DrawEllipse, DrawMoveTo, DrawLineTo, DrawPen, DrawBrush };

    Kind kind = Kind::Paint;
    std::int32_t a = 0, b = 0, c = 0, d = 0;
    std::int32_t first = 0, stride = 0, count = 0;
    int op = 0;
    mirror::Color color = mirror::clBlack;
    std::string text;
    std::optional<std::int32_t> expected;
};

// What an event's rows and coordinates are decoded against.
struct DecodeContext {
    std::int32_t axisRow = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct InputLimits {
    std::int32_t maxSide = 10000;
    // Drawing sizes are cut to this area, apart from the special sizes.
    std::int64_t maxArea = std::int64_t{1} << 20;
    // Draw events; without them their opcode is a paint.
    bool drawCalls = false;
};

SessionEvent decodeEvent(ByteReader& in, const DecodeContext& context, const InputLimits& limits);

}  // namespace fuzzing
