// Two programs present a document to each other through their screens, against the local
// service, which renders the documents and serves their pages: the first adds a PDF of three
// pages and a presentation through its document panel; the preview shows the PDF's three pages
// and its window the first one; the first hub presents it to the second, which accepts and shows
// the same page; the first turns to page 2 and the second follows; the second leaves; the first
// presents again and stops. The presentation opens in the wide window with its own icon.

#include "tests/common/DocumentFixtures.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/WebEngineTrust.h"
#include "tests/ui/ProgramInvitation.h"
#include "tests/ui/ProgramScreens.h"
#include "tests/ui/ProgramTwoHubs.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonValue>
#include <QVector>
#include <QTest>

#include <functional>

using namespace ProgramScreens;

namespace {

// On a 1920 x 1080 screen: the document panel's button, the empty panel's "Add a document", the
// panel's "+ Add", the chooser's rows (the program's own folder first, then agenda.pdf and
// slides.pptx) and its Add.
const QPoint documentPanelButton(1872, 699);
const QPoint addFirstDocumentButton(1669, 656);
const QPoint addDocumentButton(1857, 592);
const QPoint chooserAgenda(741, 298);
const QPoint chooserSlides(737, 334);
const QPoint chooserAddButton(1185, 680);
// The panel's rows (the newest first: slides.pptx, then agenda.pdf), the preview's next-page
// arrow and its Open; the middle of each third of the preview's page (the PDF's page n has its
// n-th third black).
const QPoint slidesRow(1600, 674);
const QPoint agendaRow(1600, 742);
const QPoint previewNextPage(1873, 270);
const QPoint previewOpenButton(1613, 525);
const QVector<QPoint> previewThirds { QPoint(1580, 270), QPoint(1670, 270), QPoint(1760, 270) };
// A portrait document's window, centred over the board: its close button, the document's icon,
// the middle of each third of its page, the page's own next-page button, and the bottom bar's
// button (Present, Stop or Leave), its first presence bubble (the hub's own, orange, while
// editing), the other hub's bubble while editing and the watcher's bubble while presenting (green).
const QPoint windowCloseButton(1197, 175);
const QRect windowIcon(713, 164, 24, 24);
const QVector<QPoint> windowThirds { QPoint(812, 500), QPoint(960, 500), QPoint(1109, 500) };
const QPoint pageNextButton(1015, 847);
const QPoint barButton(1151, 897);
const QPoint ownBubble(727, 897);
const QPoint otherBubble(761, 897);
const QPoint watcherBubble(893, 897);
// The invitation box's Send Invite.
const QPoint sendInviteButton(1071, 626);
// A presentation's wide window: its title bar at both ends and its document's icon.
const QPoint wideTitleBarLeft(600, 257);
const QPoint wideTitleBarRight(1300, 257);
const QRect wideWindowIcon(569, 246, 24, 24);

int pixelsWhere(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& test)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixelColor(x, y));
    return count;
}

bool mostly(const QImage& image, const QPoint& at, const std::function<bool(const QColor&)>& test)
{
    return pixelsWhere(image, QRect(at - QPoint(4, 4), QSize(9, 9)), test) > 60;
}

// A presence bubble at the point: its colour around the initial written in it.
bool bubble(const QImage& image, const QPoint& at, const std::function<bool(const QColor&)>& colour)
{
    return pixelsWhere(image, QRect(at - QPoint(8, 8), QSize(17, 17)), colour) > 80;
}

// The white initial of a hub's name in the presence bubble at the point (an empty bubble has none).
bool initialIn(const QImage& image, const QPoint& at)
{
    return pixelsWhere(image, QRect(at - QPoint(6, 6), QSize(13, 13)), [](const QColor& c) { return c.lightness() > 215; }) >= 12;
}

// Where the light text of the bottom bar's left part ends (its rightmost column), or -1: the
// watcher's "<name> is presenting..." reaches further right than " is presenting..." alone, which
// ends near x 807.
int barTextEnd(const QImage& image)
{
    int end = -1;
    for (int y = 889; y <= 905; ++y)
        for (int x = 705; x <= 1090; ++x)
            if (image.pixelColor(x, y).lightness() > 150)
                end = qMax(end, x);
    return end;
}

// The presence bubbles: orange "#f5a623" for the hub itself, green "#0cc59b" for another.
bool orange(const QColor& c) { return c.red() > 200 && c.green() > 130 && c.green() < 200 && c.blue() < 90; }
bool green(const QColor& c) { return c.green() > 150 && c.red() < 80 && c.blue() > 100 && c.blue() < 200; }
// The red of the PDF icon, the orange of the presentation's.
bool reddish(const QColor& c) { return c.red() > 180 && c.green() < 150 && c.blue() < 150; }

// The page of a PDF fixture shown at those thirds: 1 to 3, or 0 for none of them. The one third
// dark, the others light (a watcher's page lies under a grey layer: dark grey and light grey).
int pageShown(const QImage& image, const QVector<QPoint>& thirds)
{
    int dark = 0;
    int light = 0;
    int page = 0;
    for (int n = 0; n < thirds.size(); ++n) {
        if (mostly(image, thirds.at(n), [](const QColor& c) { return c.lightness() < 100; })) {
            ++dark;
            page = n + 1;
        } else if (mostly(image, thirds.at(n), [](const QColor& c) { return c.lightness() > 160; })) {
            ++light;
        }
    }
    return dark == 1 && light == thirds.size() - 1 ? page : 0;
}

} // namespace

class TestProgramPresentation : public QObject, private TwoHubFixture
{
    Q_OBJECT

private:
    void shotA(const QString& name) { QVERIFY(saveTestScreen(m_screenshots, name)); }
    void shotB(const QString& name) { QVERIFY(m_displayB.saveScreenshot(m_screenshots, name)); }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("The program needs a display");
        QString error;
        QVERIFY2(startPeers(QStringLiteral("program-presentation"), &error), qPrintable(error));
        // Both programs' web views trust the local service; the first hub's documents are in its
        // Documents folder.
        QVERIFY(trustTestAuthorityInWebEngine(homeA()) && trustTestAuthorityInWebEngine(homeB()));
        QVERIFY(DocumentFixtures::write(documentsA() + QStringLiteral("/agenda.pdf"), DocumentFixtures::pdf(3)));
        QVERIFY(DocumentFixtures::write(documentsA() + QStringLiteral("/slides.pptx"),
                                        DocumentFixtures::office(QStringLiteral("pptx"), 3)));
        QVERIFY2(startPrograms(&error), qPrintable(error));
    }

    void cleanupTestCase() { endPrograms(); }

    void presentADocument()
    {
        const QString invitation = inviteThroughTheScreens(*m_a, *m_b, m_displayB, m_hubB);
        QVERIFY2(invitation.isEmpty(), qPrintable(invitation + ": " + outputs()));
        QTest::qWait(1500);
        SyntheticPointer pointerA;
        SyntheticPointer pointerB(m_displayB.name());
        QVERIFY(pointerA.isOpen() && pointerB.isOpen());
        const std::function<QImage()> screenA = [] { return testScreen(); };
        const std::function<QImage()> screenB = [this] { return m_displayB.grab(); };
        const auto shownOn = [](const std::function<QImage()>& screen, const QVector<QPoint>& thirds, int page, int ms) {
            return PeerProcess::waitUntil([&] { return pageShown(screen(), thirds) == page; }, ms);
        };

        // The two documents through the panel and the chooser, rendered by the service.
        pointerA.click(documentPanelButton);
        QTest::qWait(1500);
        pointerA.click(addFirstDocumentButton);
        QTest::qWait(1500);
        pointerA.click(chooserAgenda);
        QTest::qWait(500);
        pointerA.click(chooserAddButton);
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(m_peers.cloud(), "POST", "/files/editable").size(), 1, 20000);
        QTest::qWait(2000);
        pointerA.click(addDocumentButton);
        QTest::qWait(1500);
        pointerA.click(chooserSlides);
        QTest::qWait(500);
        pointerA.click(chooserAddButton);
        QTRY_COMPARE_WITH_TIMEOUT(requestsTo(m_peers.cloud(), "POST", "/files/editable").size(), 2, 20000);
        const auto rendered = [this] {
            int count = 0;
            for (const QJsonValue& event : m_peers.cloud().events())
                count += event["kind"].toString() == QLatin1String("file-preview-updated");
            return count;
        };
        QTRY_COMPARE_WITH_TIMEOUT(rendered(), 2, 90000);
        QTest::qWait(1500);
        shotA("01-a-documents-added");

        // The PDF's preview: its three pages, one after the other.
        pointerA.click(agendaRow);
        QVERIFY2(shownOn(screenA, previewThirds, 1, 15000), "the preview does not show the PDF's first page");
        shotA("02-a-preview-page-1");
        pointerA.click(previewNextPage);
        QVERIFY2(shownOn(screenA, previewThirds, 2, 15000), "the preview does not show the PDF's second page");
        pointerA.click(previewNextPage);
        QVERIFY2(shownOn(screenA, previewThirds, 3, 15000), "the preview does not show the PDF's third page");
        shotA("03-a-preview-page-3");

        // Its window: the first page, with the PDF's icon on the title bar.
        pointerA.click(previewOpenButton);
        QVERIFY2(shownOn(screenA, windowThirds, 1, 90000), qPrintable("the window does not show the first page: " + keptOutput(*m_a, "a")));
        QTRY_VERIFY_WITH_TIMEOUT(bubble(testScreen(), ownBubble, orange), 10000);
        QVERIFY(pixelsWhere(testScreen(), windowIcon, reddish) > 30);
        shotA("04-a-window-page-1");

        // Presented to the second hub, which accepts and shows the same page.
        pointerA.click(barButton);
        QTest::qWait(1500);
        shotA("05-a-present-to");
        pointerA.click(sendInviteButton);
        QVERIFY(PeerProcess::waitUntil([&] { return promptShown(screenB()); }, 15000));
        shotB("06-b-asked");
        pointerB.click(acceptButton);
        QVERIFY2(shownOn(screenB, windowThirds, 1, 90000), qPrintable("the watcher does not show the page: " + keptOutput(*m_b, "b")));
        QTRY_VERIFY_WITH_TIMEOUT(bubble(testScreen(), watcherBubble, green), 15000);
        QVERIFY(!bubble(screenB(), ownBubble, orange));
        // Each names the other: the presenter the watcher's initial in its bubble, the watcher
        // "Studio is presenting...".
        QTRY_VERIFY2_WITH_TIMEOUT(initialIn(testScreen(), watcherBubble), "no initial in the watcher's bubble", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(barTextEnd(screenB()) > 830,
                                  qPrintable(QStringLiteral("the watcher's bar names no presenter (its text ends at x %1)").arg(barTextEnd(screenB()))),
                                  10000);
        shotA("07-a-presenting");
        shotB("08-b-watching-page-1");

        // The presenter turns to page 2; the watcher follows.
        pointerA.click(pageNextButton);
        QVERIFY(shownOn(screenA, windowThirds, 2, 10000));
        QVERIFY2(shownOn(screenB, windowThirds, 2, 15000), "the watcher did not follow to page 2");
        shotA("09-a-page-2");
        shotB("10-b-follows-page-2");

        // The watcher leaves: both edit again, the watcher keeping its page.
        pointerB.click(barButton);
        QTRY_VERIFY_WITH_TIMEOUT(bubble(screenB(), ownBubble, orange), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!bubble(testScreen(), watcherBubble, green), 10000);
        QCOMPARE(pageShown(screenB(), windowThirds), 2);
        // The other hub viewing the document, with its initial, on both.
        QTRY_VERIFY2_WITH_TIMEOUT(bubble(screenB(), otherBubble, green) && initialIn(screenB(), otherBubble),
                                  "the watcher does not show the presenter viewing the document", 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(bubble(testScreen(), otherBubble, green) && initialIn(testScreen(), otherBubble),
                                  "the presenter does not show the watcher viewing the document", 10000);
        shotB("11-b-left");
        shotA("12-a-editing-after-leave");

        // Presented again and accepted; the presenter stops: both edit again.
        pointerA.click(barButton);
        QTest::qWait(1500);
        pointerA.click(sendInviteButton);
        QVERIFY(PeerProcess::waitUntil([&] { return promptShown(screenB()); }, 15000));
        pointerB.click(acceptButton);
        QTRY_VERIFY_WITH_TIMEOUT(bubble(testScreen(), watcherBubble, green), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!bubble(screenB(), ownBubble, orange), 10000);
        shotA("13-a-presenting-again");
        pointerA.click(barButton);
        QTRY_VERIFY_WITH_TIMEOUT(bubble(screenB(), ownBubble, orange), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!bubble(testScreen(), watcherBubble, green), 10000);
        shotA("14-a-stopped");
        shotB("15-b-editing-after-stop");

        // The presentation opens in the wide window with its own icon.
        pointerA.click(windowCloseButton);
        QTRY_VERIFY_WITH_TIMEOUT(pageShown(testScreen(), windowThirds) == 0, 10000);
        pointerA.click(documentPanelButton);
        QTest::qWait(1500);
        pointerA.click(slidesRow);
        QTest::qWait(1500);
        pointerA.click(previewOpenButton);
        QTRY_VERIFY_WITH_TIMEOUT(darkAt(testScreen(), { wideTitleBarLeft, wideTitleBarRight }), 15000);
        // The first slide, white in the page's grey, once it is shown.
        const auto pageGrey = [](const QColor& c) { return qAbs(c.red() - 0x52) < 12 && qAbs(c.green() - 0x56) < 12 && qAbs(c.blue() - 0x59) < 12; };
        const bool slideShown = PeerProcess::waitUntil([&] {
            const QImage screen = testScreen();
            return mostly(screen, QPoint(575, 400), pageGrey) && mostly(screen, QPoint(960, 480), [](const QColor& c) { return c.lightness() > 220; });
        }, 60000);
        QTest::qWait(1000);
        QString asked;
        for (const RecordedRequest& request : requestsTo(m_peers.cloud(), "GET", "/document"))
            asked += QString::fromUtf8(request.path.left(200)) + "\n";
        const QImage wide = testScreen();
        shotA("16-a-presentation-window");
        QVERIFY2(pixelsWhere(wide, wideWindowIcon, orange) + pixelsWhere(wide, wideWindowIcon, reddish) > 30,
                 "no presentation icon on the wide window's title bar");
        QVERIFY2(slideShown, qPrintable("the presentation's page does not show; the pages asked for:\n" + asked));
        keptOutput(*m_a, "a");
        keptOutput(*m_b, "b");
    }
};

TESSARY_TEST_MAIN(TestProgramPresentation, QGuiApplication)
#include "tst_program_presentation.moc"
