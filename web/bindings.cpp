// The functions the page calls: one session for the page's one drawing.
// Strings go in as UTF-8 bytes with their length and come out as a pointer
// into the session's memory, valid until the next call.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "DrawingName.h"
#include "SessionScript.h"
#include "WebSession.h"

namespace {

// Empty until tovanel_create() runs. The other exported functions dereference it, so that call has
// to come first.
std::unique_ptr<WebSession> page;

// The view refers to the caller's bytes without copying them and needs no terminating zero; the
// length alone sets its end.
std::string_view text(const char* bytes, std::int32_t length) { return {bytes, static_cast<std::size_t>(length)}; }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tovanel_create(std::int32_t width, std::int32_t height)
{
    // A further call replaces the session, which ends the life of every pointer handed out from
    // the earlier one.
    page = std::make_unique<WebSession>(width, height);
}

EMSCRIPTEN_KEEPALIVE int tovanel_activate() { return page->activate(); }
EMSCRIPTEN_KEEPALIVE int tovanel_click(std::int32_t y) { return page->click(y); }
EMSCRIPTEN_KEEPALIVE int tovanel_new_parabola() { return page->newParabola(); }
EMSCRIPTEN_KEEPALIVE int tovanel_paint() { return page->paint(); }
EMSCRIPTEN_KEEPALIVE void tovanel_mouse_press() { page->userInput(mirror::MirrorSession::Input::MousePress); }
EMSCRIPTEN_KEEPALIVE void tovanel_key_press(int repeated)
{
    page->userInput(repeated ? mirror::MirrorSession::Input::KeyRepeat : mirror::MirrorSession::Input::KeyPress);
}
EMSCRIPTEN_KEEPALIVE int tovanel_take_repaint_request() { return page->takeRepaintRequest(); }

EMSCRIPTEN_KEEPALIVE void tovanel_set_focal_text(const char* bytes, std::int32_t length)
{
    page->setFocalText(text(bytes, length));
}
EMSCRIPTEN_KEEPALIVE std::int32_t tovanel_focal_length() { return page->focalLength(); }
EMSCRIPTEN_KEEPALIVE std::int32_t tovanel_script_line_bytes() { return mirror::SessionScript::maxLineBytes; }
EMSCRIPTEN_KEEPALIVE void tovanel_set_show_lines(int itemIndex) { page->setShowLines(itemIndex); }
EMSCRIPTEN_KEEPALIVE void tovanel_set_tangent(int on) { page->setTangent(on != 0); }
EMSCRIPTEN_KEEPALIVE void tovanel_set_verbose(int on) { page->setVerbose(on != 0); }

EMSCRIPTEN_KEEPALIVE void tovanel_set_decimal_symbol(const char* bytes, std::int32_t length)
{
    page->setDecimalSymbol(text(bytes, length));
}
EMSCRIPTEN_KEEPALIVE const char* tovanel_decimal_separator() { return page->decimalSeparator().c_str(); }

EMSCRIPTEN_KEEPALIVE const char* tovanel_failure_text() { return page->failureText(); }
// To be read together with tovanel_log_size(), which gives the number of bytes that belong to the
// text.
EMSCRIPTEN_KEEPALIVE const char* tovanel_log_text() { return page->logText().data(); }
EMSCRIPTEN_KEEPALIVE std::int32_t tovanel_log_size() { return static_cast<std::int32_t>(page->logText().size()); }
// A double holds every count below 2^53 exactly.
EMSCRIPTEN_KEEPALIVE double tovanel_log_generation() { return static_cast<double>(page->logGeneration()); }

// The log's line index (LogLines): the page writes the advances into the
// table and sets the limit, and reads the arrays in place after an update,
// which may move them.
EMSCRIPTEN_KEEPALIVE std::uint16_t* tovanel_log_advances() { return page->logLines().advances(); }
EMSCRIPTEN_KEEPALIVE void tovanel_log_set_width_limit(std::uint32_t limit) { page->logLines().setLimit(limit); }
EMSCRIPTEN_KEEPALIVE int tovanel_log_update_lines() { return static_cast<int>(page->logLines().update()); }
EMSCRIPTEN_KEEPALIVE std::uint32_t tovanel_log_line_count() { return page->logLines().lineCount(); }
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tovanel_log_line_starts() { return page->logLines().starts(); }
EMSCRIPTEN_KEEPALIVE std::uint32_t tovanel_log_wide_count() { return page->logLines().wideCount(); }
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tovanel_log_wide_lines() { return page->logLines().wide(); }

EMSCRIPTEN_KEEPALIVE std::int32_t tovanel_drawn_focal_length() { return page->drawnFocalLength(); }
EMSCRIPTEN_KEEPALIVE std::int32_t tovanel_ray_count() { return page->rayCount(); }
// Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tovanel_drawing_name()
{
    static std::string name;
    name = mirror::drawingName(page->drawnFocalLength(), page->rayCount());
    return name.c_str();
}

// Points to width times height times 4 bytes, row after row without padding. tovanel_paint()
// refreshes them, so the page reads them after it.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tovanel_pixels() { return page->rgba(); }
EMSCRIPTEN_KEEPALIVE std::int32_t tovanel_width() { return page->width(); }
EMSCRIPTEN_KEEPALIVE std::int32_t tovanel_height() { return page->height(); }

}  // extern "C"
