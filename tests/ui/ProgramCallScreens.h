#pragma once

// The call screens of the program as a test or a benchmark sees them on a 1920 x 1080 display
// with a workspace open: where a person taps, and what the pixels show.

#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramFixture.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SyntheticKeyboard.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/VirtualDisplay.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramScreens.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QVector>

#include <functional>
#include <memory>

namespace ProgramCallScreens {

// Where a person taps on a 1920 x 1080 screen with a workspace open.
// The start-call screen (full size): the Workspace ID field's input line.
const QPoint hubIdField(960, 526);
// Its "Call Workspace" button below the field.
const QPoint callButton(960, 654);
// The call button greyed out, as the start-call screen shows it before an ID is typed.
inline bool startCallShown(const QImage& image)
{
    const QColor c = image.pixelColor(callButton);
    return c.red() < 230 && c.red() > 120 && qAbs(c.red() - c.green()) < 12 && qAbs(c.green() - c.blue()) < 12;
}
// The incoming-call prompt's answer button.
const QPoint answerButton(905, 635);
// The answer button's green, fully drawn (the prompt fades in).
inline bool answerButtonShown(const QImage& image)
{
    const QColor c = image.pixelColor(answerButton);
    return c.green() > 140 && c.green() > c.red() + 100 && c.blue() < c.green();
}

// The floating call window over the workspace: 420 x 300, 15 from the right edge, 63 above the
// bottom; its inner area lies 4 inside the border and below the 20 high drag strip.
const QRect callWindow(1485, 717, 420, 300);
const QRect callWindowInner(callWindow.x() + 4, callWindow.y() + 24, 412, 272);
// The hang-up button of the call window's button bar (bar 24 above the inner area's bottom).
const QPoint hangUpButton(callWindowInner.center().x() + 28, callWindowInner.bottom() - 24 - 36);
// The call window's minimise button, left of its expand button at its top right (24 x 24, 5 from
// the right edge, 7 apart, 2 above the window's top).
const QPoint minimiseButton(callWindow.x() + callWindow.width() - 5 - 24 - 7 - 12, callWindow.y() + 10);
// Part of the call window's large area away from the small picture (top right) and the button
// bar (bottom): the remote camera is shown there.
const QRect remoteArea(callWindowInner.x() + 12, callWindowInner.y() + 90, 250, 80);
// The bottom bar's settings button; the settings screen's "Audio and video" entry and its Back
// button; the middle of that page's camera preview, right of its lists.
const QPoint settingsButton(1768, 1056);
const QPoint audioVideoEntry(170, 450);
const QPoint settingsBackButton(168, 948);
const QRect settingsPreview(1080, 430, 300, 300);

// The workspace screen's "Video call" button: the first of the yellow buttons along the top
// right (the ongoing-call button before it shows only during a call; the hubs' bubbles at the top
// left are not looked at); a null point when there is none.
inline QPoint videoCallButton(const QImage& image)
{
    const auto yellow = [&image](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 200 && c.green() > 170 && c.blue() < 90;
    };
    const int band = 120;
    int first = -1, last = -1;
    for (int x = image.width() / 2; x < image.width(); ++x) {
        bool column = false;
        for (int y = 0; y < band && !column; ++y)
            column = yellow(x, y);
        if (column && first < 0)
            first = x;
        if (column)
            last = x;
        else if (first >= 0 && x - last > 4)
            break;
    }
    if (first < 0)
        return QPoint();
    const int middle = (first + last) / 2;
    int top = -1, bottom = -1;
    for (int y = 0; y < band; ++y)
        if (yellow(middle, y)) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    return QPoint(middle, (top + bottom) / 2);
}

// The yellow buttons along the top right of the workspace screen, left to right (a disabled
// button is not yellow): each one's extent on the screen.
inline QVector<QRect> topButtons(const QImage& image)
{
    const auto yellow = [&image](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 200 && c.green() > 170 && c.blue() < 90;
    };
    const int band = 120;
    QVector<QRect> buttons;
    int first = -1, last = -1, top = band, bottom = -1;
    const auto close = [&] {
        if (first >= 0)
            buttons.append(QRect(QPoint(first, top), QPoint(last, bottom)));
        first = last = -1;
        top = band;
        bottom = -1;
    };
    for (int x = image.width() / 2; x < image.width(); ++x) {
        bool column = false;
        for (int y = 0; y < band; ++y)
            if (yellow(x, y)) {
                column = true;
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        if (column) {
            first = first < 0 ? x : first;
            last = x;
        } else if (first >= 0 && x - last > 4) {
            close();
        }
    }
    close();
    return buttons;
}

// The top panel's "Call ongoing..." button (196 wide, before the others), shown while a call goes
// on with its window minimized; a null point when there is none.
inline QPoint callOngoingButton(const QImage& image)
{
    for (const QRect& button : topButtons(image))
        if (button.width() >= 186 && button.width() <= 206)
            return button.center();
    return QPoint();
}

// The test cameras show SMPTE colour bars: yellow, cyan and magenta bars each cover a good share
// of the area when the other room's picture is on screen (neither a black nor an empty view has
// any of them).
inline bool colourBarsIn(const QImage& image, const QRect& area)
{
    if (image.isNull())
        return false;
    int yellow = 0, cyan = 0, magenta = 0;
    const int total = area.width() * area.height();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool r = c.red() > 140, g = c.green() > 140, b = c.blue() > 140;
            const bool lowR = c.red() < 90, lowG = c.green() < 90, lowB = c.blue() < 90;
            yellow += r && g && lowB;
            cyan += g && b && lowR;
            magenta += r && b && lowG;
        }
    return yellow * 20 > total && cyan * 20 > total && magenta * 20 > total;
}

using ProgramScreens::sameIn;

// One room: a hub account, the program signed in as that hub, shown on a display of its own.
struct Room
{
    TestHubAccount hub;
    VirtualDisplay display;
    std::unique_ptr<ProgramRunner> program;

    QImage screen() const { return display.grab(); }
    void click(const QPoint& at) const
    {
        SyntheticPointer pointer(display.name());
        pointer.click(at);
    }
    bool type(const QString& text) const
    {
        SyntheticKeyboard keyboard(display.name());
        return keyboard.type(text);
    }
    bool key(const QString& name) const
    {
        SyntheticKeyboard keyboard(display.name());
        return keyboard.key(name);
    }
};

// The room's program started as a new hub on a display of its own, with the test camera and the
// local addresses only for its calls; false (with a warning) when the display or the program did
// not start.
inline bool startRoom(ProgramFixture& fixture, Room& room, const QString& id, const QString& name)
{
    room.hub = fixture.peers().addHub(id, name);
    if (!room.display.start()) {
        qWarning() << room.display.errorText();
        return false;
    }
    room.program = std::make_unique<ProgramRunner>(TestEnvironment::instance().root() + QStringLiteral("/room-") + id);
    fixture.writeSettings(room.hub, *room.program, { { QStringLiteral("rtc/iceLocalAddresses"), QStringLiteral("127.0.0.1") } });
    room.program->setEnvironmentValue(QStringLiteral("DISPLAY"), room.display.name());
    room.program->setEnvironmentValue(QStringLiteral("TESSARY_TEST_CAMERA"), QStringLiteral("1"));
    // One GStreamer plugin registry for the run: a world of its own must not scan the plugins again.
    room.program->setEnvironmentValue(QStringLiteral("GST_REGISTRY"), buildTree() + QStringLiteral("/gst-registry.bin"));
    return room.program->start();
}

// Whether the room's screen comes to satisfy the check within the time (a grab takes a while:
// the time is the wall clock's, not a count of tries).
inline bool roomShowsWithin(const Room& room, const std::function<bool(const QImage&)>& check, int timeoutMs)
{
    return PeerProcess::waitUntil([&] { return check(room.screen()); }, timeoutMs);
}

// A call placed through the screens as people do: the caller taps "Video call", types the other
// room's Workspace ID and taps the call button; the other room answers on its prompt once it is
// fully shown. Empty once each room's call window shows the other's camera, else what went
// wrong. step(name) is called at each stage (for screenshots).
inline QString placeCall(const Room& caller, const Room& callee, const std::function<void(const QString&)>& step = {})
{
    const auto at = [&step](const QString& name) {
        if (step)
            step(name);
    };
    const QPoint videoCall = videoCallButton(caller.screen());
    if (videoCall.isNull())
        return QStringLiteral("no Video call button on the workspace screen");
    caller.click(videoCall);
    if (!roomShowsWithin(caller, startCallShown, 30000))
        return QStringLiteral("the start-call screen did not come up");
    QTest::qWait(500);
    at(QStringLiteral("1-caller-start"));
    caller.click(hubIdField);
    QTest::qWait(300);
    if (!caller.type(callee.hub.id))
        return QStringLiteral("the Workspace ID could not be typed");
    QTest::qWait(500);
    at(QStringLiteral("2-caller-typed"));
    // One tap on the call button places the call: the first tap after the field woke the
    // on-screen keyboard is a tap like any other.
    caller.click(callButton);
    // The times leave room for a program built with AddressSanitizer on a busy machine.
    if (!roomShowsWithin(callee, answerButtonShown, 60000)) {
        at(QStringLiteral("3-caller-no-call"));
        return QStringLiteral("the tap on the call button placed no call\n") + QString::fromUtf8(caller.program->output().right(3000));
    }
    QTest::qWait(800);
    at(QStringLiteral("3-calling"));
    callee.click(answerButton);
    // Each room shows the other's colour bars in its call window.
    for (const Room* room : { &caller, &callee }) {
        if (!roomShowsWithin(*room, [](const QImage& screen) { return colourBarsIn(screen, remoteArea); }, 60000))
            return QStringLiteral("no picture of the other room\n") + QString::fromUtf8(room->program->output().right(3000));
    }
    return QString();
}

} // namespace ProgramCallScreens
