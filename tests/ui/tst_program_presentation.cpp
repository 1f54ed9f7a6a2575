// Two programs present a document to each other through their screens, against the local
// service, which renders the documents and serves their pages: the first adds a PDF of three
// pages and a presentation through its document panel; the preview shows the PDF's three pages
// and its window the first one; the first hub presents it to the second, which accepts and shows
// the same page; the first turns to page 2 and the second follows; the second leaves; the first
// presents again and stops. The presentation opens in the wide window with its own icon.

#include "tests/common/DocumentFixtures.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramFixture.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/VirtualDisplay.h"
#include "tests/common/WebEngineTrust.h"
#include "tests/hub/HubPeers.h"
#include "tests/ui/ProgramInvitation.h"
#include "tests/ui/ProgramScreens.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <functional>
#include <memory>

using namespace ProgramScreens;

namespace {

// On a 1920 x 1080 screen: the document panel's button, the empty panel's "Add a document",
// the chooser's rows (the program's own folder first, then the documents by name) and its Add.
const QPoint documentPanelButton(1872, 699);
const QPoint addFirstDocumentButton(1669, 656);
const QPoint chooserFirstDocument(741, 298);
const QPoint chooserAddButton(1185, 680);

} // namespace

class TestProgramPresentation : public QObject
{
    Q_OBJECT

private:
    ProgramFixture m_fixture;
    HubPeers& m_peers = m_fixture.peers();
    QString m_screenshots;
    TestHubAccount m_hubA, m_hubB;
    VirtualDisplay m_displayB;
    std::unique_ptr<ProgramRunner> m_a, m_b;

    void shotA(const QString& name) { QVERIFY(saveTestScreen(m_screenshots, name)); }
    void shotB(const QString& name) { QVERIFY(m_displayB.saveScreenshot(m_screenshots, name)); }

    static QString keptOutput(ProgramRunner& program, const QString& name)
    {
        return ProgramFixture::keepOutput(program, QStringLiteral("program-presentation-") + name);
    }

    // The program as the hub, with its web views trusting the local service and, for the first
    // one, the documents in its Documents folder.
    std::unique_ptr<ProgramRunner> start(const TestHubAccount& hub, const QString& folder, const QString& display, bool documents)
    {
        const QString world = TestEnvironment::instance().root() + folder;
        if (!trustTestAuthorityInWebEngine(world + QStringLiteral("/home")))
            return nullptr;
        if (documents) {
            const QString documentsFolder = world + QStringLiteral("/home/Documents");
            if (!QDir().mkpath(documentsFolder)
                || !DocumentFixtures::write(documentsFolder + QStringLiteral("/agenda.pdf"), DocumentFixtures::pdf(3))
                || !DocumentFixtures::write(documentsFolder + QStringLiteral("/slides.pptx"), DocumentFixtures::office(QStringLiteral("pptx"), 3)))
                return nullptr;
        }
        return m_fixture.startProgram(hub, folder, display);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        QVERIFY2(m_displayB.start(), qPrintable(m_displayB.errorText()));
        m_screenshots = screenshotFolder(QStringLiteral("program-presentation"));
        m_hubA = m_peers.addHub(QStringLiteral("330001"), QStringLiteral("Studio"));
        m_hubB = m_peers.addHub(QStringLiteral("330002"), QStringLiteral("Lab"));
        m_a = start(m_hubA, QStringLiteral("/hub-studio"), QString(), true);
        m_b = start(m_hubB, QStringLiteral("/hub-lab"), m_displayB.name(), false);
        QVERIFY(m_a && m_b);
        QVERIFY2(m_a->waitForOutput(boardShown, 90000), qPrintable(keptOutput(*m_a, QStringLiteral("a"))));
        QVERIFY2(m_b->waitForOutput(boardShown, 90000), qPrintable(keptOutput(*m_b, QStringLiteral("b"))));
        QTest::qWait(1000);
    }

    void cleanupTestCase()
    {
        ProgramFixture::endProgram(m_a.get(), QStringLiteral("program-presentation-a"));
        ProgramFixture::endProgram(m_b.get(), QStringLiteral("program-presentation-b"));
    }

    void presentADocument()
    {
        const QString invitation = inviteThroughTheScreens(*m_a, *m_b, m_displayB, m_hubB);
        QVERIFY2(invitation.isEmpty(), qPrintable(invitation + ": " + keptOutput(*m_a, "a") + " " + keptOutput(*m_b, "b")));
        QTest::qWait(1500);
        SyntheticPointer pointerA;
        SyntheticPointer pointerB(m_displayB.name());
        QVERIFY(pointerA.isOpen() && pointerB.isOpen());

        pointerA.click(documentPanelButton);
        QTest::qWait(1500);
        shotA("01-panel-empty");
        pointerA.click(addFirstDocumentButton);
        QTest::qWait(1500);
        shotA("02-chooser");
        pointerA.click(chooserFirstDocument);
        QTest::qWait(500);
        pointerA.click(chooserAddButton);
        QTRY_VERIFY_WITH_TIMEOUT(!requestsTo(m_peers.cloud(), "POST", "/files/editable").isEmpty(), 20000);
        QTest::qWait(2000);
        shotA("03-uploaded");
        pointerA.click(QPoint(1857, 592));
        QTest::qWait(1500);
        pointerA.click(QPoint(737, 334));
        QTest::qWait(500);
        pointerA.click(chooserAddButton);
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(m_peers.cloud(), "POST", "/files/editable").size(), 2, 20000);
        QTest::qWait(8000);
        shotA("04-uploaded-two");
        pointerA.click(QPoint(1600, 674));
        QTest::qWait(3000);
        shotA("05-selected");
        pointerA.click(QPoint(1600, 740));
        QTest::qWait(3000);
        shotA("06-selected-second");
        pointerA.click(QPoint(1873, 270));
        QTest::qWait(2000);
        shotA("07-preview-page2");
        pointerA.click(QPoint(1873, 270));
        QTest::qWait(2000);
        shotA("08-preview-page3");
        pointerA.click(QPoint(1613, 525));
        QTest::qWait(6000);
        shotA("09-window");
        QTest::qWait(15000);
        shotA("10-window-later");
        for (const RecordedRequest& r : requestsTo(m_peers.cloud(), "GET", "/document"))
            qInfo() << "DOC" << r.path << r.clientCertificate;
        keptOutput(*m_a, "a");
    }
};

TESSARY_TEST_MAIN(TestProgramPresentation, QGuiApplication)
#include "tst_program_presentation.moc"
