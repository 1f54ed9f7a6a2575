// The hub controller as QML and the other classes see it, without peers: the QML type and its
// enums, the names of its interface, the writers that compare first, the hub server's events
// passed on, each flow built and run alone, a file acceptance that could not go, and the call, join
// and invitation operations without a messenger.

#include "app/AppConfiguration.h"
#include "app/ManualClock.h"
#include "hub/CallFlow.h"
#include "hub/HubConnectionManager.h"
#include "hub/InvitationFlow.h"
#include "hub/PresentationFlow.h"
#include "hub/SignInFlow.h"
#include "hub/WorkspaceFlow.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/FakeCallBridge.h"
#include "tests/hub/SignalRecorder.h"
#include "xmpp/XMPPMessenger.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using H = HubConnectionManager;

// Drives one HubConnectionManager in this process and checks what comes out of it: its properties,
// its signals and the operations its call bridge notes down. A fresh controller, messenger and
// bridge are built around every test function and data row, so no status carries over. Input comes
// from QML, from property writes or from signals emitted on the messenger, which is never signed
// in. Results are read straight after each call, without an event loop, so the checks also pin
// that these paths answer synchronously. Time moves just where a ManualClock is advanced.
class TestHubController : public QObject
{
    Q_OBJECT

private:
    // The controller is handed raw pointers to the messenger and the bridge, so both must outlive
    // it. It is declared last so that implicit destruction, which runs in reverse order, also
    // takes it down first.
    std::unique_ptr<XMPPMessenger> m_messenger;
    std::unique_ptr<FakeCallBridge> m_bridge;
    std::unique_ptr<H> m_controller;

private slots:
    // Qt Test runs this once before the first test. The registration lasts for the process, and
    // the "import Hub 1.0" in qmlSeesTheController fails without it.
    void initTestCase() { H::registerQmlType(); }

    void init()
    {
        m_messenger = std::make_unique<XMPPMessenger>();
        m_bridge = std::make_unique<FakeCallBridge>();
        // The null collaborators keep each test to what the controller can do with a messenger and
        // a call bridge alone. A test that needs another one must build its own controller.
        m_controller = std::make_unique<H>(nullptr, nullptr, m_messenger.get(), m_bridge.get(), nullptr, nullptr);
    }

    void cleanup()
    {
        // The controller goes first because it still holds the addresses of the other two. Qt Test
        // calls this after a failed test as well, so the next row starts from nothing.
        m_controller.reset();
        m_bridge.reset();
        m_messenger.reset();
    }

    // QML names the enums through the uncreatable type and drives the one instance through its
    // context property, the status writers included.
    void qmlSeesTheController()
    {
        QQmlEngine engine;
        // The property has to be set before create(), since the script looks the name up while the
        // object is being completed. The engine does not take ownership; the fixture still deletes
        // the controller.
        engine.rootContext()->setContextProperty(QStringLiteral("hubConnectionManager"), m_controller.get());
        QQmlComponent component(&engine);
        // Enum values are read through the type name ConnectionManager, while writes and calls go
        // through the instance name hubConnectionManager. Component.onCompleted runs inside
        // create(), so its effects can be checked as soon as create() returns.
        component.setData("import QtQml 2.15\nimport Hub 1.0\nQtObject {\n"
                          "  property int drop: ConnectionManager.CALL_STATUS_DROP\n"
                          "  property int fileInvited: ConnectionManager.WORKSPACE_STATUS_INVITE_FILE_INVITED\n"
                          "  Component.onCompleted: {\n"
                          "    hubConnectionManager.workspaceStatus = ConnectionManager.WORKSPACE_STATUS_REQUESTING\n"
                          "    hubConnectionManager.closeCall()\n"
                          "  }\n}\n",
                          QUrl());
        // The caller owns the root object that create() returns. It is null when the text does not
        // compile or a type is unknown, and errorString() then says why.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // The plain numbers pin the enum values themselves. Inserting an enumerator before
        // CALL_STATUS_DROP would shift it from 5 and fail here, even though the QML names still
        // resolve.
        QCOMPARE(object->property("drop").toInt(), 5);
        QCOMPARE(object->property("fileInvited").toInt(), 1);
        QCOMPARE(m_controller->workspaceStatus(), H::WORKSPACE_STATUS_REQUESTING);
        // Closing with no call under way still stops the local camera. The exact list also shows
        // that nothing else, such as a hang-up, was asked of the bridge.
        QCOMPARE(m_bridge->operations(), QStringList { "stopLocalCamera" });

        QQmlComponent created(&engine);
        created.setData("import Hub 1.0\nConnectionManager {}\n", QUrl());
        std::unique_ptr<QObject> refused(created.create());
        // The same type name that gives the enums must not give an object: QML could otherwise
        // make a second controller without the collaborators.
        QVERIFY(!refused);
    }

    // The names QML and the screens use, with the parameter types they take.
    void interfaceNames()
    {
        // The static meta-object is enough to look up names, so no instance is involved. Lookups
        // match normalised signatures: no spaces, no parameter names, and a const reference
        // written as the plain type. An entry added in any other form is not found.
        const QMetaObject& meta = H::staticMetaObject;
        const char* const signalNames[] = {
            "loginOk(QString)", "loginFullDone()", "servicesConnectionError()", "callStatusChanged()",
            "callhubidOtherpeerChanged(QString)", "callRefused(QString,int)", "callCameraChanged(QString,bool)",
            "workspacesRetrieved(QList<Plovant::HubWorkspaceInfo>)", "workspaceUpdated(Plovant::HubWorkspaceInfo,bool)",
            "workspaceOngoing(QString)", "workspaceFullJoining(QString)", "joinRequest(QString,QString)",
            "inviteRequest(QString,QString,QString)", "inviteRefused(QString,int)", "feedbackError(int)",
            "itemUpdated(QString,QString,qlonglong,qlonglong,QString,QString)", "undoRedoStatus(QString,bool,bool)",
            "inviteToFileReceived(QString,QString,QString,QString,QString,QString)", "closingFileReceived(QString,QString)",
            "uploadDocumentAlreadyExist(QString,QString,QString)", "pagePreviewError(QString,int)",
            "boardThumnailChanged(QString,QString,QString)", "boardCreatedSuccesfully(int)",
            "boardsOrderUpdated(QString,QList<Plovant::HubBoardInfo>)", "boardOpenReceived(QString,QString,Plovant::HubInfo)",
            "boardNameExists()", "submittingFeedbackChanged()", "workspaceInviteToFileStatusChanged()",
        };
        for (const char* signature : signalNames)
            QVERIFY2(meta.indexOfSignal(signature) >= 0, signature);
        // moc registers one more method for each default argument that can be left out. That is
        // why closeCall appears both with and without its bool, and both forms have to stay
        // callable.
        const char* const invokables[] = {
            "login()", "abortLogin()", "xmppConnect()", "setXmppHubName(QString)", "isConnectedToXMPPServers()",
            "callToHub(QString)", "closeCall(bool)", "closeCall()", "toogleCamera()", "acceptJoin(QString,QString,QString)",
            "rejectJoinByNotActive(QString)", "inviteToHub(QString,QString)", "acceptInvite(QString,QString,QString)",
            "submitFeedback(QString,QString,QString,QString,bool)", "submitFeedback(QString,QString,QString,QString)",
            "inviteToFile(QString,QString,QString,QString)", "closingFile(QString,QString,QString)",
            "uploadDocument(QString,QString,QString,bool)", "uploadDocument(QString,QString,QString)",
            "downloadDocument(QUrl,QString,QString)", "filePreviewInfo(QString,QString,int)", "filePreviewInfo(QString,QString)",
            "pagePreview(QString,int,QString)", "fileOpened(QString)",
            "sendWorkspaceViaEmail(QString,QString,QString,QString,QString,QString)", "updateBoard(QString,QString,QString,int)",
            "uploadThumbnail(QString,QString,QString)",
        };
        // A missing name gives index -1 and stops at the first condition. The method type then
        // tells a Q_INVOKABLE from a slot or a signal, so turning one of these into a slot fails
        // here.
        for (const char* signature : invokables)
            QVERIFY2(meta.indexOfMethod(signature) >= 0 && meta.method(meta.indexOfMethod(signature)).methodType() == QMetaMethod::Method,
                     signature);
        // An unknown name gives index -1 and an invalid property, which reports itself as not
        // writable. One check therefore catches both a missing property and a read-only one.
        for (const char* property : { "callStatus", "workspaceStatus", "workspaceInviteStatus", "workspaceInviteToFileStatus",
                                      "callhubnameOtherpeer", "invitehubidOtherpeer", "submittingFeedback" })
            QVERIFY2(meta.property(meta.indexOfProperty(property)).isWritable(), property);
    }

    // Each row names a property, a value and the change signal expected for it. The value must
    // differ from what a new controller holds, or the first write would already be silent.
    void writersCompareFirst_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("changed");
        QTest::newRow("callStatus") << QByteArray("callStatus") << QVariant(int(H::CALL_STATUS_DROP)) << QByteArray("callStatusChanged");
        QTest::newRow("workspaceStatus") << QByteArray("workspaceStatus") << QVariant(int(H::WORKSPACE_STATUS_OPEN))
                                         << QByteArray("workspaceStatusChanged");
        QTest::newRow("workspaceInviteStatus") << QByteArray("workspaceInviteStatus") << QVariant(int(H::WORKSPACE_STATUS_INVITE_RINGING))
                                               << QByteArray("workspaceInviteStatusChanged");
        QTest::newRow("workspaceInviteToFileStatus") << QByteArray("workspaceInviteToFileStatus")
                                                     << QVariant(int(H::WORKSPACE_STATUS_INVITE_FILE_INVITED))
                                                     << QByteArray("workspaceInviteToFileStatusChanged");
        QTest::newRow("callhubidOtherpeer") << QByteArray("callhubidOtherpeer") << QVariant(QStringLiteral("1002"))
                                            << QByteArray("callhubidOtherpeerChanged");
        QTest::newRow("joinhubnameOtherpeer") << QByteArray("joinhubnameOtherpeer") << QVariant(QStringLiteral("Beta"))
                                              << QByteArray("joinhubnameOtherpeerChanged");
        QTest::newRow("invitehubidOtherpeer") << QByteArray("invitehubidOtherpeer") << QVariant(QStringLiteral("1003"))
                                              << QByteArray("invitehubidOtherpeerChanged");
        QTest::newRow("submittingFeedback") << QByteArray("submittingFeedback") << QVariant(true)
                                            << QByteArray("submittingFeedbackChanged");
    }

    // A write of a new value stores it and is announced once (a text with the value); writing it
    // again changes nothing and says nothing.
    void writersCompareFirst()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, changed);
        SignalRecorder recorder(m_controller.get());
        // setProperty answers true for a declared property even when the write changes nothing, so
        // both calls must succeed. For an undeclared name it would answer false, which catches a
        // misspelt row.
        QVERIFY(m_controller->setProperty(property, value));
        QVERIFY(m_controller->setProperty(property, value));
        // One name after two writes shows that the second was silent, and that the first set off
        // no other signal of the controller.
        QCOMPARE(recorder.names(), QStringList { QString::fromLatin1(changed) });
        // Comparing as text lets one line serve the status, bool and string rows; true, for
        // example, is compared as "true".
        QCOMPARE(m_controller->property(property).toString(), value.toString());
        // Just the text properties send their new value with the signal; the status and bool rows
        // have no argument to compare.
        if (value.type() == QVariant::String)
            QCOMPARE(recorder.lastArguments(changed).value(0), value);
    }

    // Status values out of their enum are refused.
    void statusOutOfRange()
    {
        SignalRecorder recorder(m_controller.get());
        // 6 is one past CALL_STATUS_DROP, which is 5. Writing through setProperty lets a plain
        // integer in, as a QML assignment would, so the controller itself has to refuse it.
        m_controller->setProperty("callStatus", 6);
        m_controller->setProperty("workspaceStatus", -2);
        QCOMPARE(m_controller->callStatus(), H::CALL_STATUS_NONE);
        QCOMPARE(m_controller->workspaceStatus(), H::WORKSPACE_STATUS_NONE);
        QCOMPARE(recorder.names(), QStringList());
    }

    // The hub server's item and workspace events go on unchanged (with the workspace events'
    // sender dropped), also with no workspace open; the answer to a leave request is workspaceClosed.
    void hubServerEventsPassOn()
    {
        SignalRecorder recorder(m_controller.get());
        // Emitting the messenger's own signals takes the place of messages from the hub server, so
        // no connection is needed.
        emit m_messenger->itemUpdated("w-1", "i-1", 10, 20, "{}", "Beta");
        emit m_messenger->itemDeleted("w-1", { "i-1", "i-2" }, "Beta");
        emit m_messenger->undoRedoStatus("w-1", true, false);
        emit m_messenger->workspaceNameChanged("w-1", "Plans", "1002", "Beta");
        emit m_messenger->workspaceDeleted("w-1", "1002", "Beta");
        emit m_messenger->workspaceLeft("w-1");
        emit m_messenger->newHubWorkspaceJoined("w-1", "1002", "Beta");
        // The list is compared in order, one name for each emission above: seven in, seven out. A
        // signal passed on twice or an extra one fails as well as a missing one.
        QCOMPARE(recorder.names(), QStringList({ "itemUpdated", "itemDeleted", "undoRedoStatus", "workspaceNameChanged",
                                                 "workspaceDeleted", "workspaceClosed", "newHubWorkspaceJoined" }));
        QCOMPARE(recorder.lastArguments("itemUpdated"),
                 QVariantList({ "w-1", "i-1", qlonglong(10), qlonglong(20), "{}", "Beta" }));
        // Four arguments went in and two come out: the workspace and its new name stay, while
        // "1002" and "Beta" are dropped.
        QCOMPARE(recorder.lastArguments("workspaceNameChanged"), QVariantList({ "w-1", "Plans" }));
        QCOMPARE(recorder.lastArguments("workspaceDeleted"), QVariantList { "w-1" });
    }

    // The text in each row selects the branch in flowsStandAlone. The last branch there is a plain
    // else, so a new key without its own branch would run the file presentation case.
    void flowsStandAlone_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::newRow("sign-in and connections") << "sign-in";
        QTest::newRow("calls") << "calls";
        QTest::newRow("workspace open and join") << "workspace";
        QTest::newRow("invitations") << "invitations";
        QTest::newRow("file presentation") << "presentation";
    }

    // Each flow is built and runs with its own collaborators only, none of the others: here with
    // a messenger that is not connected (and a settings file without an XMPP server).
    void flowsStandAlone()
    {
        QFETCH(QString, flow);
        // Declared ahead of the flows, so that it is still alive while a flow that was given its
        // address is destroyed.
        ManualClock clock;
        const QString hub = QStringLiteral("1002");
        if (flow == "sign-in") {
            QTemporaryDir folder;
            // The folder is new and empty, so the path names a file that does not exist and the
            // settings hold no server. The folder is declared first and thus removed after the
            // settings object is gone.
            AppConfiguration settings(folder.filePath(QStringLiteral("settings.ini")));
            SignInFlow signIn(&settings, nullptr, m_messenger.get(), nullptr);
            QSignalSpy lost(&signIn, &SignInFlow::connectionLost);
            QSignalSpy reported(&signIn, &SignInFlow::servicesConnectionError);
            signIn.xmppConnect();
            QCOMPARE(lost.count(), 1);
            QCOMPARE(reported.count(), 1);
        } else if (flow == "calls" || flow == "invitations") {
            // Calls and invitations share their look-up through LookupFlow, so one pointer to the
            // base carries the checks for both. Just the set-up and the starting call differ.
            std::unique_ptr<LookupFlow> lookup;
            if (flow == "calls") {
                lookup = std::make_unique<CallFlow>(nullptr, m_messenger.get(), m_bridge.get(), nullptr);
            } else {
                auto invitations = std::make_unique<InvitationFlow>(nullptr, m_messenger.get(), nullptr);
                // The function stands in for the workspace flow, which is not built here. It is
                // set on the concrete type before the move, because the base pointer does not
                // offer it.
                invitations->setWorkspaceOpen([] { return true; });
                lookup = std::move(invitations);
            }
            // The clock has to be in place before the look-up starts, so that its time-out is
            // measured on this clock and not in real time.
            lookup->setClock(&clock);
            QSignalSpy lost(lookup.get(), &HubFlow::sendFailed);
            QSignalSpy notFound(lookup.get(), &LookupFlow::lookupNotFound);
            if (auto* calls = qobject_cast<CallFlow*>(lookup.get()))
                calls->callToHub(hub);
            else
                qobject_cast<InvitationFlow*>(lookup.get())->inviteToHub(hub, QStringLiteral("w-1"));
            // The failed send is reported once but does not end the look-up: the status stays at
            // 0, searching. The time-out is what brings it back to -1, idle.
            QCOMPARE(lookup->status(), 0);
            QCOMPARE(lost.count(), 1);
            // Advancing by the full limit is enough for the time-out to fire within this call, so
            // the counts below need no waiting.
            clock.advance(LookupFlow::kLookupTimeoutMs);
            QCOMPARE(notFound.count(), 1);
            QCOMPARE(notFound.constFirst().value(0).toString(), hub);
            QCOMPARE(lookup->status(), -1);
        } else if (flow == "workspace") {
            WorkspaceFlow workspace(nullptr, nullptr, m_messenger.get(), nullptr);
            QSignalSpy failed(&workspace, &WorkspaceFlow::openWorkspaceError);
            workspace.openWorkspace(QString());
            QCOMPARE(failed.count(), 1);
            QCOMPARE(workspace.status(), int(WorkspaceFlow::None));
        } else {
            PresentationFlow presentation(nullptr, m_messenger.get());
            QSignalSpy rejected(&presentation, &PresentationFlow::inviteToFileRejected);
            presentation.inviteToFile(hub, QStringLiteral("w-1"), QStringLiteral("{6b3c1c53-55a4-4b8e-9a63-1f9f3a6b2a11}"),
                                      QStringLiteral("Plan.pdf"));
            // With the messenger not connected, the invitation ends inside the call: one rejection
            // and the status back at None, rather than a wait for an answer that cannot come.
            QCOMPARE(rejected.count(), 1);
            QCOMPARE(presentation.status(), int(PresentationFlow::None));
        }
    }

    // Accepting a file invitation answers true only for an acceptance that went: not with no
    // invitation pending, nor for one whose inviter the messenger has no address for (that
    // invitation still ends here); and never without a messenger.
    void fileAcceptanceThatDidNotGo()
    {
        SignalRecorder recorder(m_controller.get());
        QVERIFY(!m_controller->acceptInviteToFile());
        // The messenger has looked up no hub, so it has no address for "1002". The invitation
        // still becomes pending, since receiving one needs no address.
        emit m_messenger->inviteToFileReceived(QStringLiteral("1002"), QStringLiteral("1001"), QStringLiteral("Beta"),
                                               QStringLiteral("w-1"), QStringLiteral("{6b3c1c53-55a4-4b8e-9a63-1f9f3a6b2a11}"),
                                               QStringLiteral("Plan.pdf"));
        QCOMPARE(m_controller->workspaceInviteToFileStatus(), H::WORKSPACE_STATUS_INVITE_FILE_INVITED);
        // This refusal has another cause than the first: an invitation is pending, but the answer
        // cannot be addressed. The status check after it shows that the invitation is not kept for
        // another try.
        QVERIFY(!m_controller->acceptInviteToFile());
        QCOMPARE(m_controller->workspaceInviteToFileStatus(), H::WORKSPACE_STATUS_INVITE_FILE_NONE);
        QCOMPARE(recorder.count("servicesConnectionError"), 0);

        H controller(nullptr, nullptr, nullptr, m_bridge.get(), nullptr, nullptr);
        QVERIFY(!controller.acceptInviteToFile());
    }

    // Without a messenger the call, join and invitation operations do nothing.
    void withoutAMessenger()
    {
        H controller(nullptr, nullptr, nullptr, m_bridge.get(), nullptr, nullptr);
        SignalRecorder recorder(&controller);
        controller.callToHub(QStringLiteral("1002"));
        controller.joinToHub(QStringLiteral("1002"));
        // The workspace is marked open first, so that a missing workspace is not the reason
        // inviteToHub does nothing.
        controller.setWorkspaceStatus(H::WORKSPACE_STATUS_OPEN);
        // Drops the signal of the status write just above, which is expected. From here the
        // recorder hears the two invitation operations; the call is checked through its status and
        // the bridge.
        recorder.clear();
        controller.inviteToHub(QStringLiteral("1002"), QStringLiteral("w-1"));
        controller.inviteToFile(QStringLiteral("1002"), QStringLiteral("w-1"), QStringLiteral("f"), QStringLiteral("n"));
        QCOMPARE(recorder.names(), QStringList());
        QCOMPARE(controller.callStatus(), H::CALL_STATUS_NONE);
        QVERIFY(m_bridge->operations().isEmpty());
    }
};

// A QCoreApplication is enough because the QML used here is a QtObject without visual items. The
// moc file is included below because the Q_OBJECT class is declared in this source file.
TESSARY_TEST_MAIN(TestHubController, QCoreApplication)
#include "tst_hubcontroller.moc"
