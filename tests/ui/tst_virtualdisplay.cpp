#include "tests/common/SyntheticKeyboard.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/VirtualDisplay.h"

#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A plain X window on a display, reading its own events: what a second program instance is to
// the display it runs on.
class PlainWindow
{
public:
    PlainWindow(const QString& display, const QRect& geometry, unsigned long pixel)
        : m_display(XOpenDisplay(display.toLocal8Bit().constData()))
    {
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), geometry.x(), geometry.y(),
                                       unsigned(geometry.width()), unsigned(geometry.height()), 0, 0, pixel);
        XSetWindowAttributes attributes;
        attributes.override_redirect = True;
        XChangeWindowAttributes(m_display, m_window, CWOverrideRedirect, &attributes);
        XSelectInput(m_display, m_window, ExposureMask | ButtonPressMask | KeyPressMask | StructureNotifyMask);
        XMapRaised(m_display, m_window);
        XFlush(m_display);
    }
    ~PlainWindow()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool isOpen() const { return m_display != nullptr; }

    // Waits up to timeoutMs for an event of the type; true with it in *event.
    bool waitFor(int type, XEvent* event, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            while (XPending(m_display)) {
                XNextEvent(m_display, event);
                if (event->type == type)
                    return true;
            }
            QTest::qWait(10);
        }
        return false;
    }
    void focus()
    {
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }
    // The text of the key presses until it is `characters` long (Shift gives none).
    QString typed(int characters)
    {
        QString text;
        XEvent event;
        while (text.size() < characters && waitFor(KeyPress, &event)) {
            char buffer[8] = {};
            KeySym keysym;
            const int length = XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
            text += QString::fromLatin1(buffer, length);
        }
        return text;
    }

private:
    Display* m_display;
    Window m_window = 0;
};

} // namespace

// The display a second program instance runs on: its pixels read back as they are (the whole
// screen or a part of it), and pointer and keys delivered there and nowhere else.
class TestVirtualDisplay : public QObject
{
    Q_OBJECT

private slots:
    void pixelsPointerAndKeysOnADisplayOfItsOwn()
    {
        VirtualDisplay display(QSize(800, 600));
        QVERIFY2(display.start(), qPrintable(display.errorText()));
        QVERIFY(display.name() != qEnvironmentVariable("DISPLAY"));

        // Every connection to the display ends before the display does.
        {
            PlainWindow window(display.name(), QRect(100, 100, 200, 120), 0x3366cc);
            QVERIFY(window.isOpen());
            XEvent event;
            QVERIFY(window.waitFor(Expose, &event));

            const QImage screen = display.grab();
            QCOMPARE(screen.size(), QSize(800, 600));
            QCOMPARE(QColor(screen.pixel(150, 150)), QColor(0x33, 0x66, 0xcc));
            QCOMPARE(QColor(screen.pixel(299, 219)), QColor(0x33, 0x66, 0xcc));
            QVERIFY(QColor(screen.pixel(300, 220)) != QColor(0x33, 0x66, 0xcc));
            // A part of the screen: the window's corner at the part's own place, cut at the edge.
            const QImage part = display.grab(QRect(290, 210, 20, 20));
            QCOMPARE(part.size(), QSize(20, 20));
            QCOMPARE(QColor(part.pixel(9, 9)), QColor(0x33, 0x66, 0xcc));
            QVERIFY(QColor(part.pixel(10, 10)) != QColor(0x33, 0x66, 0xcc));
            QCOMPARE(display.grab(QRect(790, 590, 40, 40)).size(), QSize(10, 10));
            QVERIFY(display.grab(QRect(900, 700, 10, 10)).isNull());

            SyntheticPointer pointer(display.name());
            QVERIFY(pointer.isOpen());
            pointer.click(QPoint(130, 140));
            QVERIFY(window.waitFor(ButtonPress, &event));
            QCOMPARE(QPoint(event.xbutton.x, event.xbutton.y), QPoint(30, 40));

            window.focus();
            SyntheticKeyboard keyboard(display.name());
            QVERIFY(keyboard.type(QStringLiteral("Ab1-")));
            QVERIFY(keyboard.key(QStringLiteral("Return")));
            QCOMPARE(window.typed(5), QStringLiteral("Ab1-\r"));
            QVERIFY(!keyboard.type(QStringLiteral("\u00e9")));
        }

        const QString name = display.name();
        display.stop();
        QVERIFY(!display.isRunning());
        QVERIFY(display.grab().isNull());
        Display* gone = XOpenDisplay(name.toLocal8Bit().constData());
        QVERIFY(!gone);
    }
};

QTEST_GUILESS_MAIN(TestVirtualDisplay)
#include "tst_virtualdisplay.moc"
