#pragma once

#include <QString>

typedef struct _XDisplay Display;

// Key presses as the X server gives them to the focused window, on the test's own display or on
// another one (a VirtualDisplay's name). It holds a connection to that display: destroy it before
// the display ends, or Xlib ends the test process when it finds the connection gone.
class SyntheticKeyboard
{
public:
    // display: an X display name; empty for $DISPLAY.
    explicit SyntheticKeyboard(const QString& display = QString());
    ~SyntheticKeyboard();
    SyntheticKeyboard(const SyntheticKeyboard&) = delete;
    SyntheticKeyboard& operator=(const SyntheticKeyboard&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // Types printable ASCII text key by key, with Shift where the layout needs it; false when a
    // character has no key on the server's layout (nothing after it is typed).
    bool type(const QString& text);
    // One key by its X name: "Return", "BackSpace", "Escape", "Tab"...
    bool key(const QString& name);

private:
    bool tap_private(unsigned long keysym);

    Display* m_display;
};
