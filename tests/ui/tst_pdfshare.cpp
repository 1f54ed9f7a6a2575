// The sharing panel sends all boards of a workspace as a PDF by e-mail through the real hub
// controller and the real whiteboard, against the cloud stand-in: the PDF is written to a private
// temporary file, which is gone once the share has ended; the service receives it under the
// workspace's name made safe, and it opens and renders with poppler (pdfinfo, pdftoppm).

#include "app/StandardPaths.h"
#include "tests/common/ServiceScreenFixture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/whiteboard/CanvasFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const char* hostSource = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/qml-hub-toppanel"

Window {
    width: 1920
    height: 1080
    visible: true
    property alias view: shareView
    QtObject {
        id: board
        property string name: "Board 1"
        property string uuid: "3f1c2a9e-0000-4000-8000-000000000001"
        property string thumbsnailLocalPath: boardPictures[0]
    }
    QtObject {
        id: workspace
        property var activeBoard: board
        property int activeBoardNumber: 0
        property var presencesToQml: []
        function boardNames() { return ["Board 1", "Board 2"] }
        function thumbsnailsPaths() { return boardPictures }
        function getBoardByIndex(index) { return index === 0 ? board : null }
    }
    HubShareView {
        id: shareView
        whiteboard: testWhiteboard
        workspaceModel: workspace
    }
}
)";

// Returns a null string if the program does not start, takes over 30 seconds, crashes or exits
// with an error. The space added on success keeps a silent program apart from a failed one:
// pdftoppm writes its result to a file and may print nothing, and still gives a string that is not
// null.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()) + QLatin1Char(' ');
}

} // namespace

class TestPdfShare : public QObject
{
    Q_OBJECT

private:
    ServiceScreenFixture m_fixture;

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole test class, so the later checks can count on
        // both tools.
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty() || QStandardPaths::findExecutable("pdfinfo").isEmpty())
            QSKIP("poppler-utils (pdftoppm, pdfinfo) are not installed");
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
    }

    void allBoardsByEmail()
    {
        // Declared before the engine and the host, so the hub outlives the screen that uses it.
        const std::unique_ptr<TestHub> signedIn = m_fixture.signedInHub();
        QVERIFY(signedIn);
        TestHub& hub = *signedIn;
        const QString workspaceId = ServiceScreenFixture::newWorkspace(hub, QStringLiteral("Team"));
        QVERIFY(!workspaceId.isEmpty());

        // Two board pictures, as the workspace screen keeps them.
        QTemporaryDir pictures;
        QStringList paths;
        // The two boards differ in colour, blue and then orange, so a rendered page tells which
        // board it shows. The white box covers x 200 to 799 and y 200 to 599, which leaves the
        // centre at 960, 540 in the board's own colour.
        for (int i = 0; i < 2; ++i) {
            QImage image(1920, 1080, QImage::Format_RGB32);
            image.fill(i == 0 ? QColor("#2d6cdf") : QColor("#f5a623"));
            // The temporary painter is destroyed at the end of this statement, so painting has
            // ended before the image is saved.
            QPainter(&image).fillRect(200, 200, 600, 400, Qt::white);
            paths.append(pictures.filePath(QStringLiteral("board-%1.png").arg(i)));
            QVERIFY(image.save(paths.last()));
        }

        CanvasFixture board;
        QVERIFY(board.exposed());
        QQmlPropertyMap canvasManager;
        canvasManager.insert("currentCanvasId", workspaceId);
        // A workspace name another hub could have set: it must not lead out of any folder.
        canvasManager.insert("currentCanvasName", QStringLiteral("../Team: Q4/plan"));
        canvasManager.insert("connectedHubs", QVariantList { QVariantMap { { "hubId", m_fixture.account().id } } });
        // The engine comes after the canvas map and the whiteboard and before the host. The host
        // is therefore destroyed first, and the engine before the objects its context points to.
        QQmlEngine engine;
        QString error;
        const std::unique_ptr<QObject> host = ServiceScreenFixture::host(
            engine, hub, hostSource, QStringLiteral("tst_pdfshare"),
            { { QStringLiteral("CANVAS_MANAGER"), QVariant::fromValue<QObject*>(&canvasManager) },
              { QStringLiteral("testWhiteboard"), QVariant::fromValue<QObject*>(board.canvas) },
              { QStringLiteral("boardPictures"), paths } },
            &error);
        QVERIFY2(host, qPrintable(error));
        QObject* view = host->property("view").value<QObject*>();
        QObject* section = view->property("pdfSection").value<QObject*>();
        QVERIFY(section);

        const QString temporary = firstStandardLocation(QStandardPaths::TempLocation);
        // Checked before the share as well: with no PDF there at the start, an empty list
        // afterwards speaks for this share's own file.
        QCOMPARE(QDir(temporary).entryList(QDir::Files).filter(".pdf"), QStringList());
        // A QML function is found by its name and its number of QVariant arguments, so all four
        // must be passed as QVariant.
        QVERIFY(QMetaObject::invokeMethod(view, "sendByEmail", Q_ARG(QVariant, "ada@example.test"), Q_ARG(QVariant, "Ada"),
                                          Q_ARG(QVariant, "Today's boards"), Q_ARG(QVariant, true)));
        // The wait ends on failure too, so a failed share is reported at once with its state by
        // the comparison below, not after 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(section->property("state").toString() == "sent"
                                     || section->property("state").toString().startsWith("failed"),
                                 30000);
        QCOMPARE(section->property("state").toString(), QString("sent"));
        // The private PDF of the e-mail is gone (the board picture made for it stays, as the board's).
        QCOMPARE(QDir(temporary).entryList(QDir::Files).filter(".pdf"), QStringList());

        const QJsonArray shares = m_fixture.peers().cloud().control("GET", "/state").toObject().value("shares").toArray();
        QCOMPARE(shares.size(), 1);
        const QJsonObject share = shares.first().toObject();
        QCOMPARE(share.value("destination").toString(), QString("ada@example.test"));
        // From "../Team: Q4/plan": the leading dots are gone, both slashes and the colon have
        // become underscores, and the space stays.
        QCOMPARE(share.value("fileName").toString(), QString("_Team_ Q4_plan.pdf"));
        QCOMPARE(share.value("senderName").toString(), QString("Ada"));
        const QByteArray pdf = QByteArray::fromBase64(share.value("fileBase64").toString().toLatin1());
        QVERIFY(pdf.startsWith("%PDF"));

        QTemporaryDir received;
        const QString path = received.filePath("received.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(pdf), qint64(pdf.size()));
        // Closing writes out what is still buffered, so that pdfinfo reads the complete file.
        file.close();
        const QString info = run("pdfinfo", { path });
        // The line break after the 2 matters: without it, 20 pages would match as well.
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+2\\n")), qPrintable(info));
        const QString prefix = received.filePath("page");
        // Renders page 2 alone. With -singlefile no page number is added to the name, so the
        // result is exactly the prefix with ".png". At 20 dpi the picture is small but enough to
        // judge a colour.
        QVERIFY(!run("pdftoppm", { "-r", "20", "-png", "-singlefile", "-f", "2", "-l", "2", path, prefix }).isNull());
        const QImage page(prefix + ".png");
        QVERIFY(!page.isNull());
        // The second page is the second board's picture: orange in its middle.
        const QColor middle = page.pixelColor(page.width() / 2, page.height() / 2);
        // The orange is 245, 166, 35 and passes with room for small colour shifts from rendering.
        // The first board's blue, 45, 108, 223, fails all three limits, and white fails on its
        // blue part.
        QVERIFY2(middle.red() > 200 && middle.green() > 130 && middle.blue() < 100, qPrintable(middle.name()));
    }
};

TESSARY_TEST_MAIN(TestPdfShare, QGuiApplication)
#include "tst_pdfshare.moc"
