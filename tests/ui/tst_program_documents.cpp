#include "tests/common/ProgramRunner.h"
#include "tests/common/SocketIOStandIn.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include <csignal>

namespace {

const QByteArray boardShown("HubWorkspaceScreen.boardShown");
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
// A portrait document's window, centred over the board: its title bar and its close button.
const QPoint windowTitleBar(989, 175);
const QPoint windowCloseButton(1197, 175);

} // namespace

// The program as a person uses it with documents: from the board, the document panel's button
// opens the panel, its add button the file chooser in the Documents folder, and the file chosen
// there reaches the cloud service.
class TestProgramDocuments : public QObject
{
    Q_OBJECT

private:
    HubPeers m_peers;
    SocketIOStandIn m_realtime;
    QString m_screenshots;

    void screenshot(const QString& name)
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QDir().mkpath(m_screenshots);
        QVERIFY(screen->grabWindow(0).save(m_screenshots + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    QVector<RecordedRequest> uploads()
    {
        QVector<RecordedRequest> found;
        for (const RecordedRequest& request : m_peers.cloud().requests())
            if (request.method == "POST" && request.path.contains("/files/editable"))
                found.append(request);
        return found;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        QString error;
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        QVERIFY2(m_realtime.start(), qPrintable(m_realtime.errorText()));
        m_screenshots = qEnvironmentVariable("TESSARY_SCREENSHOT_DIR", buildTree() + QStringLiteral("/test-screenshots"))
                        + QStringLiteral("/program");
    }

    void uploadFromTheBoardThroughTheChooser()
    {
        const TestHubAccount hub = m_peers.addHub(QStringLiteral("200101"), QStringLiteral("Room Documents"));
        const QString world = TestEnvironment::instance().root() + QStringLiteral("/hub-documents");
        ProgramRunner program(world);
        QVariantMap values;
        values.insert(QStringLiteral("realtime/url"), m_realtime.secureUrl().toString());
        m_peers.writeSettings(hub, program.dataFolder(), values);

        // The one document of the user's Documents folder (the chooser's root for uploads).
        const QString documents = world + QStringLiteral("/home/Documents");
        QVERIFY(QDir().mkpath(documents));
        QFile document(documents + QStringLiteral("/agenda.pdf"));
        QVERIFY(document.open(QIODevice::WriteOnly));
        const QByteArray content = "%PDF-1.4\n% the agenda of the meeting\n%%EOF\n";
        document.write(content);
        document.close();

        QVERIFY(program.start());
        const QString outputFile = buildTree() + QStringLiteral("/test-output/program-documents.log");
        QDir().mkpath(QFileInfo(outputFile).path());
        struct OutputKeeper
        {
            ProgramRunner& program;
            QString file;
            ~OutputKeeper()
            {
                QFile log(file);
                if (log.open(QIODevice::WriteOnly))
                    log.write(program.output());
            }
        } keeper { program, outputFile };
        QVERIFY2(program.waitForOutput(boardShown, 60000), qPrintable(outputFile));
        QTest::qWait(1000);
        m_peers.cloud().clearRequests();

        SyntheticPointer pointer;
        QVERIFY(pointer.isOpen());
        pointer.click(documentPanelButton);
        QTest::qWait(1500);
        screenshot(QStringLiteral("documents-panel-empty"));

        pointer.click(addFirstDocumentButton);
        QTest::qWait(1500);
        screenshot(QStringLiteral("documents-chooser"));
        pointer.click(chooserSecondRow);
        QTest::qWait(500);
        screenshot(QStringLiteral("documents-chooser-picked"));
        pointer.click(chooserAddButton);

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
        QTest::qWait(1500);
        screenshot(QStringLiteral("documents-selected"));
        pointer.click(previewOpenButton);
        QTest::qWait(3000);
        screenshot(QStringLiteral("documents-window"));
        // The window's dark title bar over the white board, then the board again once closed.
        const auto titleBarShown = [] {
            const QColor pixel = QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(windowTitleBar);
            return pixel.lightness() < 80;
        };
        QVERIFY(titleBarShown());
        pointer.click(windowCloseButton);
        QTRY_VERIFY_WITH_TIMEOUT(!titleBarShown(), 5000);
        screenshot(QStringLiteral("documents-window-closed"));

        program.sendSignal(SIGTERM);
        QVERIFY(program.waitForFinished(10000));
        // The cloud stand-in's preview pictures are PNG signatures over noise, so the preview's
        // image cannot decode them; every other QML complaint counts.
        QString output = QString::fromUtf8(program.output());
        output.remove(QRegularExpression(QStringLiteral("[^\n]*QML Image: Error decoding: file://[^\n]*/Temp/[^\n]*\\.png: "
                                                         "Unable to read image data")));
        const QRegularExpression qmlProblem(QStringLiteral("(qrc:/[^\\s]*\\.(qml|js):\\d+)|ReferenceError|TypeError|"
                                                           "is not defined|Cannot read property"));
        const QRegularExpressionMatch match = qmlProblem.match(output);
        QVERIFY2(!match.hasMatch(), qPrintable(output.mid(qMax(0, match.capturedStart() - 300), 800)));
    }
};

TESSARY_TEST_MAIN(TestProgramDocuments, QGuiApplication)
#include "tst_program_documents.moc"
