#pragma once

#include <span>
#include <string_view>

// One control of the window's form, as the build writes the form's table
// (FormLayout.h, made from ui/form/window.json by ui/form/form-layout.py).
// The web page is made from the same file.
namespace form {

enum class Kind { button, label, spinEdit, memo, link, radioGroup, checkBox, paintBox, logView };

struct Rect {
    int left;
    int top;
    int width;
    int height;
};

struct Control {
    std::string_view name;
    Kind kind;
    // At the window's design size; a control docked to the bottom edge spans
    // the whole width and has only its height here.
    Rect rect;
    bool dockedToBottom;
    // The caption, or a memo's lines joined by '\n'.
    std::string_view text;
    std::span<const std::string_view> items;
    // Where the radio group places its items, as the page places them.
    std::span<const Rect> itemRects;
    // The spin edit's value, the selected item, a check box's state (0 or 1).
    int value;
    bool bold;
    bool centred;
    // 0xRRGGBB, or -1 for the desktop's colours.
    int paper;
    int ink;
    // Empty where the control's text names it.
    std::string_view accessibleName;
    std::string_view accessibleDescription;
    // Indexes into the table, or -1: the control a label names, the label
    // whose text describes the control.
    int buddy;
    int describedBy;
    bool tabStop;
};

struct Window {
    std::string_view name;
    std::string_view caption;
    int width;
    int height;
    std::string_view fontFamily;
    // The faces that may stand in for the family, as the system's fonts have it.
    std::span<const std::string_view> fontSubstitutes;
    int fontPixelSize;
    // The font's height (QFontMetrics::height), which the page lays out by.
    int lineHeight;
    // The face colour: the page's, and on the desktop the face that a link on
    // it keeps its colours for.
    int face;
    // The least client area: the right edge of the controls, and their bottom
    // with the docked controls below it.
    int contentWidth;
    int contentHeight;
};

}  // namespace form
