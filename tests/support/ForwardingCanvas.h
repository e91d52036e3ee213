#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

namespace mirror::testsupport {

// One drawing call with the pen and brush in force and, for lineTo, the
// position it was drawn from.
struct CanvasCall {
    enum Kind { Rectangle, Ellipse, MoveTo, LineTo } kind;
    // moveTo and lineTo use only x1 and y1 and leave x2 and y2 at 0.
    std::int32_t x1, y1, x2, y2;
    Color pen, brush;
    // The position before the call, whatever the kind: after moveTo(0, 204), lineTo(5, 7) is kept
    // with from at 0,204 and x1, y1 at 5,7.
    Point from;

    static const char* kindName(Kind kind)
    {
        switch (kind) {
        case Rectangle:
            return "rectangle";
        case Ellipse:
            return "ellipse";
        case MoveTo:
            return "moveTo";
        case LineTo:
            return "lineTo";
        }
        return "?";
    }

    static std::string colorName(Color c)
    {
        switch (c) {
        case clBlack:
            return "black";
        case clWhite:
            return "white";
        case clRed:
            return "red";
        case clBlue:
            return "blue";
        // Two different colours outside the four both read "other", so text() cannot tell them
        // apart; compare pen or brush for that.
        default:
            return "other";
        }
    }

    // "black/white rectangle 0,0 601,409", "moveTo 0,204", "red lineTo 5,7".
    std::string text() const
    {
        const auto point = [](std::int32_t x, std::int32_t y) { return std::to_string(x) + "," + std::to_string(y); };
        switch (kind) {
        case MoveTo:
            return "moveTo " + point(x1, y1);
        // The starting point is left out, so lines from different places to the same end read the
        // same.
        case LineTo:
            return colorName(pen) + " lineTo " + point(x1, y1);
        default:
            break;
        }
        return colorName(pen) + '/' + colorName(brush) + ' ' + kindName(kind) + ' ' + point(x1, y1) + ' '
            + point(x2, y2);
    }
};

// A Canvas for tests, fuzzers and benchmarks: it records every drawing call
// (while `recording` is on) and counts the calls of each kind, and forwards
// the drawing to a target canvas when it has one, with this canvas's pen,
// brush and position. Without a target it draws nothing and keeps the size
// itself.
class ForwardingCanvas final : public Canvas {
public:
    ForwardingCanvas(std::int32_t width, std::int32_t height) : w(width), h(height) { }
    explicit ForwardingCanvas(Canvas& target) : target(&target) { setState(target.state()); }

    std::vector<CanvasCall> calls;
    bool recording = true;
    // Indexed by CanvasCall::Kind, so the size has to grow with that enum. The counts go up even
    // while recording is off.
    std::size_t counts[4] = {};

    // The size of a canvas without a target.
    void resize(std::int32_t width, std::int32_t height)
    {
        // A negative side becomes 0: resize(-5, 10) gives 0 by 10.
        w = width < 0 ? 0 : width;
        h = height < 0 ? 0 : height;
    }

    // Leaves the size, colours, position and recording flag as they are.
    void clear()
    {
        calls.clear();
        for (std::size_t& n : counts)
            n = 0;
    }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        result.reserve(calls.size());
        for (const CanvasCall& c : calls)
            result.push_back(c.text());
        return result;
    }

    std::int32_t width() const override { return target ? target->width() : w; }
    std::int32_t height() const override { return target ? target->height() : h; }

    void rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        record(CanvasCall::Rectangle, l, t, r, b);
        if (target) {
            target->setState(state());
            target->rectangle(l, t, r, b);
        }
    }
    void ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        record(CanvasCall::Ellipse, l, t, r, b);
        if (target) {
            target->setState(state());
            target->ellipse(l, t, r, b);
        }
    }

protected:
    void movedTo(Point to) override { record(CanvasCall::MoveTo, to.x, to.y, 0, 0); }
    void line(Point, Point to) override
    {
        record(CanvasCall::LineTo, to.x, to.y, 0, 0);
        if (target) {
            target->setState(state());
            target->lineTo(to.x, to.y);
        }
    }

private:
    void record(CanvasCall::Kind kind, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        ++counts[kind];
        if (recording)
            calls.push_back({kind, x1, y1, x2, y2, penColor(), brushColor(), penPos()});
    }

    Canvas* target = nullptr;
    std::int32_t w = 0;
    std::int32_t h = 0;
};

}  // namespace mirror::testsupport
