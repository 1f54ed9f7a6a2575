#pragma once

#include <QObject>
#include <QPointer>

class QTabletEvent;
class QTouchEvent;

// Keeps pen, fingers and mouse apart on an interactive display: while one kind of pointer is in
// contact, presses of the other two kinds are swallowed, and a pen used with its eraser end or
// a barrel button switches the board into eraser mode (such contacts neither block nor are
// blocked). Installed on the application, it sees each input event as it reaches a window.
//
// The eraser end's presses, moves and releases are posted to the board object as pen events
// (WhiteboardPenEvent, kind Eraser), which the canvas erases with.
//
// The board is driven through its setters setTouchActions, setTouchMode and setEraserMode, each
// taking a bool; nothing is driven while there is no board object.
class HubNativeEventFilter : public QObject
{
    Q_OBJECT

public:
    explicit HubNativeEventFilter(QObject* canvasManager, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    int mouseContacts() const { return m_mouse; }
    int touchContacts() const { return m_touch; }
    int penContacts() const { return m_pen; }
    int eraserContacts() const { return m_eraser; }

private:
    bool _onTablet(QTabletEvent* event);
    bool _onTouch(QTouchEvent* event);
    void _postEraser(QTabletEvent* event);
    void _call(const char* setter, bool value);
    static void _decrement(int& counter);

    QPointer<QObject> m_canvasManager;
    int m_mouse = 0;
    int m_touch = 0;
    int m_pen = 0;
    int m_eraser = 0;
    bool m_penPressIsEraser = false;
    bool m_eraserDown = false;
    bool m_touchSequenceSwallowed = false;
};
