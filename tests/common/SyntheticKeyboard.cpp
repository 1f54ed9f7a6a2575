/*
 * Sends key events through the XTest extension, so the X server delivers them as if a keyboard had
 * made them. type() and key() each turn their input into a keysym, and tap_private() finds its
 * keycode and presses and releases it over the connection the constructor opened.
 */
#include "tests/common/SyntheticKeyboard.h"

#include <QTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

SyntheticKeyboard::SyntheticKeyboard(const QString& display)
    : m_display(XOpenDisplay(display.isEmpty() ? nullptr : display.toLocal8Bit().constData()))
{
}

SyntheticKeyboard::~SyntheticKeyboard()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool SyntheticKeyboard::type(const QString& text)
{
    for (const QChar character : text) {
        const ushort code = character.unicode();
        // Printable ASCII keysyms are the characters themselves.
        if (code < 0x20 || code > 0x7e || !tap_private(code))
            return false;
    }
    return true;
}

bool SyntheticKeyboard::key(const QString& name)
{
    const KeySym keysym = XStringToKeysym(name.toLatin1().constData());
    return keysym != NoSymbol && tap_private(keysym);
}

bool SyntheticKeyboard::tap_private(unsigned long keysym)
{
    if (!m_display)
        return false;
    // Keycode 0 means that no key on the server's layout gives this keysym.
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    if (!keycode)
        return false;
    // The key's first level is unshifted; anything else on that key takes Shift.
    const bool shifted = XkbKeycodeToKeysym(m_display, keycode, 0, 0) != keysym;
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    // Shift encloses the tap: 'A' on a US layout is Shift down, key down, key up, Shift up.
    if (shifted)
        XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
    XTestFakeKeyEvent(m_display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, keycode, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
    // Xlib buffers requests; the flush sends them before the wait starts.
    XFlush(m_display);
    QTest::qWait(15);
    return true;
}
