#pragma once

// What the whole-program tests read off the program and its screens: the boards it reports shown,
// ink on a board, the cloud's stored items, and where a person taps on a 1920 x 1080 screen.

#include "tests/common/CloudStandIn.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SyntheticKeyboard.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/VirtualDisplay.h"
#include "tests/common/WebEngineSandbox.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QVector>

#include <functional>
#include <initializer_list>

namespace ProgramScreens {

// The workspace screen's line for each board it shows: "<marker> <uuid> <shapes>".
inline const QByteArray boardShown("HubWorkspaceScreen.boardShown");

// With a workspace open: the top panel's Share and the Invite in the sharing panel under it; the
// invite screen's Workspace ID field and its Invite button; the invitation prompt's Accept; the
// save prompt's Delete, which leaves the invited program's own new workspace unsaved.
inline const QPoint shareButton(1847, 40);
inline const QPoint shareInvite(1701, 164);
inline const QPoint inviteField(960, 547);
inline const QPoint inviteSend(960, 662);
inline const QPoint acceptButton(905, 635);
inline const QPoint savePromptDelete(828, 715);
// The board panel under the board (show boards, previous, next, add) and the add-board dialog's
// Add.
inline const QPoint showBoardsButton(780, 1008);
inline const QPoint previousBoardButton(874, 1008);
inline const QPoint nextBoardButton(1018, 1008);
inline const QPoint addBoardButton(1097, 1008);
inline const QPoint addBoardDialogAdd(1088, 617);
// The board's pie menu of tools, where it stands first.
inline const QPoint pieMenu(1704, 540);

// Whether every point is dark: no channel sum above three times the level.
inline bool darkAt(const QImage& image, std::initializer_list<QPoint> points, int level = 80)
{
    for (const QPoint& point : points) {
        const QColor colour = image.pixelColor(point);
        if (colour.red() + colour.green() + colour.blue() > 3 * level)
            return false;
    }
    return true;
}

// Whether the invitation prompt is shown: two points of its dark background clear of every text.
inline bool promptShown(const QImage& image)
{
    return darkAt(image, { QPoint(780, 700), QPoint(1140, 380) });
}

// Whether the top panel's sharing panel is open under it.
inline bool sharePanelShown(const QImage& image)
{
    const QColor colour = image.pixelColor(1886, 165);
    return colour.red() + colour.green() + colour.blue() < 3 * 60;
}

struct ShownBoard
{
    QString uuid;
    int shapes = -1;
};

// Every board the workspace screen reported as shown, with its shape count, in order.
inline QVector<ShownBoard> shownBoards(const QByteArray& output)
{
    static const QRegularExpression line(QStringLiteral("HubWorkspaceScreen\\.boardShown (\\S+) (\\d+)"));
    QVector<ShownBoard> boards;
    QRegularExpressionMatchIterator it = line.globalMatch(QString::fromUtf8(output));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        boards.append({ match.captured(1), match.captured(2).toInt() });
    }
    return boards;
}

// The board reported shown last; empty before any.
inline QString lastBoard(const QByteArray& output)
{
    const QVector<ShownBoard> boards = shownBoards(output);
    return boards.isEmpty() ? QString() : boards.constLast().uuid;
}

// Whether a stroke is drawn through a point: some pixel around it differs clearly from the
// board's background at a point beside it.
inline bool inkAt(const QImage& image, const QPoint& point, const QPoint& background)
{
    if (image.isNull())
        return false;
    const QColor paper = image.pixelColor(background);
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QColor ink = image.pixelColor(point + QPoint(dx, dy));
            if (qAbs(ink.red() - paper.red()) + qAbs(ink.green() - paper.green()) + qAbs(ink.blue() - paper.blue()) > 120)
                return true;
        }
    return false;
}

// Whether two screens show (nearly) the same in the area: a board as it was before a change.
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

// A screen read a part at a time: the test display's or a second display's.
using Screen = std::function<QImage(const QRect&)>;

// Whether a stroke runs through the point, against the board at a point beside it, read from the
// part of the screen the two span.
inline bool inkOn(const Screen& screen, const QPoint& point, const QPoint& beside)
{
    const QRect area = QRect(point, beside).normalized().adjusted(-4, -4, 4, 4);
    return inkAt(screen(area), point - area.topLeft(), beside - area.topLeft());
}

// The pixels of an area far from the board's colour at its corner: how many, where and what
// colour most of them are.
struct InkInArea
{
    QColor paper;
    int pixels = 0;
    QRect bounds;
    QColor commonest;

    // What was seen, for a failure's message: "nothing" or the pixels in screen coordinates.
    QString describe(const QRect& area) const
    {
        if (pixels == 0)
            return QStringLiteral("nothing but the board (%1)").arg(paper.name());
        const QRect at = bounds.translated(area.topLeft());
        return QStringLiteral("%1 pixels unlike the board (%2) within %3,%4 %5x%6, most of them %7")
            .arg(pixels)
            .arg(paper.name())
            .arg(at.x())
            .arg(at.y())
            .arg(at.width())
            .arg(at.height())
            .arg(commonest.name());
    }
};

// What an image of part of a screen shows unlike the board at its top left corner.
inline InkInArea inkIn(const QImage& image)
{
    InkInArea ink;
    if (image.isNull())
        return ink;
    ink.paper = image.pixelColor(0, 0);
    QHash<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - ink.paper.red()) + qAbs(c.green() - ink.paper.green()) + qAbs(c.blue() - ink.paper.blue()) <= 240)
                continue;
            ++ink.pixels;
            ink.bounds |= QRect(x, y, 1, 1);
            ++colours[c.rgb()];
        }
    int most = 0;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ink.commonest = QColor(it.key());
        }
    return ink;
}

// Whether the area shows text: enough pixels far from the board's colour at its corner.
inline bool textIn(const Screen& screen, const QRect& area)
{
    return inkIn(screen(area)).pixels > 80;
}

// The frame of a text box being edited, and of a shape another hub holds.
inline const QColor frameBlue(0x29, 0x70, 0xdb);

// Whether the frame of a text box being edited or of a held shape runs through the area.
inline bool blueFrameIn(const Screen& screen, const QRect& area)
{
    const QImage image = screen(area);
    int frame = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            frame += qAbs(c.red() - frameBlue.red()) + qAbs(c.green() - frameBlue.green()) + qAbs(c.blue() - frameBlue.blue()) < 60 ? 1 : 0;
        }
    return frame > 100;
}

// The test display's screen as it is now, or the part of it in area (a small part is read much
// faster than the whole screen).
inline QImage testScreen(const QRect& area = QRect())
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QImage();
    if (area.isNull())
        return screen->grabWindow(0).toImage();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Where a test's screenshots go: $TESSARY_SCREENSHOT_DIR (else the build's test-screenshots)/sub.
inline QString screenshotFolder(const QString& sub)
{
    return qEnvironmentVariable("TESSARY_SCREENSHOT_DIR", buildTree() + QStringLiteral("/test-screenshots")) + QLatin1Char('/') + sub;
}

// Saves the test display's screen as folder/name.png; false when it could not be written.
inline bool saveTestScreen(const QString& folder, const QString& name)
{
    const QImage image = testScreen();
    return !image.isNull() && QDir().mkpath(folder) && image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The first complaint of the screens' code in a program's output (a QML or script file's line, a
// reference or type error) with the output around it; empty when there is none.
inline QString qmlProblemIn(const QString& output)
{
    static const QRegularExpression problem(QStringLiteral("(qrc:/[^\\s]*\\.(qml|js):\\d+)|ReferenceError|TypeError|"
                                                           "is not defined|Cannot read property"));
    const QRegularExpressionMatch match = problem.match(output);
    return match.hasMatch() ? output.mid(qMax(0, match.capturedStart() - 300), 800) : QString();
}

// What a check of a document's page says when it fails: what was missed and, when the program's
// web engine did not start (the program ends with it), the engine's reason; else where the
// program's output was kept.
inline QString pageMissed(const QString& what, const QByteArray& output, const QString& keptFile)
{
    const QString engine = WebEngineSandbox::startFailure(output);
    return what + (engine.isEmpty() ? QStringLiteral("; output in ") + keptFile : QStringLiteral(": ") + engine);
}

// The requests of a method whose path contains the part, in order.
inline QVector<RecordedRequest> requestsTo(CloudStandIn& cloud, const QByteArray& method, const QByteArray& pathPart)
{
    QVector<RecordedRequest> found;
    for (const RecordedRequest& request : cloud.requests())
        if (request.method == method && request.path.contains(pathPart))
            found.append(request);
    return found;
}

// The board items the cloud was asked to store, in order.
inline QVector<RecordedRequest> itemWrites(CloudStandIn& cloud)
{
    QVector<RecordedRequest> writes;
    for (const RecordedRequest& request : requestsTo(cloud, "POST", "/items"))
        if (request.path.endsWith("/items"))
            writes.append(request);
    return writes;
}

} // namespace ProgramScreens
