#pragma once

// The call screens of the program as a test or a benchmark sees them on a 1920 x 1080 display
// with a workspace open: where a person taps, and what the pixels show.

#include "tests/common/ProgramRunner.h"
#include "tests/common/SyntheticKeyboard.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/VirtualDisplay.h"
#include "tests/hub/HubPeers.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <memory>

namespace ProgramCallScreens {

// Where a person taps on a 1920 x 1080 screen with a workspace open.
// The start-call screen (full size): the Workspace ID field's input line.
const QPoint hubIdField(960, 526);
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
// Part of the call window's large area away from the small picture (top right) and the button
// bar (bottom): the remote camera is shown there.
const QRect remoteArea(callWindowInner.x() + 12, callWindowInner.y() + 90, 250, 80);

// The workspace screen's "Video call" button: the first of the yellow buttons along the top
// (the ongoing-call button before it shows only during a call); a null point when there is none.
inline QPoint videoCallButton(const QImage& image)
{
    const auto yellow = [&image](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 200 && c.green() > 170 && c.blue() < 90;
    };
    const int band = 120;
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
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

// Whether two screens show (nearly) the same in the area: the board as it was before the call.
inline bool sameIn(const QImage& image, const QImage& before, const QRect& area)
{
    if (image.isNull() || before.isNull())
        return false;
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor a = image.pixelColor(x, y), b = before.pixelColor(x, y);
            if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 24)
                return false;
        }
    return true;
}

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

} // namespace ProgramCallScreens
