#pragma once

class QKeyEvent;

// Alt with a key that types a character is the access key of a menu command
// on this desktop. The window has no menu, so its text controls beep at such
// a key and type nothing. Ctrl+Alt still types: it is AltGr on some keyboards.
class AltKey {
public:
    static bool isAccessKey(const QKeyEvent* event);
};
