// Two programs present a document to each other through their screens, against the local
// service, which renders the documents and serves their pages: the first adds a PDF of three
// pages and a presentation through its document panel; the preview shows each document's icon
// and the PDF's three pages, and its window the first one; the first hub presents it to the
// second, which accepts, shows the same page and names the presenter; the first turns to page 2
// and the second follows; the second leaves, and its go-to box shows the first hub by its
// initial; the first presents again and stops. The presentation opens in the wide window with
// its own icon and the service's rendering of its first slide.

#include "tests/common/DocumentFixtures.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/ProgramRunner.h"
#include "tests/common/SyntheticPointer.h"
#include "tests/common/WebEngineTrust.h"
#include "tests/ui/ProgramInvitation.h"
#include "tests/ui/ProgramScreens.h"
#include "tests/ui/ProgramTwoHubs.h"

#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QRegularExpression>
#include <QRegularExpressionMatchIterator>
#include <QTest>
#include <QTimer>
#include <QVector>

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
// A presentation's wide window: its title bar at both ends, its document's icon, and the page's
// part of it (the slide in the page's grey).
const QPoint wideTitleBarLeft(600, 257);
const QPoint wideTitleBarRight(1300, 257);
const QRect wideWindowIcon(569, 246, 24, 24);
const QRect widePage(565, 282, 790, 455);
// The preview's top band: its title, the document's icon and name.
const QRect previewTop(1445, 25, 450, 56);
// The editing bar's bubbles (the hub's own first, orange; the other hub's, green) and, over the
// bar, the go-to box's bubble of the other hub and its Go to.
const QPoint goToBubble(737, 831);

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

// The presence bubbles: orange "#f5a623" for the hub itself, green "#0cc59b" for another.
bool orange(const QColor& c)
{
    return c.red() > 200 && c.green() > 130 && c.green() < 200 && c.blue() < 90;
}
bool green(const QColor& c)
{
    return c.green() > 150 && c.red() < 80 && c.blue() > 100 && c.blue() < 200;
}
// The fills of the kinds' icons: the PDF's red "#e2453c", the presentation's orange "#e8743b".
bool closeTo(const QColor& c, int red, int green, int blue)
{
    return qAbs(c.red() - red) + qAbs(c.green() - green) + qAbs(c.blue() - blue) < 30;
}
bool pdfRed(const QColor& c)
{
    return closeTo(c, 0xe2, 0x45, 0x3c);
}
bool slidesOrange(const QColor& c)
{
    return closeTo(c, 0xe8, 0x74, 0x3b);
}

// A kind's icon in the area: its fill, and not the other kind's.
bool kindIcon(const QImage& image, const QRect& area, bool (*fill)(const QColor&), bool (*other)(const QColor&))
{
    return pixelsWhere(image, area, fill) > 30 && pixelsWhere(image, area, other) < 5;
}

// The white of an initial in the bubble around the point, as a mask of its 17 x 17 square centred
// where the bubble's colour is (its own centre, found in the pixels).
QVector<bool> initialMask(const QImage& image, const QPoint& around, const std::function<bool(const QColor&)>& colour)
{
    int left = around.x() + 20, right = around.x() - 20, top = around.y() + 20, bottom = around.y() - 20;
    for (int y = around.y() - 20; y <= around.y() + 20; ++y)
        for (int x = around.x() - 20; x <= around.x() + 20; ++x)
            if (colour(image.pixelColor(x, y))) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    QVector<bool> mask;
    const QPoint centre((left + right) / 2, (top + bottom) / 2);
    for (int y = -8; y <= 8; ++y)
        for (int x = -8; x <= 8; ++x)
            mask.append(image.pixelColor(centre + QPoint(x, y)).lightness() > 200);
    return mask;
}

// How alike two initials are: the share of their white that they have in common.
double alike(const QVector<bool>& a, const QVector<bool>& b)
{
    int both = 0, either = 0;
    for (int i = 0; i < a.size() && i < b.size(); ++i) {
        both += a.at(i) && b.at(i);
        either += a.at(i) || b.at(i);
    }
    return either == 0 ? 0 : double(both) / either;
}

// The first and last columns of the light text of the bottom bar's left part; -1 for none.
QPair<int, int> barText(const QImage& image)
{
    int first = -1, last = -1;
    for (int y = 889; y <= 905; ++y)
        for (int x = 705; x <= 1090; ++x)
            if (image.pixelColor(x, y).lightness() > 150) {
                first = first < 0 ? x : qMin(first, x);
                last = qMax(last, x);
            }
    return { first, last };
}

// The width a line of the bars takes in the interface's font at the bars' size (13 design pixels),
// from its first ink to its last.
int barTextWidth(const QString& text)
{
    static const int font = QFontDatabase::addApplicationFont(buildTree() + QStringLiteral("/ui-generated/Montserrat-Regular.ttf"));
    QFont regular(QFontDatabase::applicationFontFamilies(font).value(0));
    regular.setPixelSize(13);
    regular.setHintingPreference(QFont::PreferNoHinting);
    return qRound(QFontMetricsF(regular).tightBoundingRect(text).width());
}

// The text the watcher's bar shows, as the document window last reported it; empty before any.
QString lastWatchingText(const QByteArray& output)
{
    static const QRegularExpression line(QStringLiteral("DocumentWindow\\.watchingText (\"[^\n]*\")"));
    QString text;
    QRegularExpressionMatchIterator it = line.globalMatch(QString::fromUtf8(output));
    while (it.hasNext())
        text = QJsonDocument::fromJson("[" + it.next().captured(1).toUtf8() + "]").array().at(0).toString();
    return text;
}

// Where a slide shows in the page's part of the wide window: the white between the page's grey,
// along the page's middle row and column; a null rectangle when there is none.
QRect slideIn(const QImage& image)
{
    const auto white = [&image](int x, int y) { return image.pixelColor(x, y).lightness() > 245; };
    const int middleY = widePage.center().y() + 60;
    int left = -1, right = -1;
    for (int x = widePage.left(); x <= widePage.right(); ++x)
        if (white(x, middleY)) {
            left = left < 0 ? x : left;
            right = x;
        }
    if (left < 0)
        return QRect();
    const int middleX = (left + right) / 2;
    int top = -1, bottom = -1;
    for (int y = widePage.top(); y <= widePage.bottom(); ++y)
        if (white(middleX, y)) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The mean lightness of each square of a 128 x 96 grid over the area of the picture.
QVector<int> squareLightness(const QImage& picture, const QRect& area)
{
    QVector<int> means;
    for (int row = 0; row < 96; ++row)
        for (int column = 0; column < 128; ++column) {
            const QRect square(QPoint(area.left() + column * area.width() / 128, area.top() + row * area.height() / 96),
                               QPoint(area.left() + (column + 1) * area.width() / 128 - 1,
                                      area.top() + (row + 1) * area.height() / 96 - 1));
            qint64 sum = 0;
            for (int y = square.top(); y <= square.bottom(); ++y) {
                const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
                for (int x = square.left(); x <= square.right(); ++x)
                    sum += qGray(line[x]);
            }
            means.append(int(sum / qMax(1, square.width() * square.height())));
        }
    return means;
}

// How far what the screen shows in the area differs from a picture drawn there: the squares
// whose lightness differs by more than 80 of 255 (scaling alone moves none that far; a letter
// more or less does, and a blank page by most of the text's squares).
int squaresApart(const QImage& screen, const QRect& area, const QImage& picture)
{
    const QVector<int> shown = squareLightness(screen.convertToFormat(QImage::Format_RGB32), area);
    const QVector<int> drawn = squareLightness(picture, picture.rect());
    int apart = 0;
    for (int i = 0; i < shown.size(); ++i)
        apart += qAbs(shown.at(i) - drawn.at(i)) > 80 ? 1 : 0;
    return apart;
}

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

    // Why a program's web engine did not start, when it did not.
    QString engineFailure() const
    {
        const QString a = WebEngineSandbox::startFailure(m_a->output());
        return a.isEmpty() ? WebEngineSandbox::startFailure(m_b->output()) : a;
    }

    // The picture the service rendered of a document's page (from 1), fetched as the document's
    // web page fetches it; a null image when it cannot be.
    QImage renderedPage(const QString& name, int page)
    {
        QString uuid, workspace;
        for (const QJsonValue& file : m_peers.cloud().control("GET", "/state").toObject().value(QStringLiteral("files")).toArray())
            if (file[QStringLiteral("name")].toString() == name) {
                uuid = file[QStringLiteral("uuid")].toString();
                workspace = file[QStringLiteral("workspace")].toString();
            }
        if (uuid.isEmpty())
            return QImage();
        QNetworkRequest request(
            QUrl(m_peers.cloud().baseUrl()
                 + QStringLiteral("/sec/hub/workspaces/%1/files/%2/document/pages/%3.png").arg(workspace, uuid).arg(page)));
        request.setSslConfiguration(CloudStandIn::clientSslConfiguration());
        request.setRawHeader("X-Api-Token", m_peers.cloud().issueToken(m_hubA.serial).toUtf8());
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(request);
        QEventLoop loop;
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QImage picture;
        picture.loadFromData(reply->readAll(), "PNG");
        reply->deleteLater();
        return picture.convertToFormat(QImage::Format_RGB32);
    }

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
        // A page shown, or no page ever: a web engine that did not start.
        const auto shownOn = [this](const std::function<QImage()>& screen, const QVector<QPoint>& thirds, int page, int ms) {
            return PeerProcess::waitUntil([&] { return pageShown(screen(), thirds) == page || !engineFailure().isEmpty(); }, ms)
                && pageShown(screen(), thirds) == page;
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
        QVERIFY2(shownOn(screenA, previewThirds, 1, 30000), "the preview does not show the PDF's first page");
        QVERIFY2(kindIcon(testScreen(), previewTop, pdfRed, slidesOrange), "the preview does not show the PDF's icon");
        shotA("02-a-preview-page-1");
        pointerA.click(previewNextPage);
        QVERIFY2(shownOn(screenA, previewThirds, 2, 30000), "the preview does not show the PDF's second page");
        pointerA.click(previewNextPage);
        QVERIFY2(shownOn(screenA, previewThirds, 3, 30000), "the preview does not show the PDF's third page");
        shotA("03-a-preview-page-3");

        // Its window: the first page, with the PDF's icon on the title bar.
        pointerA.click(previewOpenButton);
        QVERIFY2(shownOn(screenA, windowThirds, 1, 90000),
                 qPrintable(
                     pageMissed(QStringLiteral("the window does not show the first page"), m_a->output(), keptOutput(*m_a, "a"))));
        QTRY_VERIFY_WITH_TIMEOUT(bubble(testScreen(), ownBubble, orange), 10000);
        QVERIFY2(kindIcon(testScreen(), windowIcon, pdfRed, slidesOrange), "no PDF icon on the window's title bar");
        shotA("04-a-window-page-1");

        // Presented to the second hub, which accepts and shows the same page.
        pointerA.click(barButton);
        QTest::qWait(1500);
        shotA("05-a-present-to");
        pointerA.click(sendInviteButton);
        QVERIFY(PeerProcess::waitUntil([&] { return promptShown(screenB()); }, 15000));
        shotB("06-b-asked");
        pointerB.click(acceptButton);
        QVERIFY2(shownOn(screenB, windowThirds, 1, 90000),
                 qPrintable(
                     pageMissed(QStringLiteral("the watcher does not show the page"), m_b->output(), keptOutput(*m_b, "b"))));
        QTRY_VERIFY_WITH_TIMEOUT(bubble(testScreen(), watcherBubble, green), 15000);
        QVERIFY(!bubble(screenB(), ownBubble, orange));
        // Each names the other: the presenter the watcher's initial in its bubble, the watcher
        // "Studio is presenting...", as its window says and as wide as that line is drawn.
        QTRY_VERIFY2_WITH_TIMEOUT(initialIn(testScreen(), watcherBubble), "no initial in the watcher's bubble", 10000);
        const QString presenting = m_hubA.name + QStringLiteral(" is presenting...");
        QTRY_COMPARE_WITH_TIMEOUT(lastWatchingText(m_b->output()), presenting, 10000);
        const int presentingWidth = barTextWidth(presenting);
        const auto shownWidth = [&] {
            const QPair<int, int> text = barText(screenB());
            return text.first < 0 ? 0 : text.second - text.first + 1;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(shownWidth() - presentingWidth) <= 4,
                                  qPrintable(QStringLiteral("the watcher's bar shows a line %1 px wide, \"%2\" is %3")
                                                 .arg(shownWidth())
                                                 .arg(presenting)
                                                 .arg(presentingWidth)),
                                  10000);
        shotA("07-a-presenting");
        shotB("08-b-watching-page-1");

        // The presenter turns to page 2; the watcher follows.
        pointerA.click(pageNextButton);
        // The service renders the page when it is first asked for: seconds on a busy machine.
        QVERIFY2(shownOn(screenA, windowThirds, 2, 30000),
                 qPrintable(pageMissed(QStringLiteral("the presenter does not show page 2"), m_a->output(), keptOutput(*m_a, "a"))));
        QVERIFY2(shownOn(screenB, windowThirds, 2, 30000), "the watcher did not follow to page 2");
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

        // The watcher's go-to box, from its bar's message: the other hub's initial in its bubble,
        // as in the bar's bubble of that hub and unlike the watcher's own.
        const QPoint viewersMessage = otherBubble + QPoint(120, 0);
        pointerB.click(viewersMessage);
        QVERIFY2(PeerProcess::waitUntil([&] { return bubble(screenB(), goToBubble, green); }, 5000),
                 "no go-to box over the watcher's bar");
        QTest::qWait(300);
        const QImage goTo = screenB();
        shotB("11a-b-go-to");
        const QVector<bool> goToInitial = initialMask(goTo, goToBubble, green);
        const double likeOther = alike(goToInitial, initialMask(goTo, otherBubble, green));
        const double likeOwn = alike(goToInitial, initialMask(goTo, ownBubble, orange));
        qInfo("the go-to initial is %.2f like the other hub's, %.2f like the hub's own", likeOther, likeOwn);
        QVERIFY2(initialIn(goTo, goToBubble) && likeOther > 0.6 && likeOther > likeOwn + 0.2,
                 qPrintable(
                     QStringLiteral("the go-to box does not show the other hub's initial (%1 like it, %2 like the hub's own)")
                         .arg(likeOther)
                         .arg(likeOwn)));
        pointerB.click(viewersMessage);
        QVERIFY(PeerProcess::waitUntil([&] { return !bubble(screenB(), goToBubble, green); }, 5000));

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
        QVERIFY2(PeerProcess::waitUntil([&] { return kindIcon(testScreen(), previewTop, slidesOrange, pdfRed); }, 15000),
                 "the preview does not show the presentation's icon");
        QTest::qWait(1500);
        pointerA.click(previewOpenButton);
        QTRY_VERIFY_WITH_TIMEOUT(darkAt(testScreen(), { wideTitleBarLeft, wideTitleBarRight }), 15000);
        // The first slide as the service rendered it, in the page's grey, once it is shown.
        const QImage firstSlide = renderedPage(QStringLiteral("slides.pptx"), 1);
        const QImage secondSlide = renderedPage(QStringLiteral("slides.pptx"), 2);
        QVERIFY2(!firstSlide.isNull() && !secondSlide.isNull(), "the service's pictures of the slides cannot be fetched");
        const auto pageGrey = [](const QColor& c) { return qAbs(c.red() - 0x52) < 12 && qAbs(c.green() - 0x56) < 12 && qAbs(c.blue() - 0x59) < 12; };
        const auto slideApart = [&](const QImage& screen, const QImage& slide) {
            const QRect area = slideIn(screen);
            return area.width() < 300 || !mostly(screen, QPoint(575, 400), pageGrey) ? -1 : squaresApart(screen, area, slide);
        };
        const bool slideShown = PeerProcess::waitUntil(
            [&] {
                const int apart = slideApart(testScreen(), firstSlide);
                return apart >= 0 && apart <= 2;
            },
            60000);
        QTest::qWait(1000);
        QString asked;
        for (const RecordedRequest& request : requestsTo(m_peers.cloud(), "GET", "/document"))
            asked += QString::fromUtf8(request.path.left(200)) + "\n";
        const QImage wide = testScreen();
        shotA("16-a-presentation-window");
        QVERIFY2(kindIcon(wide, wideWindowIcon, slidesOrange, pdfRed), "no presentation icon on the wide window's title bar");
        const int apartFromFirst = slideApart(wide, firstSlide);
        const int apartFromSecond = slideApart(wide, secondSlide);
        qInfo("the wide window's page differs from the first slide in %d squares of 12288, from the second in %d", apartFromFirst,
              apartFromSecond);
        QVERIFY2(slideShown && apartFromFirst >= 0 && apartFromFirst <= 2,
                 qPrintable(QStringLiteral("the presentation's first slide does not show (%1); the pages asked for:\n")
                                .arg(apartFromFirst < 0 ? QStringLiteral("no slide's white in the page's grey")
                                                        : QStringLiteral("%1 squares apart").arg(apartFromFirst))
                            + asked));
        QVERIFY2(apartFromSecond > apartFromFirst + 4, "the first and the second slide cannot be told apart on the screen");
        keptOutput(*m_a, "a");
        keptOutput(*m_b, "b");
    }
};

TESSARY_TEST_MAIN(TestProgramPresentation, QGuiApplication)
#include "tst_program_presentation.moc"
