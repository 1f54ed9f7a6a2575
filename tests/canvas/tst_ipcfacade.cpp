/*
 * Tests IPCFacade at two levels: alone in the process, by calling its methods and recording which
 * signals come out, and inside a QML viewer whose web page exchanges requests and answers with it.
 * SignalRecorder is the shared instrument: it keeps the order of signal names and, separately, the
 * arguments of those that carry one. The table-driven tests build a fresh facade per row, so no
 * state passes between them. The viewer test starts the page service first, then writes the
 * settings, then creates the view, and finally compares what the page reported back to the service
 * with what was asked.
 */
#include "canvas/IPCFacade.h"

#include "app/AppConfiguration.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/WebEngineTestSupport.h"
#include "ui/native/DocumentWebProfile.h"
#include "whiteboard/shapes/MoxelTypes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonValue>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// Every signal of an object by name, in the order emitted, with its arguments.
class SignalRecorder : public QObject
{
    Q_OBJECT

public:
    // The source has to exist already, because its signals are looked up once through its
    // meta-object. Whatever it emitted before this constructor ran is not recorded, which the
    // tests use to keep their own set-up calls out of the list.
    explicit SignalRecorder(QObject* source)
    {
        const QMetaObject* meta = source->metaObject();
        // The connect overload for a signal known only as a QMetaMethod needs the slot as a
        // QMetaMethod too, hence the lookup of record() by its signature. Renaming the slot or
        // giving it parameters means changing this string as well.
        const QMetaMethod record = staticMetaObject.method(staticMetaObject.indexOfSlot("record()"));
        // Starting after QObject's own methods leaves out destroyed and objectNameChanged.
        // Property change signals of the source are still recorded, so an unexpected
        // isPortraitChanged would make an exact comparison of names fail.
        for (int index = QObject::staticMetaObject.methodCount(); index < meta->methodCount(); ++index) {
            const QMetaMethod method = meta->method(index);
            if (method.methodType() == QMetaMethod::Signal)
                connect(source, method, this, record);
        }
        // The arguments come from spies of the signals that carry some.
        for (const char* signal : { SIGNAL(userPresences(QString)), SIGNAL(currentDocumentPage(int)), SIGNAL(pageCount(int)),
                                    SIGNAL(setCurrentDocumentPage(int)), SIGNAL(setPresentationMode(int)) })
            m_spies.emplace_back(std::make_unique<QSignalSpy>(source, signal));
    }

    // May be cleared between the steps of a test. Clearing it does not touch the spies, so
    // argumentsOf() still returns the values since construction.
    QStringList names;

    // Returns the first argument of each recorded emission, oldest first. A signal for which the
    // constructor made no spy gives an empty list, just like one that was never emitted.
    QVariantList argumentsOf(const char* name) const
    {
        // The spy holds a full signature such as "pageCount(int)", so the bare name is matched as
        // a prefix. This works while no spied name is the beginning of another.
        QVariantList all;
        for (const auto& spy : m_spies)
            if (spy->signal().startsWith(name))
                for (const QList<QVariant>& call : *spy)
                    all.append(call.value(0));
        return all;
    }

public slots:
    // One slot serves all the signals, so the name has to be found from the sender and the signal
    // index, which Qt provides only while a slot is being run by a signal. The name comes without
    // its parameter list.
    void record() { names.append(QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name())); }

private:
    // QSignalSpy is a QObject and cannot be copied, so the vector holds pointers to the spies.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

} // namespace

// The web-channel object of office-document pages: its own rules (portrait, the presence check
// and the demonstration button, the order after a presentation, the delayed position) and the
// real viewer with a page that talks to it over the web channel.
class TestIPCFacade : public QObject
{
    Q_OBJECT

    PeerProcess m_pages;
    // Working folder handed to the page service; QTemporaryDir deletes it on destruction.
    QTemporaryDir m_folder;
    QString m_service;
    // A member and not a local, because a failing QVERIFY returns from the test at once;
    // cleanupTestCase() can then still destroy the view before the service stops.
    std::unique_ptr<QQuickView> m_view;

    // Asks the service for its request log and keeps the paths under "/seen/", with that prefix of
    // six characters cut off: "/seen/setCurrentDocumentPage/5" becomes "setCurrentDocumentPage/5".
    // Repeated requests stay in the list, in the order of the log.
    QStringList seenByThePage()
    {
        QStringList seen;
        const QJsonArray all = PeerProcess::control(m_pages.port("control"), "GET", "/requests").toArray();
        for (const QJsonValue& value : all) {
            const QString path = value.toObject().value("path").toString();
            if (path.startsWith(QLatin1String("/seen/")))
                seen.append(path.mid(6));
        }
        return seen;
    }

private slots:
    void startValues()
    {
        IPCFacade facade;
        QCOMPARE(facade.isPortrait(), true);
        QCOMPARE(facade.isPPTX(), false);
    }

    // The changes column counts from the starting value, which is portrait. So 800 by 600 gives
    // one change and 600 by 800 gives none, while 700 by 700 counts as a change because portrait
    // needs a height greater than the width.
    void pageDimensions_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<int>("changes");
        QTest::newRow("landscape") << 800 << 600 << false << 1;
        QTest::newRow("portrait, as it starts") << 600 << 800 << true << 0;
        QTest::newRow("square is not portrait") << 700 << 700 << false << 1;
    }

    void pageDimensions()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, portrait);
        QFETCH(int, changes);
        IPCFacade facade;
        QSignalSpy changed(&facade, &IPCFacade::isPortraitChanged);
        facade.onGetPageDimensions(width, height);
        QCOMPARE(facade.isPortrait(), portrait);
        QCOMPARE(changed.count(), changes);
        // The same size a second time must leave the count where it was.
        facade.onGetPageDimensions(width, height);
        QCOMPARE(changed.count(), changes);
    }

    void writesAnnounceOnlyChanges()
    {
        IPCFacade facade;
        QSignalSpy pptx(&facade, &IPCFacade::isPPTXChanged);
        facade.setIsPPTX(false);
        facade.setIsPPTX(true);
        facade.setIsPPTX(true);
        QCOMPARE(pptx.count(), 1);
        QSignalSpy portrait(&facade, &IPCFacade::isPortraitChanged);
        facade.setIsPortrait(true);
        QCOMPARE(portrait.count(), 0);
    }

    // An empty warning means that no message is expected. For a presentation the button signal
    // comes before the relayed text, and only with exactly two entries in a users list; text that
    // is not a JSON object, or lacks users, is not relayed at all. For other documents the text is
    // passed on without being parsed, so even invalid JSON gets through.
    void presences_data()
    {
        QTest::addColumn<bool>("pptx");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("emitted");
        QTest::addColumn<QString>("warning");
        const QString two = R"({"fileUUID":"f-1","users":[{"hubId":"a","page":1},{"hubId":"b","page":3}]})";
        QTest::newRow("presentation, two hubs") << true << two << QStringList { "showDemonstrationButton", "userPresences" } << QString();
        QTest::newRow("presentation, one hub") << true << R"({"users":[{"hubId":"a","page":1}]})" << QStringList { "userPresences" } << QString();
        QTest::newRow("presentation, three hubs") << true << R"({"users":[{"hubId":"a"},{"hubId":"b"},{"hubId":"c"}]})"
                                                  << QStringList { "userPresences" } << QString();
        // An object with two members must not be taken for a list of two hubs: the text is
        // relayed, the button stays away.
        QTest::newRow("presentation, users not a list") << true << R"({"users":{"a":1,"b":2}})" << QStringList { "userPresences" } << QString();
        QTest::newRow("presentation, not JSON") << true << "<b>hubs</b>" << QStringList() << "No object in json";
        QTest::newRow("presentation, a JSON list") << true << "[1,2]" << QStringList() << "No object in json";
        QTest::newRow("presentation, no users") << true << R"({"fileUUID":"f-1"})" << QStringList() << "Some expected field is not in the json";
        QTest::newRow("other document, any text") << false << "<b>not JSON</b>" << QStringList { "userPresences" } << QString();
        QTest::newRow("other document, two hubs") << false << two << QStringList { "userPresences" } << QString();
    }

    void presences()
    {
        QFETCH(bool, pptx);
        QFETCH(QString, text);
        QFETCH(QStringList, emitted);
        QFETCH(QString, warning);
        IPCFacade facade;
        // Set before the recorder exists, otherwise isPPTXChanged would appear at the front of the
        // names in the presentation rows.
        facade.setIsPPTX(pptx);
        SignalRecorder recorder(&facade);
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("WARN \\] IPCFacade::onUserPresences " + warning));
        facade.onUserPresences(text);
        QCOMPARE(recorder.names, emitted);
        if (emitted.contains("userPresences"))
            QCOMPARE(recorder.argumentsOf("userPresences"), QVariantList { text });
    }

    // Each call passes its value on as the one signal it stands for.
    void callsAndSignals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QStringList>("emitted");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("page loaded") << QByteArray("onDocumentLoadFinished") << QVariant() << QStringList { "documentLoadedFinished" } << QVariant();
        QTest::newRow("page shown") << QByteArray("onGetCurrentDocumentPage") << QVariant(4) << QStringList { "currentDocumentPage" } << QVariant(4);
        QTest::newRow("page count") << QByteArray("onGetPageCount") << QVariant(12) << QStringList { "pageCount" } << QVariant(12);
        QTest::newRow("presentation start") << QByteArray("onPresentationStart") << QVariant() << QStringList { "presentationStart" } << QVariant();
        // The order matters here: the end is announced first, and then the facade itself asks for
        // the page and the count.
        QTest::newRow("presentation end, then both asked again")
            << QByteArray("onPresentationEnd") << QVariant() << QStringList { "presentationEnd", "getCurrentDocumentPage", "getPageCount" } << QVariant();
        QTest::newRow("ask page") << QByteArray("sendGetCurrentDocumentPage") << QVariant() << QStringList { "getCurrentDocumentPage" } << QVariant();
        QTest::newRow("ask count") << QByteArray("sendGetPageCount") << QVariant() << QStringList { "getPageCount" } << QVariant();
        QTest::newRow("go to page") << QByteArray("sendSetCurrentDocumentPage") << QVariant(7) << QStringList { "setCurrentDocumentPage" } << QVariant(7);
        QTest::newRow("editing") << QByteArray("setEditingMode") << QVariant() << QStringList { "setPresentationMode" } << QVariant(0);
        QTest::newRow("presenting") << QByteArray("setPresentingMode") << QVariant() << QStringList { "setPresentationMode" } << QVariant(1);
        QTest::newRow("watching") << QByteArray("setWatchingMode") << QVariant() << QStringList { "setPresentationMode" } << QVariant(2);
        QTest::newRow("end demonstration") << QByteArray("sendEndDemonstrationMode") << QVariant() << QStringList { "endDemonstrationMode" } << QVariant();
        QTest::newRow("ask dimensions") << QByteArray("sendGetPageDimensions") << QVariant() << QStringList { "getPageDimensions" } << QVariant();
    }

    void callsAndSignals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QVariant, argument);
        QFETCH(QStringList, emitted);
        QFETCH(QVariant, value);
        IPCFacade facade;
        SignalRecorder recorder(&facade);
        // Calling by name goes through the meta-object, so a method that is no longer a slot or
        // invokable makes the call return false and the row fail.
        const bool called = argument.isValid() ? QMetaObject::invokeMethod(&facade, method, Q_ARG(int, argument.toInt()))
                                               : QMetaObject::invokeMethod(&facade, method);
        QVERIFY(called);
        QCOMPARE(recorder.names, emitted);
        // The value belongs to the first signal of the row. Comparing with a one-element list also
        // shows that it was emitted once.
        if (value.isValid())
            QCOMPARE(recorder.argumentsOf(emitted.first().toLatin1()), QVariantList { value });
    }

    // Every request waits its own second; a facade gone before its second sends nothing.
    void presentationPositionIsDelayed()
    {
        // Destroyed while its request is still pending, and the waiting further down runs the
        // event loop past the moment it would have fired.
        auto gone = std::make_unique<IPCFacade>();
        gone->sendSendPresentationPosition();
        gone.reset();

        IPCFacade facade;
        QElapsedTimer clock;
        // Started before the first request, so the time measured for it can be longer than the
        // real delay but not shorter.
        clock.start();
        // When each was sent, as it was: a busy machine can only make them later.
        QList<qint64> sentAt;
        connect(&facade, &IPCFacade::sendPresentationPosition, &facade, [&] { sentAt.append(clock.elapsed()); });
        facade.sendSendPresentationPosition();
        // The second request a while later, however long that turns out to be.
        QTest::qWait(200);
        // Read before the second request for the same reason. If the wait really took 230 ms, the
        // second signal may come no earlier than 230 ms plus the delay.
        const qint64 secondAskedAt = clock.elapsed();
        facade.sendSendPresentationPosition();
        // Two signals are required, so a second request that replaced or restarted the first would
        // time out here.
        QTRY_COMPARE_WITH_TIMEOUT(sentAt.size(), 2, 10000);
        QVERIFY2(sentAt.at(0) >= IPCFacade::presentationPositionDelayMs, QByteArray::number(sentAt.at(0)));
        QVERIFY2(sentAt.at(1) >= secondAskedAt + IPCFacade::presentationPositionDelayMs,
                 QByteArray::number(sentAt.at(1)) + " ms, the second asked at " + QByteArray::number(secondAskedAt));
    }

    // The real viewer with a page of the service that uses the channel object: every request
    // reaches the page and every answer of the page reaches QML, the presence message unchanged.
    void theViewersPageTalksThroughTheChannel()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(startDocumentPages(m_pages, m_folder.path()));
        m_service = QStringLiteral("https://127.0.0.1:") + QString::number(m_pages.port("https"));
        {
            // The inner block ends the life of the QSettings object, which writes its changes to
            // disk on destruction, before the configuration is asked for the host below.
            QSettings file(AppConfiguration::defaultFilePath(), QSettings::IniFormat);
            file.setValue(QStringLiteral("rest/host"), m_service + QStringLiteral("/canvas/api"));
        }
        // As start-up does: the viewer's profiles start with the service of the settings.
        DocumentWebProfile::setDefaultServiceUrl(QUrl(AppConfiguration::instance().restHost()));
        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(QUrl::fromLocalFile(sourceTree() + QStringLiteral("/tests/ui/data/DocumentViewerHarness.qml")));
        QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors().first().toString()));
        m_view->resize(1280, 800);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));

        // A hub name with markup in it: the page's texts are data, passed on as they came.
        const QString presences = R"({"fileUUID":"f-1","users":[{"hubId":"a","page":1},{"hubId":"<img src=x>","page":3}]})";
        QUrlQuery query;
        // The JSON holds quotes, braces and an equals sign, so it is percent-encoded to travel as
        // one query value. The comparison with the original text further down shows that it came
        // back unchanged.
        query.addQueryItem(QStringLiteral("presences"), QString::fromUtf8(QUrl::toPercentEncoding(presences)));
        const QString address = m_service + QStringLiteral("/channel?") + query.toString(QUrl::FullyEncoded);
        QVariant made;
        // Functions defined in QML take and return QVariant, so the arguments are wrapped in it
        // and the viewer is unpacked from the result.
        QMetaObject::invokeMethod(m_view->rootObject(), "makeViewer", Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, address),
                                  Q_ARG(QVariant, QStringLiteral("test-token")));
        QObject* viewer = made.value<QObject*>();
        QVERIFY(viewer);
        auto* ipc = viewer->findChild<IPCFacade*>(QStringLiteral("ipc"));
        QVERIFY2(ipc, "the viewer holds the program's own channel object");
        // Set before the page can connect, as the document window does.
        ipc->setIsPPTX(true);
        // Created after setIsPPTX(), so the names begin with what the page causes.
        SignalRecorder recorder(ipc);

        QTRY_VERIFY_WITH_TIMEOUT(recorder.names.contains("documentLoadedFinished"), 30000);
        QTRY_VERIFY(!viewer->property("loadingCoverShown").toBool());
        QCOMPARE(recorder.names, (QStringList { "showDemonstrationButton", "userPresences", "documentLoadedFinished" }));
        QCOMPARE(recorder.argumentsOf("userPresences"), QVariantList { presences });

        recorder.names.clear();
        ipc->sendGetPageDimensions();
        // The facade starts as portrait, so a change to false shows that the page's dimensions
        // have arrived.
        QTRY_COMPARE_WITH_TIMEOUT(ipc->isPortrait(), false, 10000);

        ipc->sendGetPageCount();
        // The spies are never cleared, so this also requires that the page has reported its count
        // exactly once so far.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.argumentsOf("pageCount"), QVariantList { 12 }, 10000);
        ipc->sendSetCurrentDocumentPage(5);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.argumentsOf("currentDocumentPage"), QVariantList { 5 }, 10000);

        recorder.names.clear();
        ipc->setPresentingMode();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.names.contains("presentationStart"), 10000);
        // Cleared so that the next step can count its signals from zero.
        recorder.names.clear();
        ipc->setWatchingMode();
        // The end of the presentation asks for the page and the count again, and the page answers.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.names.size(), 6, 10000);
        QCOMPARE(recorder.names.mid(0, 4), (QStringList { "setPresentationMode", "presentationEnd", "getCurrentDocumentPage", "getPageCount" }));
        // The two answers may arrive in either order, so they are compared as a set, unlike the
        // four signals before them.
        QCOMPARE(QSet<QString>(recorder.names.begin() + 4, recorder.names.end()), (QSet<QString> { "currentDocumentPage", "pageCount" }));
        // The page number has been reported before, hence the last value; it is still 5, as set
        // above.
        QCOMPARE(recorder.argumentsOf("currentDocumentPage").last(), QVariant(5));

        ipc->sendSendPresentationPosition();
        ipc->sendEndDemonstrationMode();
        QVERIFY(QMetaObject::invokeMethod(ipc, "hideDemonstrationButton"));
        // What the page told the service it received since it was loaded, with the argument after
        // a slash. Only presence is checked, not order, and the position request arrives late
        // because of its delay, so the log is polled.
        const QStringList expected { "getPageDimensions", "getPageCount", "setCurrentDocumentPage/5", "setPresentationMode/1",
                                     "setPresentationMode/2", "getCurrentDocumentPage", "showDemonstrationButton",
                                     "sendPresentationPosition", "endDemonstrationMode", "hideDemonstrationButton" };
        QVERIFY(PeerProcess::waitUntil([&] {
            const QStringList seen = seenByThePage();
            for (const QString& request : expected)
                if (!seen.contains(request))
                    return false;
            return true;
        }, 15000));
    }

    // The view goes first, so that its page is not left running against a stopped service.
    void cleanupTestCase()
    {
        m_view.reset();
        m_pages.stop();
    }
};

// The callback registers the types that QML needs by name; MoxelTypes is uncreatable there, which
// gives QML its enums without letting it make instances.
int main(int argc, char* argv[])
{
    return webEngineTestMain<TestIPCFacade>(argc, argv, [] {
        qmlRegisterUncreatableMetaObject(MoxelTypes::staticMetaObject, "Moxel", 1, 0, "MoxelTypes", QString());
        DocumentWebProfile::registerQmlType();
        IPCFacade::registerQmlType();
    });
}

#include "tst_ipcfacade.moc"
