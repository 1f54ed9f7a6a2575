// Two programs as two hubs in one workspace of two boards. The first adds a stored picture
// through its pie menu and file chooser on the first board and drags it to a new place; the
// second switches boards meanwhile: away while the picture is still downloading (the download
// held at the service), and back while the first board's answer is slow and the drag lands.
// At the end every board the second hub shows holds what the service holds for it: the same
// number of items, each shape once, the picture on the first board only, where it was moved.

#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/ui/ProgramInvitation.h"
#include "tests/ui/ProgramScreens.h"
#include "tests/ui/ProgramTwoHubs.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTest>

#include <functional>
#include <memory>

using namespace ProgramScreens;

namespace {

// The pie menu's media button (the last of its eight, up and right) and the media
// ring's "attach a picture or document".
const QPoint mediaTools(1755, 489), attachPicture(1769, 444);
const QPoint selectTools(1652, 488), cursorTool(1640, 444);
// The file chooser's Documents, the second row there (the program's own folder of board dumps
// comes first) and its OK.
const QPoint chooserDocuments(580, 406), chooserSecondRow(741, 298), chooserOk(1185, 680);

// The picture: a blue field placed at the middle of the visible board, then dragged from there
// by the drag vector.
const QSize pictureSize(240, 160);
const QColor pictureBlue(30, 90, 220);
const QPoint placedCentre(960, 540);
const QPoint dragBy(-520, -260);
const QPoint movedCentre = placedCentre + dragBy;
// The stroke on the second board, clear of both places of the picture.
const QPoint strokeFrom(1100, 800), strokeTo(1450, 880);
const QPoint strokeMiddle(1275, 840), strokeBeside(1275, 780);

// Whether the picture's blue covers the area around the point (most of a 21 x 21 square).
bool pictureAt(const Screen& screen, const QPoint& point)
{
    const QImage image = screen(QRect(point - QPoint(10, 10), QSize(21, 21)));
    if (image.isNull())
        return false;
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            blue += qAbs(c.red() - pictureBlue.red()) + qAbs(c.green() - pictureBlue.green())
                            + qAbs(c.blue() - pictureBlue.blue())
                        < 60
                ? 1
                : 0;
        }
    return blue > image.width() * image.height() * 3 / 4;
}

// One record of the service's board: its record id (the service's) and its shape JSON (whose
// "uuid" is the shape's, given by the hub that drew it).
struct Record
{
    QString id;
    QJsonObject shape;
    bool isPicture() const { return shape.value(QStringLiteral("url")).toString().contains(QStringLiteral("/uploads/")); }
};

// A shape's stored position.
QPointF positionOf(const QJsonObject& shape)
{
    const QJsonObject position = shape.value(QStringLiteral("position")).toObject();
    return QPointF(position.value(QStringLiteral("x")).toDouble(), position.value(QStringLiteral("y")).toDouble());
}

} // namespace

class TestProgramBoardSwitchPictures : public QObject, private TwoHubFixture
{
    Q_OBJECT

private:
    std::unique_ptr<SyntheticPointer> m_pointerA, m_pointerB;
    QString m_workspace, m_first, m_second;

    const Screen screenA = [](const QRect& area) { return testScreen(area); };
    const Screen screenB = [this](const QRect& area) { return m_displayB.grab(area); };

    // The board's records as the service holds them, in its order.
    QVector<Record> records(const QString& board)
    {
        QVector<Record> found;
        const QJsonArray boards = m_peers.cloud().control("GET", "/state").toObject().value(QStringLiteral("boards")).toArray();
        for (const QJsonValue& value : boards) {
            const QJsonObject stored = value.toObject();
            if (stored.value(QStringLiteral("uuid")).toString() != board)
                continue;
            for (const QJsonValue& item : stored.value(QStringLiteral("items")).toArray())
                found.append({ item.toObject().value(QStringLiteral("uuid")).toString(),
                               QJsonDocument::fromJson(item.toObject().value(QStringLiteral("content")).toString().toUtf8()).object() });
        }
        return found;
    }

    // The hub shows the board and has reported it shown more often than before.
    static bool shownAgain(ProgramRunner& program, const QString& board, int before)
    {
        return PeerProcess::waitUntil(
            [&] { return shownBoards(program.output()).size() > before && lastBoard(program.output()) == board; }, 30000);
    }

    // The requests to the board's items (creations, changes, deletions) since the last clear.
    int itemWritesTo(const QString& board)
    {
        int writes = 0;
        for (const RecordedRequest& request : m_peers.cloud().requests())
            writes += request.method != "GET" && request.path.contains("/boards/" + board.toUtf8() + "/items") ? 1 : 0;
        return writes;
    }

    // The picture's downloads by a hub other than the one that uploaded it (told by the API
    // token each request carries).
    int pictureDownloadsByOthers()
    {
        QByteArray uploader;
        int downloads = 0;
        for (const RecordedRequest& request : m_peers.cloud().requests()) {
            if (request.method == "POST" && request.path.endsWith("/files/upload"))
                uploader = request.header("x-api-token");
            else if (request.method == "GET" && request.path.contains("/uploads/") && !uploader.isEmpty()
                     && request.header("x-api-token") != uploader)
                ++downloads;
        }
        return downloads;
    }

    // The item writes (creations, changes, deletions) made with the API token, on any board.
    int itemWritesWith(const QByteArray& token)
    {
        int writes = 0;
        for (const RecordedRequest& request : m_peers.cloud().requests())
            writes += request.method != "GET" && request.path.contains("/items") && request.header("x-api-token") == token ? 1 : 0;
        return writes;
    }

    // The API token of the hub that asked the service for the board first since the last clear.
    QByteArray tokenOfFirstLoad(const QString& board)
    {
        for (const RecordedRequest& request : m_peers.cloud().requests())
            if (request.method == "GET" && request.path.endsWith("/boards/" + board.toUtf8()))
                return request.header("x-api-token");
        return QByteArray();
    }

    // What the second hub shows of the board against the service's record of it: the count the
    // board reported when it was last shown, and the picture where the record has it (and not
    // where it was placed first) on the first board only. Empty when they agree.
    QString differences(const QString& board, int shownCount)
    {
        const QVector<Record> stored = records(board);
        QStringList found;
        // Each shape once: the service names its records itself, so a shape written twice is
        // two records of the same shape.
        QHash<QString, int> recordsOfShape;
        int pictures = 0;
        for (const Record& record : stored) {
            const QString shape = record.shape.value(QStringLiteral("uuid")).toString();
            if (shape.isEmpty())
                found << QStringLiteral("record %1 names no shape").arg(record.id);
            else if (++recordsOfShape[shape] == 2)
                found << QStringLiteral("shape %1 stored twice").arg(shape);
            pictures += record.isPicture() ? 1 : 0;
        }
        if (shownCount != stored.size())
            found << QStringLiteral("%1 items shown, %2 stored").arg(shownCount).arg(stored.size());
        const bool first = board == m_first;
        if (pictures != (first ? 1 : 0))
            found << QStringLiteral("%1 pictures stored").arg(pictures);
        if (pictureAt(screenB, movedCentre) != first)
            found << (first ? QStringLiteral("no picture where it was moved to") : QStringLiteral("a picture where it was moved to"));
        if (pictureAt(screenB, placedCentre))
            found << QStringLiteral("a picture where it was placed first");
        if (!first && inkOn(screenB, strokeMiddle, strokeBeside) != (stored.size() - pictures == 1))
            found << QStringLiteral("the stroke is not shown as stored");
        return found.isEmpty() ? QString() : board + QStringLiteral(": ") + found.join(QStringLiteral("; "));
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        QString error;
        QVERIFY2(startPeers(QStringLiteral("program-boardswitch-pictures"), &error), qPrintable(error));

        // The picture the first hub adds, in its user's Documents folder.
        QImage picture(pictureSize, QImage::Format_RGB32);
        picture.fill(pictureBlue);
        QVERIFY(picture.save(documentsA() + QStringLiteral("/blue.png")));

        QVERIFY2(startPrograms(&error), qPrintable(error));
        m_pointerA = std::make_unique<SyntheticPointer>();
        m_pointerB = std::make_unique<SyntheticPointer>(m_displayB.name());
        QVERIFY(m_pointerA->isOpen() && m_pointerB->isOpen());
        const QString invited = inviteThroughTheScreens(*m_a, *m_b, m_displayB, m_hubB);
        QVERIFY2(invited.isEmpty(), qPrintable(invited + QStringLiteral(": ") + outputs()));
        m_first = lastBoard(m_a->output());
        const QJsonArray boards = m_peers.cloud().control("GET", "/state").toObject().value(QStringLiteral("boards")).toArray();
        for (const QJsonValue& board : boards)
            if (board.toObject().value(QStringLiteral("uuid")).toString() == m_first)
                m_workspace = board.toObject().value(QStringLiteral("workspace")).toString();
        QVERIFY(!m_workspace.isEmpty());
    }

    void cleanupTestCase()
    {
        m_pointerB.reset();
        m_pointerA.reset();
        endPrograms();
    }

    void boardsEndAsTheServiceHoldsThem()
    {
        // A second board with a stroke on it, added on the first hub, which then goes back to
        // the first board; the second hub stays on the first board throughout.
        int shownA = shownBoards(m_a->output()).size();
        m_pointerA->click(addBoardButton);
        QTest::qWait(1000);
        m_pointerA->click(addBoardDialogAdd);
        QVERIFY2(PeerProcess::waitUntil([&] { return shownBoards(m_a->output()).size() > shownA; }, 30000), qPrintable(outputs()));
        m_second = lastBoard(m_a->output());
        QVERIFY(m_second != m_first);
        QTest::qWait(800);
        m_pointerA->drag(strokeFrom, strokeTo, 20);
        QTRY_COMPARE_WITH_TIMEOUT(records(m_second).size(), 1, 10000);
        shownA = shownBoards(m_a->output()).size();
        m_pointerA->click(previousBoardButton);
        QVERIFY2(shownAgain(*m_a, m_first, shownA), qPrintable(outputs()));
        QVERIFY(PeerProcess::waitUntil([this] { return lastBoard(m_b->output()) == m_first; }, 1000));
        QTest::qWait(800);

        // The second hub asks to leave the first board, and the hub server answers its close 4 s
        // later: the board stays open there meanwhile. The first hub adds the picture then, through
        // its pie menu and file chooser (chosen before, added now), at the middle of its board;
        // the second hub's download of it is held 6.5 s at the service, past its switch.
        m_peers.cloud().clearRequests();
        m_peers.cloud().script(QJsonObject { { "method", "GET" }, { "pathPrefix", "/uploads/" }, { "times", -1 },
                                             { "delayMs", 6500 }, { "action", "pass" } });
        m_peers.hubServer().script(QJsonObject { { "element", "close-board" }, { "delayMs", 4000 }, { "times", 1 } });
        QString why;
        QVERIFY2(openPieMenu(*m_pointerA, &why, mediaTools, "mediaButton"), qPrintable(why));
        m_pointerA->click(attachPicture);
        QTest::qWait(1000);
        m_pointerA->click(chooserDocuments);
        QTest::qWait(1000);
        m_pointerA->click(chooserSecondRow);
        QTest::qWait(300);
        QVERIFY(screenshots(QStringLiteral("1-chooser")));
        int shownB = shownBoards(m_b->output()).size();
        m_pointerB->click(nextBoardButton);
        QTest::qWait(300);
        m_pointerA->click(chooserOk);
        QVERIFY2(PeerProcess::waitUntil([this] { return pictureAt(screenA, placedCentre); }, 10000), "the picture is not on the first hub");
        QVERIFY2(PeerProcess::waitUntil([this] { return pictureDownloadsByOthers() > 0; }, 10000),
                 "the second hub did not download the picture");
        QElapsedTimer downloading;
        downloading.start();
        QVERIFY2(lastBoard(m_b->output()) == m_first && shownBoards(m_b->output()).size() == shownB,
                 "the second hub left the first board before the picture came");
        QTRY_COMPARE_WITH_TIMEOUT(records(m_first).size(), 1, 15000);
        QVERIFY(records(m_first).constFirst().isPicture());
        QVERIFY(screenshots(QStringLiteral("2-switching")));

        // The second hub shows the second board; the held download ends; the second board, as the
        // hub shows it now, before any reload.
        QVERIFY2(shownAgain(*m_b, m_second, shownB), qPrintable(outputs()));
        qInfo("the second board shown on the second hub %lld ms after its download began", downloading.elapsed());
        const QByteArray tokenB = tokenOfFirstLoad(m_second);
        QVERIFY(!tokenB.isEmpty());
        QTest::qWait(qMax<qint64>(0, 8000 - downloading.elapsed()));
        m_peers.cloud().clearScript();
        QVERIFY(screenshots(QStringLiteral("3-second-board-live")));
        QVERIFY2(!pictureAt(screenB, placedCentre), "the first board's picture arrived on the second board");
        QCOMPARE(itemWritesTo(m_second), 0);

        // Back to the first board, its answer held 3 s at the service, while the first hub drags
        // the picture to its new place with the cursor. Its pie menu is still open from adding it.
        QVERIFY2(closePieMenu(*m_pointerA, &why), qPrintable(why));
        QVERIFY2(chooseTool(*m_pointerA, selectTools, MoxelTypes::Cursor, &why, cursorTool, "selectButton"), qPrintable(why));
        m_peers.cloud().script(QJsonObject { { "method", "GET" },
                                             { "path", QStringLiteral("/sec/hub/workspaces/%1/boards/%2").arg(m_workspace, m_first) },
                                             { "delayMs", 3000 }, { "action", "pass" } });
        const QJsonObject placed = records(m_first).constFirst().shape;
        shownB = shownBoards(m_b->output()).size();
        m_pointerB->click(previousBoardButton);
        QTest::qWait(300);
        m_pointerA->drag(placedCentre, movedCentre, 20);
        QVERIFY2(PeerProcess::waitUntil([this] { return pictureAt(screenA, movedCentre); }, 5000), "the picture did not move on the first hub");
        QVERIFY2(PeerProcess::waitUntil(
                     [&] {
                         const QVector<Record> stored = records(m_first);
                         return stored.size() == 1 && stored.constFirst().shape != placed;
                     },
                     10000),
                 "the move was not stored");
        QVERIFY2(shownBoards(m_b->output()).size() == shownB, "the second hub's load ended before the move was stored");
        QVERIFY2(shownAgain(*m_b, m_first, shownB), qPrintable(outputs()));
        QVERIFY(m_peers.cloud().waitForMarker());
        const QJsonObject moved = records(m_first).constFirst().shape;
        const QPointF shift = positionOf(moved) - positionOf(placed);
        QVERIFY2(qAbs(shift.x() - dragBy.x()) <= 2 && qAbs(shift.y() - dragBy.y()) <= 2,
                 qPrintable(QStringLiteral("the picture was stored %1, %2 from where it was placed").arg(shift.x()).arg(shift.y())));
        QVERIFY2(PeerProcess::waitUntil([this] { return pictureAt(screenB, movedCentre); }, 10000),
                 "the second hub does not show the picture where it was moved to");
        QTest::qWait(500);
        QVERIFY(screenshots(QStringLiteral("4-first-board")));
        QString differs = differences(m_first, shownBoards(m_b->output()).constLast().shapes);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));

        // Every board once more on the second hub, each as the service holds it.
        for (const QString& board : { m_second, m_first }) {
            shownB = shownBoards(m_b->output()).size();
            m_pointerB->click(board == m_second ? nextBoardButton : previousBoardButton);
            QVERIFY2(shownAgain(*m_b, board, shownB), qPrintable(outputs()));
            QTest::qWait(1500);
            differs = differences(board, shownBoards(m_b->output()).constLast().shapes);
            QVERIFY(m_displayB.saveScreenshot(m_screenshots, QStringLiteral("b-5-final-") + (board == m_first ? "first" : "second")));
            QVERIFY2(differs.isEmpty(), qPrintable(differs));
        }
        QCOMPARE(itemWritesTo(m_second), 0);
        // The second hub changed nothing: it wrote no item anywhere.
        QCOMPARE(itemWritesWith(tokenB), 0);
    }
};

TESSARY_TEST_MAIN(TestProgramBoardSwitchPictures, QGuiApplication)
#include "tst_program_boardswitch_pictures.moc"
