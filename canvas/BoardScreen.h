#pragma once

#include <QPointer>
#include <QSize>

#include <functional>

class AppConfiguration;
class BoardRoom;
class MoxelAPIListener;
class NavigationPanel;
class PictureDownloader;
class WhiteboardCanvas;

// The screen's items of the open board, from its opening to its closing, across the switches
// between the workspace's boards (each a visit of its own, BoardSession): the whiteboard, which QML
// shows, and its thumbnail panel. Made with the program's settings and listeners, taken down once.
// GUI thread only.
class BoardScreen
{
public:
    // The room's live-command listener is pointed at each whiteboard made.
    explicit BoardScreen(BoardRoom& room);

    WhiteboardCanvas* whiteboard() const;
    NavigationPanel* navigationPanel() const;

    // A new whiteboard of size, with the settings (none: the defaults) and the picture downloader,
    // and its panel; the screen must have been taken down before.
    WhiteboardCanvas* make(const QSize& size, AppConfiguration* configuration, PictureDownloader* pictures);
    // The engine's reports go to listener first, then to the panel; live commands to the room's
    // listener.
    void listen(MoxelAPIListener* listener);
    // The whiteboard's input settings, when there is one.
    void setEraserMode(bool eraserMode);
    void setTouchActions(bool touchActions);
    void setTouchMode(bool touchMode);
    void setEnabled(bool enabled);
    // The panel and the whiteboard go; listener no longer hears them. goes is told of the
    // whiteboard last, before it is deleted.
    void takeDown(MoxelAPIListener* listener, const std::function<void(WhiteboardCanvas*)>& goes);

private:
    BoardRoom& m_room;
    QPointer<WhiteboardCanvas> m_whiteboard;
    QPointer<NavigationPanel> m_panel;
};
