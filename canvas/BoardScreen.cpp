/*
 * Builds and dismantles the board's on-screen items, held as guarded pointers that turn null if an
 * item is deleted elsewhere. make creates the whiteboard and its panel and attaches the whiteboard
 * to the room; listen, called afterwards, connects the listeners; takeDown disconnects and deletes
 * both. Without a whiteboard, the input setters do nothing.
 */
#include "canvas/BoardScreen.h"

#include "canvas/WhiteboardSettings.h"
#include "canvas/navigation/MoxelApiListenerImpl.h"
#include "canvas/navigation/NavigationPanel.h"
#include "canvas/realtime/BoardRoom.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/realtime/MoxelAPIRealTimeListener.h"

BoardScreen::BoardScreen(BoardRoom& room)
    : m_room(room)
{
}

WhiteboardCanvas* BoardScreen::whiteboard() const
{
    return m_whiteboard;
}

NavigationPanel* BoardScreen::navigationPanel() const
{
    return m_panel;
}

WhiteboardCanvas* BoardScreen::make(const QSize& size, AppConfiguration* configuration, PictureDownloader* pictures)
{
    auto* whiteboard = new WhiteboardCanvas();
    m_whiteboard = whiteboard;
    whiteboard->setWidth(size.width());
    whiteboard->setHeight(size.height());
    WhiteboardSettings::fromConfiguration(configuration).applyTo(*whiteboard);
    whiteboard->setPictureDownloader(pictures);
    m_panel = new NavigationPanel(whiteboard);
    m_room.attach(whiteboard);
    return whiteboard;
}

void BoardScreen::listen(MoxelAPIListener* listener)
{
    if (!m_whiteboard)
        return;
    m_whiteboard->setApiListener(listener);
    // This adds the panel's listener to the one above rather than replacing it, so takeDown has to
    // remove each separately.
    if (m_panel)
        m_whiteboard->setApiListener(m_panel->listener());
    m_whiteboard->setRealTimeListener(m_room.listener());
}

void BoardScreen::setEraserMode(bool eraserMode)
{
    if (m_whiteboard)
        m_whiteboard->setEraserMode(eraserMode);
}

void BoardScreen::setTouchActions(bool touchActions)
{
    if (m_whiteboard)
        m_whiteboard->setTouchActions(touchActions);
}

void BoardScreen::setTouchMode(bool touchMode)
{
    if (m_whiteboard)
        m_whiteboard->setTouchMode(touchMode);
}

void BoardScreen::setEnabled(bool enabled)
{
    if (m_whiteboard)
        m_whiteboard->setEnabled(enabled);
}

void BoardScreen::takeDown(MoxelAPIListener* listener, const std::function<void(WhiteboardCanvas*)>& goes)
{
    if (m_panel) {
        // The listener is reached through the panel, so it comes off the whiteboard while the
        // panel still exists.
        if (m_whiteboard)
            m_whiteboard->removeApiListener(m_panel->listener());
        delete m_panel.data();
        m_panel = nullptr;
    }
    if (!m_whiteboard)
        return;
    WhiteboardCanvas* whiteboard = m_whiteboard;
    // Cleared before the steps below, so whiteboard() is already null while goes runs; goes gets
    // the object through the local pointer, and a repeated takeDown stops at the check above.
    m_whiteboard = nullptr;
    whiteboard->setRealTimeListener(nullptr);
    m_room.forgetWhiteboard();
    whiteboard->removeApiListener(listener);
    goes(whiteboard);
    delete whiteboard;
}
