#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramFixture.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramScreens.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPixmap>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QScreen>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>

namespace {

// On a 1920 x 1080 screen: the document panel's button above the zoom and undo buttons, the
// empty panel's "Add a document", the chooser's second row (the program's own folder of board
// dumps comes first) and its Add.
const QPoint documentPanelButton(1872, 699);
const QPoint addFirstDocumentButton(1669, 656);
const QPoint chooserSecondRow(741, 298);
const QPoint chooserAddButton(1185, 680);
// The panel's first row and the preview's Open.
const QPoint uploadedRow(1600, 674);
const QPoint previewOpenButton(1613, 525);
// A point of that button beside its label: yellow once a document is selected, grey before.
const QPoint previewOpenButtonFace(1575, 512);
// A portrait document's window, centred over the board: its title bar and its close button; the
// document's icon at the left of the title bar.
const QPoint windowTitleBar(989, 175);
const QPoint windowCloseButton(1197, 175);
const QRect windowIcon(713, 164, 24, 24);
// The pie menu at the right of the board: its round button with the tool's icon.
const QRect pieButton(1680, 516, 50, 50);
// The preview's remove button, and the question's "Yes, remove document".
const QPoint previewRemoveButton(1764, 525);
const QPoint removeQuestionYes(1068, 612);
// The second line of the panel's first row.
const QRect firstRowDetail(1500, 678, 200, 14);

// The pixels of the area that pass the test.
int pixelsWhere(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& test)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixelColor(x, y));
    return count;
}

// The red of the PDF icon's label and of an error text (text is drawn with coloured fringes).
bool reddish(const QColor& colour)
{
    return colour.red() > 180 && colour.green() < 150 && colour.blue() < 150;
}

bool dark(const QColor& colour)
{
    return colour.lightness() < 80;
}

// The preview's Open can be pressed: the document of the row is selected.
bool openEnabled()
{
    const QColor face = ProgramScreens::testScreen().pixelColor(previewOpenButtonFace);
    return face.red() > 200 && face.green() > 150 && face.blue() < 100;
}

// A document's window is over the board: its dark title bar. A busy machine takes seconds to
// start the web engine that shows the document.
bool documentWindowShown()
{
    return ProgramScreens::testScreen().pixelColor(windowTitleBar).lightness() < 80;
}

} // namespace

using namespace ProgramScreens;

// The program as a person uses it with documents: from the board, the document panel's button
// opens the panel, its add button the file chooser in the Documents folder, and the file chosen
// there reaches the cloud service.
class TestProgramDocuments : public QObject
{
    Q_OBJECT

private:
    ProgramFixture m_fixture;
    HubPeers& m_peers = m_fixture.peers();
    QString m_screenshots;

    void screenshot(const QString& name) { QVERIFY(saveTestScreen(m_screenshots, name)); }

    QVector<RecordedRequest> uploads() { return requestsTo(m_peers.cloud(), "POST", "/files/editable"); }

    // The program signed in as a new hub whose Documents folder holds one document, agenda.pdf.
    std::unique_ptr<ProgramRunner> startWithAgenda(const QString& hubId, const QString& hubName, const QString& folder)
    {
        const TestHubAccount hub = m_peers.addHub(hubId, hubName);
        const QString world = TestEnvironment::instance().root() + folder;
        auto program = std::make_unique<ProgramRunner>(world);
        m_fixture.writeSettings(hub, *program);
        const QString documents = world + QStringLiteral("/home/Documents");
        QFile document(documents + QStringLiteral("/agenda.pdf"));
        if (!QDir().mkpath(documents) || !document.open(QIODevice::WriteOnly))
            return nullptr;
        document.write(agenda);
        document.close();
        return program->start() ? std::move(program) : nullptr;
    }

    // From the board: the document panel, its "Add a document", the chooser's document and Add.
    // Screenshots of the steps under the prefix, when one is given.
    void uploadThroughTheChooser(SyntheticPointer& pointer, const QString& prefix)
    {
        const auto shot = [&](const QString& name) {
            if (!prefix.isEmpty())
                screenshot(prefix + name);
        };
        pointer.click(documentPanelButton);
        QTest::qWait(1500);
        shot(QStringLiteral("panel-empty"));
        pointer.click(addFirstDocumentButton);
        QTest::qWait(1500);
        shot(QStringLiteral("chooser"));
        pointer.click(chooserSecondRow);
        QTest::qWait(500);
        shot(QStringLiteral("chooser-picked"));
        pointer.click(chooserAddButton);
    }

    static QString keptOutput(ProgramRunner& program, const QString& name)
    {
        return ProgramFixture::keepOutput(program, QStringLiteral("program-documents-") + name);
    }

    static constexpr const char* agenda = "%PDF-1.4\n% the agenda of the meeting\n%%EOF\n";

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_screenshots = screenshotFolder(QStringLiteral("program"));
    }

    void uploadFromTheBoardThroughTheChooser()
    {
        const auto program =
            startWithAgenda(QStringLiteral("200101"), QStringLiteral("Room Documents"), QStringLiteral("/hub-documents"));
        QVERIFY(program);
        const QByteArray content(agenda);
        const ProgramFixture::OutputKeeper keeper(*program, QStringLiteral("program-documents"));
        const QString outputFile = keeper.file();
        QVERIFY2(program->waitForOutput(boardShown, 60000), qPrintable(outputFile));
        QTest::qWait(1000);
        m_peers.cloud().clearRequests();

        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());
        uploadThroughTheChooser(pointer, QStringLiteral("documents-"));

        QTRY_VERIFY2_WITH_TIMEOUT(!uploads().isEmpty(), qPrintable(outputFile), 20000);
        const RecordedRequest upload = uploads().constFirst();
        // The file itself, under its name.
        QByteArray fileName;
        for (const auto& header : upload.headers)
            if (header.first.toLower() == "x-file-name")
                fileName = header.second;
        QCOMPARE(fileName, QByteArray("agenda.pdf"));
        QVERIFY2(upload.body.contains(content), upload.body.left(600).constData());
        QTest::qWait(1500);
        screenshot(QStringLiteral("documents-uploaded"));

        // The uploaded row, selected and opened: a window over the board; its close takes it away.
        pointer.click(uploadedRow);
        QVERIFY2(PeerProcess::waitUntil(openEnabled, 15000), "the uploaded row is not selected");
        QTest::qWait(500);
        screenshot(QStringLiteral("documents-selected"));
        pointer.click(previewOpenButton);
        // The window's dark title bar over the white board, then the board again once closed.
        QVERIFY2(PeerProcess::waitUntil(documentWindowShown, 30000),
                 qPrintable(pageMissed(QStringLiteral("no document window"), program->output(), outputFile)));
        QTest::qWait(1000);
        screenshot(QStringLiteral("documents-window"));
        pointer.click(windowCloseButton);
        QTRY_VERIFY2_WITH_TIMEOUT(!documentWindowShown(),
                                  qPrintable(
                                      pageMissed(QStringLiteral("the document window stays"), program->output(), outputFile)),
                                  15000);
        screenshot(QStringLiteral("documents-window-closed"));

        program->sendSignal(SIGTERM);
        QVERIFY(program->waitForFinished(10000));
        // Every QML complaint counts, a preview picture that does not decode too.
        const QString output = QString::fromUtf8(program->output());
        const QRegularExpression qmlProblem(QStringLiteral("(qrc:/[^\\s]*\\.(qml|js):\\d+)|ReferenceError|TypeError|"
                                                           "is not defined|Cannot read property"));
        const QRegularExpressionMatch match = qmlProblem.match(output);
        QVERIFY2(!match.hasMatch(), qPrintable(output.mid(qMax(0, match.capturedStart() - 300), 800)));
    }

    // An opened document's window: the document's icon at the left of its title bar; dragged by
    // that bar over the pie menu, it lies below the menu. Then a removal the service refuses:
    // the document stays in the panel and its row says "Remove error" in red. The three are told
    // apart: each one missing is reported, and the steps go on.
    void documentWindowAndARemovalThatFails()
    {
        QStringList missing;
        const auto program =
            startWithAgenda(QStringLiteral("200102"), QStringLiteral("Room Papers"), QStringLiteral("/hub-papers"));
        QVERIFY(program);
        QVERIFY2(program->waitForOutput(boardShown, 60000), qPrintable(keptOutput(*program, QStringLiteral("papers"))));
        QTest::qWait(1000);
        m_peers.cloud().clearRequests();
        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());
        const QImage board = testScreen();
        QVERIFY2(pixelsWhere(board, pieButton, dark) > 20, "no pie menu where the board shows it");
        uploadThroughTheChooser(pointer, QString());
        QTRY_VERIFY2_WITH_TIMEOUT(!uploads().isEmpty(), qPrintable(keptOutput(*program, QStringLiteral("papers"))), 20000);
        QTest::qWait(1500);

        // Opened from the preview: the PDF icon on the title bar.
        pointer.click(uploadedRow);
        QVERIFY2(PeerProcess::waitUntil(openEnabled, 15000), "the uploaded row is not selected");
        pointer.click(previewOpenButton);
        QVERIFY2(PeerProcess::waitUntil(documentWindowShown, 30000),
                 qPrintable(pageMissed(QStringLiteral("no document window"), program->output(),
                                       keptOutput(*program, QStringLiteral("papers")))));
        QTest::qWait(1000);
        screenshot(QStringLiteral("documents-window-icon"));
        if (pixelsWhere(testScreen(), windowIcon, reddish) <= 30)
            missing << QStringLiteral("no document icon on the window's title bar");

        // Dragged over the pie menu, which stays on top with its button as it was.
        // Its parent keeps it whole on the screen: 157 down at most; the drag starts a little
        // after the press.
        pointer.drag(windowTitleBar, windowTitleBar + QPoint(600, 250), 30);
        QTest::qWait(1000);
        const QImage over = testScreen();
        screenshot(QStringLiteral("documents-window-under-pie-menu"));
        const int barY = windowTitleBar.y() + 157;
        int left = windowTitleBar.x();
        while (left < over.width() && over.pixelColor(left, barY).lightness() >= 80)
            ++left;
        const QPoint movedBy(left - (windowIcon.x() - 10), 157);
        QVERIFY2(movedBy.x() > 500 && over.pixelColor(windowTitleBar).lightness() > 200,
                 qPrintable(pageMissed(QStringLiteral("the window did not move over the pie menu"), program->output(),
                                       keptOutput(*program, QStringLiteral("papers")))));
        QVERIFY2(pieButton.intersects(QRect(windowIcon.topLeft() - QPoint(10, 8) + movedBy, QSize(514, 768))),
                 "the window does not lie where the pie menu is");
        if (!sameIn(over, board, pieButton))
            missing << QStringLiteral("the document window covers the pie menu");
        // Its close, now at the window's new place.
        pointer.click(windowCloseButton + movedBy);
        QVERIFY(PeerProcess::waitUntil([&] { return testScreen().pixelColor(windowTitleBar + movedBy).lightness() > 200; }, 15000));

        // Removed through the preview's remove button and the question; the service refuses.
        m_peers.cloud().script(
            QJsonObject { { "method", "DELETE" }, { "pathPrefix", "/sec/hub/workspaces/" }, { "status", 500 }, { "times", 1 } });
        pointer.click(documentPanelButton);
        QTest::qWait(1500);
        pointer.click(uploadedRow);
        QVERIFY2(PeerProcess::waitUntil(openEnabled, 15000), "the uploaded row is not selected");
        pointer.click(previewRemoveButton);
        QTest::qWait(1000);
        screenshot(QStringLiteral("documents-remove-question"));
        pointer.click(removeQuestionYes);
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(m_peers.cloud(), "DELETE", "/files/").size(), 1, 10000);
        const bool said = PeerProcess::waitUntil([] { return pixelsWhere(testScreen(), firstRowDetail, reddish) > 30; }, 10000);
        QTest::qWait(500);
        screenshot(QStringLiteral("documents-remove-error"));
        if (!said)
            missing << QStringLiteral("the row of the document that could not be removed does not say so");
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
        program->sendSignal(SIGTERM);
        QVERIFY(program->waitForFinished(10000));
    }
};

TESSARY_TEST_MAIN(TestProgramDocuments, QGuiApplication)
#include "tst_program_documents.moc"
