/*
 * Checks text boxes and notes on the whiteboard: formatting through a bound editor, frame sizes,
 * font fitting, JSON, loading a file, and the limits put on text that comes from other hubs. The
 * formatting and loading tests get an item and a QML TextEdit from bound(); the item then works on
 * the editor's QTextDocument, and the tests read that document directly to see what really
 * changed. Other tests use an item without an editor or a model alone. The QML component is
 * compiled once in initTestCase(), and bound() depends on it. Text reaches an item by two paths,
 * live through setText() and stored through a TextModel, and the tests of foreign text take both.
 */
#include "tests/common/TestEnvironment.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/items/PostItItem.h"
#include "whiteboard/items/SafeRichText.h"
#include "whiteboard/items/TextItem.h"
#include "whiteboard/shapes/PostItModel.h"
#include "whiteboard/shapes/TextModel.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// What the QML editor binds as target: a rich-text edit whose document the item formats.
const QByteArray editorQml = "import QtQuick 2.15\n"
                             "TextEdit { textFormat: TextEdit.RichText; wrapMode: TextEdit.Wrap; width: 300 }\n";

} // namespace

class TestTextShapes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. The editor's QML is compiled here and then
    // instantiated with create() for each editor, so a mistake in it stops the run here with its
    // error text.
    void initTestCase()
    {
        m_component = std::make_unique<QQmlComponent>(&m_engine);
        m_component->setData(editorQml, QUrl());
        QVERIFY2(m_component->isReady(), qPrintable(m_component->errorString()));
    }

    void formatsWorkOnTheSelectionOrTheWord()
    {
        auto [item, editor] = boundText("<p>hello world</p>");
        QTextDocument* document = item->document();
        QVERIFY(document);

        // The cursor stands inside "hello" with nothing selected, so setBold() reaches the whole
        // word: the first letter turns bold, the first letter of "world" does not.
        item->setCursorPosition(2);
        QSignalSpy bold(item.get(), &TextShapeItem::boldChanged);
        item->setBold(true);
        QCOMPARE(bold.count(), 1);
        QVERIFY(item->bold());
        QCOMPARE(weightAt(document, 1), int(QFont::Bold));
        QCOMPARE(weightAt(document, 7), int(QFont::Normal));
        item->setCursorPosition(8);
        QVERIFY(!item->bold());

        // A selection across the words: each format reaches exactly the selection.
        item->setSelectionStart(3);
        item->setSelectionEnd(8);
        item->setItalic(true);
        item->setUnderline(true);
        item->setTextColor(QColor("#2970db"));
        item->setFontFamily(QStringLiteral("DejaVu Serif"));
        item->setFontSize(31);
        QVERIFY(item->italic() && item->underline());
        QCOMPARE(item->textColor(), QColor("#2970db"));
        QCOMPARE(item->fontFamily(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(item->fontSize(), 31);
        // formatAt(n) tells the format of the character before position n. The selection from 3 to
        // 8 covers characters 3 to 7, so positions 4 and 8 see its first and last character, while
        // 2 and 9 see the neighbours on either side, which must be untouched.
        QCOMPARE(formatAt(document, 2).fontItalic(), false);
        QCOMPARE(formatAt(document, 4).fontItalic(), true);
        QCOMPARE(formatAt(document, 8).fontPointSize(), 31.0);
        QCOMPARE(formatAt(document, 9).fontItalic(), false);

        QSignalSpy size(item.get(), &TextShapeItem::fontSizeChanged);
        item->setFontSize(0);
        QCOMPARE(size.count(), 0);
        QCOMPARE(formatAt(document, 4).fontPointSize(), 31.0);

        // Bold is weight 75 only.
        QTextCursor cursor(document);
        cursor.setPosition(9);
        cursor.setPosition(11, QTextCursor::KeepAnchor);
        // Set through a cursor on the document, not through the item, because setBold() offers
        // only bold or not. The item must then read the letters "ld" as not bold although they are
        // heavier than normal.
        QTextCharFormat semiBold;
        semiBold.setFontWeight(QFont::DemiBold);
        cursor.mergeCharFormat(semiBold);
        item->setSelectionStart(9);
        item->setSelectionEnd(10);
        QVERIFY(!item->bold());

        item->setAlignment(Qt::AlignRight);
        QCOMPARE(document->begin().blockFormat().alignment(), Qt::AlignRight);
    }

    // A cursor move tells every format once; the same position again tells nothing.
    void cursorMovesTellTheFormats()
    {
        auto [item, editor] = boundText("<p>abc</p>");
        // A QSignalSpy cannot be copied, so the list holds shared pointers. The string form of the
        // signals lets one loop make all nine spies.
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (const char* signal : { SIGNAL(fontFamilyChanged()), SIGNAL(alignmentChanged()), SIGNAL(boldChanged()),
                                    SIGNAL(italicChanged()), SIGNAL(underlineChanged()), SIGNAL(fontSizeChanged()),
                                    SIGNAL(textColorChanged()), SIGNAL(backgroundColorChanged()), SIGNAL(bulletListChanged()) })
            spies << std::make_shared<QSignalSpy>(item.get(), signal);
        item->setCursorPosition(1);
        item->setCursorPosition(1);
        for (const auto& spy : qAsConst(spies))
            QCOMPARE(spy->count(), 1);
        // Moving the ends of the selection announces nothing by itself: the counts stay at 1 from
        // the cursor move.
        item->setSelectionStart(0);
        item->setSelectionEnd(2);
        for (const auto& spy : qAsConst(spies))
            QCOMPARE(spy->count(), 1);
    }

    void bulletLists()
    {
        auto [item, editor] = boundText("<p>one</p><p>two</p><p>three</p>");
        QTextDocument* document = item->document();
        // Positions count the paragraph ends too: "one" starts at 0, "two" at 4 and "three" at 8.
        // The selection from 0 to 6 therefore touches the first two paragraphs and leaves the
        // third out of the list.
        item->setSelectionStart(0);
        item->setSelectionEnd(6);
        QSignalSpy changed(item.get(), &TextShapeItem::bulletListChanged);
        item->setBulletList(true);
        QCOMPARE(changed.count(), 1);
        const QTextBlock first = document->begin();
        QVERIFY(first.textList());
        QCOMPARE(first.textList()->format().style(), QTextListFormat::ListDisc);
        // Both paragraphs must share one QTextList; two lists of one item each would look alike
        // but be separate in the document.
        QCOMPARE(first.next().textList(), first.textList());
        QVERIFY(!first.next().next().textList());
        item->setCursorPosition(1);
        item->setSelectionStart(1);
        item->setSelectionEnd(1);
        QVERIFY(item->bulletList());

        // The list survives the allow-list that another hub's copy passes.
        QTextDocument copy;
        copy.setHtml(SafeRichText::withoutResources(document->toHtml()));
        QVERIFY(copy.begin().textList());
        QCOMPARE(copy.begin().next().textList(), copy.begin().textList());

        // Positions 4 to 6 lie within "two", so only that paragraph leaves the list. Its indent
        // has to return to 0 as well, or it would stay set in without a bullet.
        item->setSelectionStart(4);
        item->setSelectionEnd(6);
        item->setBulletList(false);
        QVERIFY(!document->begin().next().textList());
        QCOMPARE(document->begin().next().blockFormat().indent(), 0);
        QVERIFY(document->begin().textList());
    }

    // Without an editor the formats answer their defaults and writes change nothing.
    void withoutADocument()
    {
        QQuickItem canvas;
        std::unique_ptr<IShape> text(ShapeFactory::getInstance().createItem(MoxelTypes::Text, &canvas));
        auto* item = qobject_cast<TextShapeItem*>(text.get());
        QCOMPARE(item->alignment(), Qt::AlignLeft);
        QCOMPARE(item->fontSize(), 0);
        QCOMPARE(item->textColor(), QColor(Qt::black));
        QVERIFY(!item->bold() && !item->bulletList());
        QSignalSpy bold(item, &TextShapeItem::boldChanged);
        item->setBold(true);
        item->setBulletList(true);
        QCOMPARE(bold.count(), 0);
        QVERIFY(!item->pinchEnabled());

        std::unique_ptr<IShape> note(ShapeFactory::getInstance().createItem(MoxelTypes::PostIt, &canvas));
        auto* postIt = qobject_cast<PostItShapeItem*>(note.get());
        QCOMPARE(postIt->fontSize(), 40);
        QCOMPARE(postIt->alignment(), Qt::AlignHCenter);
        // With no document there is nothing to measure, so the fit answers 0 rather than a size
        // from its range of 8 to 240.
        QCOMPARE(postIt->fitFontSize(300), 0);
    }

    // The frame while drawing, and the 450 x 60 box when the drag stayed small.
    void frames_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QRectF>("drawn");
        QTest::addColumn<QSizeF>("finished");
        // The frame is the box around the points, widened by 18 on each side: the single point
        // (90, 90) gives 72 to 108 on both axes, a frame of 36 x 36.
        QTest::newRow("one point") << QList<QPointF> { { 90, 90 } } << QRectF(72, 72, 36, 36) << QSizeF(450, 60);
        QTest::newRow("small drag") << QList<QPointF> { { 100, 100 }, { 200, 200 } } << QRectF(82, 82, 136, 136)
                                    << QSizeF(450, 60);
        QTest::newRow("wide drag") << QList<QPointF> { { 100, 100 }, { 400, 150 } } << QRectF(82, 82, 336, 86)
                                   << QSizeF(336, 86);
        // One long side is enough to keep the drawn size: this frame is only 56 wide but 336 high,
        // while the 136 x 136 frame above is replaced by the 450 x 60 box.
        QTest::newRow("tall drag") << QList<QPointF> { { 100, 100 }, { 120, 400 } } << QRectF(82, 82, 56, 336)
                                   << QSizeF(56, 336);
        QTest::newRow("upwards") << QList<QPointF> { { 300, 300 }, { 100, 50 } } << QRectF(82, 32, 236, 286)
                                 << QSizeF(236, 286);
    }

    void frames()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QRectF, drawn);
        QFETCH(QSizeF, finished);
        TextModel model;
        for (const QPointF& point : points)
            model.addPoint(point);
        QCOMPARE(QRectF(model.position(), model.size()), drawn);
        QCOMPARE(TextShapeItem::finishedSize(model.size()), finished);
    }

    void textAndResizeReports()
    {
        QQuickItem canvas;
        std::unique_ptr<IShape> text(ShapeFactory::getInstance().createItem(MoxelTypes::Text, &canvas));
        auto* item = qobject_cast<TextShapeItem*>(text.get());
        QVERIFY(item->isValid());
        QVERIFY(!item->hasContent());
        QSignalSpy changed(item, &IShape::textChanged);
        QSignalSpy resized(item, &IShape::resized);
        item->setText(item->text(), true);
        QCOMPARE(changed.count(), 0);
        // Besides the frame this call brings the editor's text. A changed frame is reported
        // through resized; the same frame is reported again only when the last argument is true,
        // as in the third call.
        item->resizeFinished(QPointF(10, 20), QSizeF(450, 60), QStringLiteral("<p>a</p>"));
        QCOMPARE(resized.count(), 1);
        // Same frame, new text: stored, nothing reported.
        item->resizeFinished(QPointF(10, 20), QSizeF(450, 60), QStringLiteral("<p>ab</p>"));
        QCOMPARE(resized.count(), 1);
        QCOMPARE(item->text(), QStringLiteral("<p>ab</p>"));
        item->resizeFinished(QPointF(10, 20), QSizeF(450, 60), QStringLiteral("<p>ab</p>"), true);
        QCOMPARE(resized.count(), 2);
        item->setText(QString(), false);
        QVERIFY(!item->isValid());
    }

    // A note's size covers the whole note and is fitted to its height between 8 and 240.
    void postItFontFitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // The expected sizes are ranges because the result depends on the fonts of the machine.
        // Only the first and last rows are exact, since there the limits of 240 and 8 decide and
        // not the measured height.
        QTest::newRow("one word, tall note") << "Hi" << 10000.0 << 240 << 240;
        QTest::newRow("one word") << "Hi" << 260.0 << 60 << 239;
        QTest::newRow("a paragraph") << QString("word ").repeated(60) << 260.0 << 9 << 60;
        QTest::newRow("far too much") << QString("word ").repeated(5000) << 260.0 << 8 << 8;
    }

    void postItFontFitting()
    {
        QFETCH(QString, text);
        QFETCH(double, height);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        auto [item, editor] = bound(MoxelTypes::PostIt, "<p>" + text + "</p>");
        auto* note = qobject_cast<PostItShapeItem*>(item.get());
        const int size = note->fitFontSize(height);
        QVERIFY2(size >= minimum && size <= maximum, qPrintable(QString::number(size)));
        QCOMPARE(note->fontSize(), size);
        QTextDocument* document = note->document();
        // Every character has the size, and it is the largest that fits.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                QCOMPARE(qRound(it.fragment().charFormat().fontPointSize()), size);
        // At 8 points the text may still be too high, because the fit goes no smaller; above that
        // it has to fit. In the same way no larger size is tried once 240 is reached.
        if (size > 8)
            QVERIFY(document->size().height() <= height);
        if (size < 240) {
            std::unique_ptr<QTextDocument> larger(document->clone());
            // Where lines break depends on the width, so the copy needs the note's text width;
            // otherwise its height at size + 1 would say nothing about the note. Working on a
            // clone leaves the note itself unchanged.
            larger->setTextWidth(document->textWidth());
            QTextCursor all(larger.get());
            all.select(QTextCursor::Document);
            QTextCharFormat format;
            format.setFontPointSize(size + 1);
            all.mergeCharFormat(format);
            QVERIFY(larger->size().height() > height);
        }
    }

    void postItSizeCoversTheWholeNote()
    {
        auto [item, editor] = bound(MoxelTypes::PostIt, "<p>first words</p><p>second</p>");
        auto* note = qobject_cast<PostItShapeItem*>(item.get());
        // Selects only "first", yet the size has to reach the second paragraph: "second" starts at
        // position 12, and position 14 below lies inside it. In a plain text box the same call
        // would change the selection alone.
        note->setSelectionStart(0);
        note->setSelectionEnd(5);
        QSignalSpy size(note, &TextShapeItem::fontSizeChanged);
        note->setFontSize(20);
        QCOMPARE(size.count(), 1);
        note->setFontSize(20);
        QCOMPARE(size.count(), 1);
        QCOMPARE(formatAt(note->document(), 14).fontPointSize(), 20.0);
    }

    void jsonRoundTripThroughTheFactory_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("background");
        QTest::newRow("text") << QByteArray(R"({"uuid": "{6a1f0c4e-8f4e-4a57-9d39-5b1f7c2d0e11}", "type": 15,
            "position": {"x": 10, "y": 20}, "size": {"width": 450, "height": 60}, "text": "<p><b>Agenda</b> \u00e9\u4e2d</p>",
            "backgroundcolor": 0})") << "TextModel" << 0;
        // The colour is stored as a signed number: -1 has all 32 bits set, which as a QRgb is
        // opaque white, 0xffffffff.
        QTest::newRow("post-it white") << QByteArray(R"({"uuid": "{6a1f0c4e-8f4e-4a57-9d39-5b1f7c2d0e12}", "type": 16,
            "position": {"x": 1, "y": 2}, "size": {"width": 300, "height": 300}, "text": "note", "backgroundcolor": -1})")
                                       << "PostItModel" << -1;
        // The key is missing here, and the model has to write 0 for it, not leave it out.
        QTest::newRow("post-it without colour") << QByteArray(R"({"uuid": "{6a1f0c4e-8f4e-4a57-9d39-5b1f7c2d0e13}", "type": 16,
            "position": {"x": 1, "y": 2}, "size": {"width": 300, "height": 300}, "text": "note"})") << "PostItModel" << 0;
    }

    void jsonRoundTripThroughTheFactory()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, className);
        QFETCH(int, background);
        const QJsonObject source = QJsonDocument::fromJson(json).object();
        std::unique_ptr<ShapeModel> model(ShapeFactory::getInstance().create(source));
        QVERIFY(model);
        QCOMPARE(QString::fromLatin1(model->metaObject()->className()), className);
        QJsonObject written;
        model->toJson(written);
        QCOMPARE(written.value("text"), source.value("text"));
        QCOMPARE(written.value("backgroundcolor").toInt(), background);
        QCOMPARE(written.value("uuid"), source.value("uuid"));
        // A second trip starts from the model's own output. Comparing the two written objects as a
        // whole shows that nothing more is lost or added once a shape has been saved.
        std::unique_ptr<ShapeModel> again(ShapeFactory::getInstance().create(written));
        QVERIFY(again);
        QJsonObject rewritten;
        again->toJson(rewritten);
        QCOMPARE(rewritten, written);
        QCOMPARE(static_cast<TextModel*>(again.get())->backgroundColor().rgba(), QRgb(background));
    }

    // A picture, a style sheet and a background named by another hub's text point at a listener
    // here. A plain rich-text edit asks for them; a text box, bound to the same edit, never does.
    void textFromOtherHubsMakesNoRequest()
    {
        // The plain edit asks its own listener, so that its later requests count for nothing here.
        QTcpServer control;
        QTcpServer listener;
        QVERIFY(control.listen(QHostAddress::LocalHost));
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const auto html = [](quint16 port) {
            const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
            return "<html><head><link rel=\"stylesheet\" href=\"" + base + "style.css\"></head><body>"
                + "<p style=\"background-image: url(" + base + "back.png)\">before<img src=\"" + base
                + "picture.png\" width=\"40\" height=\"40\">after <a href=\"" + base + "link\">link</a></p></body></html>";
        };

        // The counter-check: a plain edit given the same page must ask for its resources. Without
        // it, silence on the other listener might only mean that this page never causes a request.
        std::unique_ptr<QQuickItem> plain(qobject_cast<QQuickItem*>(m_component->create()));
        plain->setProperty("text", html(control.serverPort()));
        QTRY_VERIFY_WITH_TIMEOUT(control.hasPendingConnections() || control.waitForNewConnection(10), 10000);

        const QString hostile = html(listener.serverPort());
        QQuickItem canvas;
        TextModel* model = new TextModel;
        model->setText(hostile);
        std::unique_ptr<IShape> text(ShapeFactory::getInstance().createItem(model, &canvas));
        auto* item = qobject_cast<TextShapeItem*>(text.get());
        std::unique_ptr<QQuickItem> editor(qobject_cast<QQuickItem*>(m_component->create()));
        item->setTarget(editor.get());
        // First the stored text is shown when the editor is bound, then this live text is applied.
        // The added space makes the two differ, so the second cannot pass as no change.
        item->setText(hostile + QStringLiteral(" "), false);
        const QString base = QStringLiteral("127.0.0.1:%1").arg(listener.serverPort());
        const QString shown = item->document()->toHtml();
        // The address is searched for without its scheme, and the link's target counts too. The
        // plain text below shows that the link's words stay while the picture leaves nothing
        // behind, not even a placeholder.
        QVERIFY2(!shown.contains(base), qPrintable(shown));
        QCOMPARE(item->document()->toPlainText().trimmed(), QStringLiteral("beforeafter link"));
        QVERIFY(!item->textItem()->property("text").toString().contains(base));

        // A request of the test's own, made by a plain edit after the text box: once the control
        // listener has it, a request of the text box's would have arrived too.
        std::unique_ptr<QQuickItem> marker(qobject_cast<QQuickItem*>(m_component->create()));
        marker->setProperty("text", QStringLiteral("<img src=\"http://127.0.0.1:%1/marker.png\">").arg(control.serverPort()));
        // Keeps the accepted sockets across the repeated checks, since a request may arrive after
        // its connection. Declared after control, the list is destroyed before it; the server is
        // the sockets' parent and would otherwise delete them first.
        std::vector<std::unique_ptr<QTcpSocket>> asked;
        QVERIFY(QTest::qWaitFor(
            [&] {
                while (control.hasPendingConnections() || control.waitForNewConnection(0))
                    asked.emplace_back(control.nextPendingConnection());
                // The first plain edit may connect to the same listener, so the marker is
                // recognised by its path and not by a connection alone. peek() leaves the bytes in
                // the socket, so a request that comes in pieces is seen whole on a later pass.
                return std::any_of(asked.begin(), asked.end(), [](const std::unique_ptr<QTcpSocket>& socket) {
                    return socket->peek(4096).contains("GET /marker.png");
                });
            },
            10000));
        QVERIFY(!listener.hasPendingConnections() && !listener.waitForNewConnection(0));
    }

    // A text from another hub that Qt's reader or line layout would take seconds over (their time
    // grows with the square of nesting, list length and runs without a break) is refused at once
    // with a warning: a live text leaves the box as it was, a stored one is not shown but kept.
    // Texts within the limits are shown.
    void textsBeyondAFrameAreRefused_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("shown");
        // One pair of tags, <b> and </b>, takes 7 bytes, so 60000 bytes make 60000 / 7 = 8571
        // levels of nesting.
        const auto nestedBold = [](int bytes) {
            const int depth = bytes / 7;
            return QStringLiteral("<b>").repeated(depth) + QStringLiteral("deep") + QStringLiteral("</b>").repeated(depth);
        };
        const auto paragraph = [](const QString& text) { return QStringLiteral("<p>") + text + QStringLiteral("</p>"); };
        QTest::newRow("250 KB in one run") << paragraph(QString(250000, QLatin1Char('x'))) << false;
        QTest::newRow("60 KB of nested bold") << nestedBold(60000) << false;
        QTest::newRow("240 KB of nested bold") << nestedBold(240000) << false;
        QTest::newRow("3,000 list items") << QStringLiteral("<ul>") + QStringLiteral("<li>item").repeated(3000) << false;
        QTest::newRow("499 list items") << QStringLiteral("<ul>") + QStringLiteral("<li>item").repeated(499) << true;
        QTest::newRow("40,000 characters of words") << paragraph(QStringLiteral("words ").repeated(6667)) << false;
        QTest::newRow("1,001 characters without a break")
            << paragraph(QStringLiteral("before ") + QString(1001, QLatin1Char('x')) + QStringLiteral(" after")) << false;
        // This row and the one before mark the exact limit: a run of 1000 characters without a
        // break is shown, one of 1001 is refused. The spaces around the run end it, so "before"
        // and "after" do not count.
        QTest::newRow("1,000 characters without a break")
            << paragraph(QStringLiteral("before ") + QString(1000, QLatin1Char('x')) + QStringLiteral(" after")) << true;
        QTest::newRow("1,000 characters across formats")
            << paragraph(QString(500, QLatin1Char('x')) + QStringLiteral("<b>") + QString(500, QLatin1Char('y')) + QStringLiteral("</b>"))
            << true;
        // 25,000 characters of words pass while the 40,002 of the row above (6667 times 6) are
        // refused, so the limit for such text lies between the two.
        QTest::newRow("5,000 words") << paragraph(QStringLiteral("word ").repeated(5000)) << true;
        QTest::newRow("20,000 ideographs, each a place to break") << paragraph(QString(20000, QChar(0x4e2d))) << true;
        // What the editor writes for 75 formatted paragraphs.
        QTextDocument written;
        QTextCursor cursor(&written);
        for (int i = 0; i < 75; ++i) {
            // A new document already has one empty block. Inserting another before the first item
            // would leave an empty paragraph at the top.
            if (i > 0)
                cursor.insertBlock();
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            cursor.insertText(QStringLiteral("Item %1 ").arg(i), bold);
            QTextCharFormat red;
            red.setForeground(QColor(Qt::red));
            cursor.insertText(QStringLiteral("of the agenda, with notes"), red);
        }
        QTest::newRow("75 paragraphs from the editor") << written.toHtml() << true;
    }

    void textsBeyondAFrameAreRefused()
    {
        QFETCH(QString, html);
        QFETCH(bool, shown);
        const QString earlier = QStringLiteral("<p>earlier</p>");
        auto [item, editor] = boundText(earlier);
        const QString earlierShown = item->textItem()->property("text").toString();
        QSignalSpy textChanged(item.get(), &IShape::textChanged);
        if (!shown) {
            // These lines also demand the warnings: Qt Test fails a test when an announced message
            // does not come. The first belongs to the live text, the second to the stored one.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Text for shape .* refused: "));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Text of shape .* not shown: "));
        }
        QElapsedTimer clock;
        clock.start();
        // As a live text command applies it, then as a stored item brings it.
        item->setText(html, false);
        auto* stored = new TextModel;
        stored->setText(html);
        std::unique_ptr<IShape> loaded(ShapeFactory::getInstance().createItem(stored, &m_canvas));
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed < 2000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
        QCOMPARE(textChanged.count(), 0);
        auto* loadedText = qobject_cast<TextShapeItem*>(loaded.get());
        QVERIFY(loadedText && loadedText->textItem());
        // Kept, whether shown or not: nothing of the board is lost.
        QCOMPARE(loadedText->text(), html);
        QVERIFY(loadedText->hasContent());
        if (shown) {
            QCOMPARE(item->text(), html);
            // The displayed text cannot be compared with html itself, since it need not be the
            // same markup; it is enough that it no longer shows the earlier text.
            QVERIFY(item->textItem()->property("text").toString() != earlierShown);
            QVERIFY(!loadedText->textItem()->property("text").toString().isEmpty());
        } else {
            QCOMPARE(item->text(), earlier);
            QCOMPARE(item->textItem()->property("text").toString(), earlierShown);
            QCOMPARE(item->document()->toPlainText(), QStringLiteral("earlier"));
            // The stored item had no earlier text to fall back on, so it displays nothing, while
            // its text() above still returns the refused html.
            QCOMPARE(loadedText->textItem()->property("text").toString(), QString());
        }
    }

    // A text from another hub reaches the bound editor's document in one edit, so that the
    // editor lays it out once rather than after every paragraph (a list of hundreds of items took
    // half a second).
    void aTextReachesTheEditorInOneEdit()
    {
        auto [item, editor] = boundText(QStringLiteral("<p>earlier</p>"));
        // contentsChange is sent for each edit of the document, so its count shows how many steps
        // the new text took. The block count of exactly 400 shows that the earlier paragraph was
        // replaced and not kept in front.
        QSignalSpy changes(item->document(), &QTextDocument::contentsChange);
        item->setText(QStringLiteral("<ul>") + QStringLiteral("<li>item").repeated(400) + QStringLiteral("</ul>"), false);
        QCOMPARE(item->document()->blockCount(), 400);
        // A few (the old text goes, the new one comes), not one for each item.
        QVERIFY2(changes.count() < 10, qPrintable(QStringLiteral("%1 changes").arg(changes.count())));
    }

    // An HTML file loaded into a box: decoded by its declared charset, through the allow-list; a
    // name that reaches no regular file changes only the address.
    void loadingAFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("note.html");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // \xe9 is the single byte for an e with acute accent in ISO 8859-1 and would be invalid on
        // its own in UTF-8, so the text comes out right only if the declared charset is used. The
        // picture names an endless device, which must not be read.
        file.write("<html><head><meta charset=\"iso-8859-1\"></head><body><p>caf\xe9<img src=\"/dev/zero\"></p></body></html>");
        file.close();
        auto [item, editor] = boundText("<p>x</p>");
        QSignalSpy urlChanged(item.get(), &TextShapeItem::fileUrlChanged);
        QSignalSpy textChanged(item.get(), &IShape::textChanged);
        item->setFileUrl(QUrl::fromLocalFile(path));
        QCOMPARE(urlChanged.count(), 1);
        QCOMPARE(textChanged.count(), 1);
        QCOMPARE(item->document()->toPlainText(), QStringLiteral("caf\u00e9"));
        QVERIFY(!item->document()->isModified());

        const QString fifo = folder.filePath("fifo.html");
        // A plain open of a FIFO for reading waits until someone opens it for writing, and nobody
        // does here. A loader that did not first check for a regular file would hang the test.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        item->setFileUrl(QUrl::fromLocalFile(fifo));
        item->setFileUrl(QUrl::fromLocalFile(folder.filePath("missing.html")));
        // One change for the good file and one each for the FIFO and the missing file; the text
        // changed only with the first.
        QCOMPARE(urlChanged.count(), 3);
        QCOMPARE(textChanged.count(), 1);
    }

private:
    // Owns a shape and the editor it formats, since the item works on the editor's document and
    // both have to live through the test. The editor is declared last and so is destroyed first,
    // before the item bound to it.
    struct Bound
    {
        std::unique_ptr<TextShapeItem> item;
        std::unique_ptr<QQuickItem> editor;
    };

    // Sets the text before the target, so that binding brings a text already stored into the
    // editor, and returns both objects to the caller. The type must be one whose item is a
    // TextShapeItem, such as Text or PostIt: for another the cast gives null and the next line
    // would use it.
    Bound bound(MoxelTypes::ShapeType type, const QString& html)
    {
        Bound result;
        result.item.reset(qobject_cast<TextShapeItem*>(ShapeFactory::getInstance().createItem(type, &m_canvas)));
        result.item->setText(html, false);
        result.editor.reset(qobject_cast<QQuickItem*>(m_component->create()));
        result.item->setTarget(result.editor.get());
        return result;
    }

    Bound boundText(const QString& html) { return bound(MoxelTypes::Text, html); }

    // QTextCursor::charFormat() gives the format of the character just before the position, so
    // position n reports character n - 1, counted from 0. At the start of a paragraph, where
    // nothing comes before, it gives that of the first character.
    static QTextCharFormat formatAt(QTextDocument* document, int position)
    {
        QTextCursor cursor(document);
        cursor.setPosition(position);
        return cursor.charFormat();
    }

    static int weightAt(QTextDocument* document, int position) { return formatAt(document, position).fontWeight(); }

    QQmlEngine m_engine;
    std::unique_ptr<QQmlComponent> m_component;
    QQuickItem m_canvas;
};

TESSARY_TEST_MAIN(TestTextShapes, QGuiApplication)
#include "tst_textshapes.moc"
