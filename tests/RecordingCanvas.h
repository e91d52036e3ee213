/*
 * Keeps the pen, the brush and the pen position as plain state and turns each shape, move and line
 * into one string at the end of calls. Setting a colour adds no entry; it shows only in the shapes
 * and lines that follow, which read the state at the moment of the call.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"

// A Canvas that draws nothing and records every drawing call as text, with
// the pen and brush colours in force, so a test can read the order of the
// calls of a paint pass.
class RecordingCanvas final : public mirror::Canvas {
public:
    RecordingCanvas(std::int32_t width, std::int32_t height) : w(width), h(height) {}

    // In call order. A shape reads "black/white rectangle 0,0 10,20" (pen, then brush), a line
    // "red lineTo 5,6" and a move "moveTo 5,6".
    std::vector<std::string> calls;

    std::int32_t width() const override { return w; }
    std::int32_t height() const override { return h; }
    void setPenColor(mirror::Color color) override { pen = color; }
    mirror::Color penColor() const override { return pen; }
    void setBrushColor(mirror::Color color) override { brush = color; }
    mirror::Color brushColor() const override { return brush; }
    mirror::Point penPos() const override { return pos; }

    void rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        record("rectangle", l, t, r, b);
    }
    void ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override
    {
        record("ellipse", l, t, r, b);
    }
    void moveTo(std::int32_t x, std::int32_t y) override
    {
        pos = {x, y};
        // A move draws nothing, so its entry carries no colour.
        calls.push_back("moveTo " + point(x, y));
    }
    void lineTo(std::int32_t x, std::int32_t y) override
    {
        // Only the end point is recorded; the start is the point of the moveTo or lineTo entry
        // before it.
        calls.push_back(colorName(pen) + " lineTo " + point(x, y));
        pos = {x, y};
    }

    static std::string colorName(mirror::Color c)
    {
        switch (c) {
        case mirror::clBlack: return "black";
        case mirror::clWhite: return "white";
        case mirror::clRed: return "red";
        case mirror::clBlue: return "blue";
        // Colours without a name here share one word, so the entries cannot tell two of them
        // apart.
        default: return "other";
        }
    }

private:
    static std::string point(std::int32_t x, std::int32_t y)
    {
        return std::to_string(x) + "," + std::to_string(y);
    }
    void record(const char* what, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
    {
        std::string s = colorName(pen);
        s += '/';
        s += colorName(brush);
        s += ' ';
        s += what;
        s += ' ';
        s += point(l, t);
        s += ' ';
        s += point(r, b);
        calls.push_back(std::move(s));
    }

    // Fixed at construction and only reported back: coordinates outside this size are recorded as
    // given.
    std::int32_t w, h;
    mirror::Color pen = mirror::clBlack;
    mirror::Color brush = mirror::clWhite;
    mirror::Point pos;
};
