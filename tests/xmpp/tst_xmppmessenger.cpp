/*
 * Logs XMPPMessenger objects in to a local XMPP server, with a scripted component in the hub
 * server's place, and checks the signals and log lines that follow. initTestCase starts both and
 * enters the hubs' addresses; messenger() then gives a test a logged-in hub, and learn() has to
 * put the receiver into the sender's directory before hub-to-hub messages can go out. Results
 * arrive through the event loop, so tests attach their signal spies first, then send, then wait
 * with a time limit. The server and the entered hubs outlive a single test, while scripted answers
 * are cleared before each one.
 */
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/xmpp/XmppTestSupport.h"
#include "xmpp/XMPPMessenger.h"

#include <QMetaEnum>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace xmpptest;

// Lets the enumeration travel in a QVariant and be registered by name in initTestCase. The macro
// specialises a Qt template, so it has to stand outside any namespace and before the first use of
// the type.
Q_DECLARE_METATYPE(XMPPMessenger::XMPPErrorCode)

namespace {

// In lower case, as the XMPP server delivers the local part of an address.
// addressesCompareAsXmppDoes relies on this: it has the hub server write the same account in
// capitals and expects a match.
const QString kHubA = QStringLiteral("tsy-hub-a");
const QString kHubB = QStringLiteral("tsy-hub-b");
// No hub is ever entered in the component at this account's address, so whatever hub id it claims,
// the hub server places that hub elsewhere.
const QString kIntruder = QStringLiteral("tsy-intruder");

// The messenger's meta-object interface in declaration order: signals, slots, then login.
const char* const kExpectedMethods[] = {
        "connected()",
        "loginFail()",
        "xmppError(XMPPMessenger::XMPPErrorCode)",
        "disconnected()",
        "joinToHubReceived(QString,QString,QString)",
        "cancelJoinReceived(QString,QString,QString)",
        "joinAcceptedReceived(QString,QString,QString,QString)",
        "joinRefusedReceived(QString,QString,QString,int)",
        "inviteToHubReceived(QString,QString,QString,QString)",
        "cancelInviteReceived(QString,QString,QString)",
        "inviteAcceptedReceived(QString,QString,QString)",
        "inviteRefusedReceived(QString,QString,QString,int)",
        "callToHubReceived(QString,QString,QString)",
        "callAcceptedReceived(QString,QString,QString)",
        "callRefusedReceived(QString,QString,QString,int)",
        "closeCallReceived(QString,QString,QString)",
        "enableCameraReceived(QString,QString,bool)",
        "webrtcNegotiationReceived(QString,QString,QString,int,QString,int,QString)",
        "inviteToFileReceived(QString,QString,QString,QString,QString,QString)",
        "cancelInviteToFileReceived(QString,QString,QString,QString,QString,QString)",
        "acceptInviteToFileReceived(QString,QString,QString,QString,QString,QString)",
        "rejectInviteToFileReceived(QString,QString,QString,QString,QString,QString)",
        "stopFilePresentationReceived(QString,QString,QString,QString,QString,QString)",
        "leaveFilePresentationReceived(QString,QString,QString,QString,QString,QString)",
        "openingFileReceived(QString,QString,QString,QString)",
        "closingFileReceived(QString,QString,QString,QString)",
        "getHubIdNotExist()",
        "getHubIdDisconnected(QString,QString)",
        "getHubIdConnected(QString,QString)",
        "workspaceOpen(QString)",
        "workspaceOnGoing(QString,QString)",
        "workspaceFull(QString)",
        "openWorkspaceError(int)",
        "workspaceJoined(QString)",
        "joinWorkspaceError(int)",
        "workspaceLeft(QString)",
        "leaveWorkspaceError(int)",
        "newHubWorkspaceJoined(QString,QString,QString)",
        "newHubWorkspaceLeft(QString,QString,QString)",
        "workspaceDeleted(QString,QString,QString)",
        "workspaceNameChanged(QString,QString,QString,QString)",
        "workspaceSaved(QString,QString,QString)",
        "itemCreated(QString,QString,qlonglong,QString,QString)",
        "itemUpdated(QString,QString,qlonglong,qlonglong,QString,QString)",
        "itemDeleted(QString,QStringList,QString)",
        "undoRedoStatus(QString,bool,bool)",
        "fileCreated(QString,qlonglong,QString,QString,QString,QString,qlonglong,QString)",
        "fileDeleted(QString,QString)",
        "fileReplaced(QString,qlonglong,QString,QString,QString,QString,qlonglong,QString)",
        "openFileResponse(QString,QString,QList<xmpp::iq::HubInfo>)",
        "openFileError(int)",
        "closeFileResponse(QString,QString)",
        "closeFileError(int)",
        "fileOpened(QString,QString,xmpp::iq::HubInfo)",
        "fileClosed(QString,QString,xmpp::iq::HubInfo)",
        "filePreviewUpdated(QString,QString)",
        "filePreviewFailed(QString,QString)",
        "boardOpened(QString,QString,QList<xmpp::iq::HubInfo>)",
        "openBoardError(int)",
        "boardClosed(QString,QString)",
        "closeBoardError(int)",
        "boardsOrderUpdated(QString,QList<xmpp::iq::BoardOrder>,xmpp::iq::HubInfo)",
        "boardCreated(QString,QString,QString,int)",
        "boardDeleted(QString,QString,QList<xmpp::iq::BoardOrder>,xmpp::iq::HubInfo)",
        "boardNameChanged(QString,QString,QString)",
        "boardThumbnailGenerated(QString,QString,QString)",
        "boardOpenReceived(QString,QString,xmpp::iq::HubInfo)",
        "boardCloseReceived(QString,QString,xmpp::iq::HubInfo)",
        "onJoinToHubIqReceived(xmpp::iq::JoinToHubIq)",
        "onCancelJoinIqReceived(xmpp::iq::CancelJoinIq)",
        "onJoinAcceptedIqReceived(xmpp::iq::JoinAcceptedIq)",
        "onJoinRefusedIqReceived(xmpp::iq::JoinRefusedIq)",
        "onInviteToHubIqReceived(xmpp::iq::InviteToHubIq)",
        "onCancelInviteIqReceived(xmpp::iq::CancelInviteIq)",
        "onInviteAcceptedIqReceived(xmpp::iq::InviteAcceptedIq)",
        "onInviteRefusedIqReceived(xmpp::iq::InviteRefusedIq)",
        "onCallToHubIqReceived(xmpp::iq::CallToHubIq)",
        "onCallAcceptedIqReceived(xmpp::iq::CallAcceptedIq)",
        "onCallRefusedIqReceived(xmpp::iq::CallRefusedIq)",
        "onCloseCallIqReceived(xmpp::iq::CloseCallIq)",
        "onEnableCameraIqReceived(xmpp::iq::EnableCameraIq)",
        "onWebrtcNegotiationIqReceived(xmpp::iq::WebrtcNegotiationIq)",
        "onInviteToFileIqReceived(xmpp::iq::InviteToFileIq)",
        "onCancelInviteToFileIqReceived(xmpp::iq::CancelInviteToFileIq)",
        "onAcceptInviteToFileIqReceived(xmpp::iq::AcceptInviteToFileIq)",
        "onRejectInviteToFileIqReceived(xmpp::iq::RejectInviteToFileIq)",
        "onStopFilePresentationIqReceived(xmpp::iq::StopFilePresentationIq)",
        "onLeaveFilePresentationIqReceived(xmpp::iq::LeaveFilePresentationIq)",
        "onOpeningFileIqReceived(xmpp::iq::OpeningFileIq)",
        "onClosingFileIqReceived(xmpp::iq::ClosingFileIq)",
        "onGetHubJidIqReceived(xmpp::iq::GetHubJidIq)",
        "onGetHubIdNotExist()",
        "onOpenWorkspaceIqReceived(xmpp::iq::OpenWorkspaceIq)",
        "onOpenWorkspaceError(int)",
        "onJoinWorkspaceIqReceived(xmpp::iq::JoinWorkspaceIq)",
        "onJoinWorkspaceError(int)",
        "onLeaveWorkspaceIqReceived(xmpp::iq::LeaveWorkspaceIq)",
        "onLeaveWorkspaceError(int)",
        "onWorkspaceJoinedIqReceived(xmpp::iq::WorkspaceJoinedIq)",
        "onWorkspaceLeftIqReceived(xmpp::iq::WorkspaceLeftIq)",
        "onWorkspaceDeletedIqReceived(xmpp::iq::WorkspaceDeletedIq)",
        "onWorkspaceNameChangedIqReceived(xmpp::iq::WorkspaceNameChangedIq)",
        "onWorkspaceSavedIqReceived(xmpp::iq::WorkspaceSavedIq)",
        "onItemCreatedIqReceived(xmpp::iq::ItemCreatedIq)",
        "onItemUpdatedIqReceived(xmpp::iq::ItemUpdatedIq)",
        "onItemDeletedIqReceived(xmpp::iq::ItemDeletedIq)",
        "onUndoRedoStatusIqReceived(xmpp::iq::UndoRedoStatusIq)",
        "onFileCreatedIqReceived(xmpp::iq::FileCreatedIq)",
        "onFileDeletedIqReceived(xmpp::iq::FileDeletedIq)",
        "onFileReplacedIqReceived(xmpp::iq::FileReplacedIq)",
        "onOpenFileIqResponseReceived(xmpp::iq::OpenFileIq)",
        "onOpenFileError(int)",
        "onCloseFileIqResponseReceived(xmpp::iq::CloseFileIq)",
        "onCloseFileError(int)",
        "onFileOpenedIqReceived(xmpp::iq::FileOpenedIq)",
        "onFileClosedIqReceived(xmpp::iq::FileClosedIq)",
        "onFilePreviewUpdatedIqReceived(xmpp::iq::FilePreviewUpdatedIq)",
        "onFilePreviewFailedIqReceived(xmpp::iq::FilePreviewFailedIq)",
        "onOpenBoardIqReceived(xmpp::iq::OpenBoardIq)",
        "onOpenBoardError(int)",
        "onCloseBoardIqReceived(xmpp::iq::CloseBoardIq)",
        "onCloseBoardError(int)",
        "onBoardOpenedIqReceived(xmpp::iq::BoardOpenedIq)",
        "onBoardClosedIqReceived(xmpp::iq::BoardClosedIq)",
        "onBoardsOrderUpdatedIqReceived(xmpp::iq::BoardsOrderIq)",
        "onBoardCreatedIqReceived(xmpp::iq::BoardCreatedIq)",
        "onBoardDeletedIqReceived(xmpp::iq::BoardDeletedIq)",
        "onBoardNameChangedIqReceived(xmpp::iq::BoardNameChangedIq)",
        "onBoardThumbnailGeneratedIqReceived(xmpp::iq::BoardThumbnailGeneratedIq)",
        "login(QString,int,QString,QString,QString,QString)"
};

// One hub-to-hub kind: how a messenger sends it to a hub, and the signal that delivers it.
struct HubToHubKind
{
    // Becomes the name of the test row, so a failure shows the kind of message and a single kind
    // can be run by this name.
    const char* name;
    // Passes on the messenger's own result. The receiving hub must already be in the sender's
    // directory, so call learn() on the sender first.
    std::function<bool(XMPPMessenger&, const QString&)> send;
    // Makes a spy on the receiving messenger that the caller owns. It records only what is emitted
    // after it was made, so call this before sending.
    std::function<std::unique_ptr<QSignalSpy>(XMPPMessenger&)> spy;
};

// The signals have different parameter lists and so different pointer types. Wrapping each in a
// std::function hides that type, which lets them all sit in the one field of HubToHubKind. No spy
// exists until the function is called with a messenger, so the table can be built before anyone
// has logged in.
template <typename Signal>
std::function<std::unique_ptr<QSignalSpy>(XMPPMessenger&)> spyOn(Signal signal)
{
    return [signal](XMPPMessenger& messenger) { return std::make_unique<QSignalSpy>(&messenger, signal); };
}

// The list is built on the first call and kept for the whole run. The data function passes only an
// index into it, and the test looks the entry up again, so the order must not change between the
// two calls.
const std::vector<HubToHubKind>& hubToHubKinds()
{
    using M = XMPPMessenger;
    using H = const QString&;
    // A new hub-to-hub message needs a row here, to be tested against a forged sender, and a
    // matching pair of lines in everyHubToHubMessage, which checks its arguments. Both hold 22
    // kinds. The values sent here are only fillers, since the test that uses this table looks at
    // no argument but the sender's hub id.
    static const std::vector<HubToHubKind> kinds {
        { "join-to-hub", [](M& m, H hub) { return m.joinToHub(hub); }, spyOn(&M::joinToHubReceived) },
        { "cancel-join", [](M& m, H hub) { return m.cancelJoin(hub); }, spyOn(&M::cancelJoinReceived) },
        { "join-accepted", [](M& m, H hub) { return m.joinAccepted(hub, "w-1"); }, spyOn(&M::joinAcceptedReceived) },
        { "join-refused", [](M& m, H hub) { return m.joinRefused(hub, M::JoinRefuseBusy); }, spyOn(&M::joinRefusedReceived) },
        { "invite-to-hub", [](M& m, H hub) { return m.inviteToHub(hub, "w-2"); }, spyOn(&M::inviteToHubReceived) },
        { "cancel-invite", [](M& m, H hub) { return m.cancelInvite(hub); }, spyOn(&M::cancelInviteReceived) },
        { "invite-accepted", [](M& m, H hub) { return m.inviteAccepted(hub); }, spyOn(&M::inviteAcceptedReceived) },
        { "invite-refused", [](M& m, H hub) { return m.inviteRefused(hub, M::InviteRefuseBusy); }, spyOn(&M::inviteRefusedReceived) },
        { "call-to-hub", [](M& m, H hub) { return m.callToHub(hub); }, spyOn(&M::callToHubReceived) },
        { "call-accepted", [](M& m, H hub) { return m.callAccepted(hub); }, spyOn(&M::callAcceptedReceived) },
        { "call-refused", [](M& m, H hub) { return m.callRefused(hub, M::CallRefuseBusy); }, spyOn(&M::callRefusedReceived) },
        { "close-call", [](M& m, H hub) { return m.closeCall(hub); }, spyOn(&M::closeCallReceived) },
        { "enable-camera", [](M& m, H hub) { return m.enableCamera(hub, true); }, spyOn(&M::enableCameraReceived) },
        { "webrtc-negotiation", [](M& m, H hub) { return m.webrtcNegotiation(hub, "offer", 1, "0", 0, "v=0"); },
          spyOn(&M::webrtcNegotiationReceived) },
        { "invite-to-file", [](M& m, H hub) { return m.inviteToFile(hub, "w-3", "f-1", "Plan.pdf"); }, spyOn(&M::inviteToFileReceived) },
        { "cancel-invite-to-file", [](M& m, H hub) { return m.cancelInviteToFile(hub, "w-3", "f-1", "Plan.pdf"); },
          spyOn(&M::cancelInviteToFileReceived) },
        { "accept-invite-to-file", [](M& m, H hub) { return m.acceptInviteToFile(hub, "w-3", "f-1", "Plan.pdf"); },
          spyOn(&M::acceptInviteToFileReceived) },
        { "reject-invite-to-file", [](M& m, H hub) { return m.rejectInviteToFile(hub, "w-3", "f-1", "Plan.pdf"); },
          spyOn(&M::rejectInviteToFileReceived) },
        { "stop-file-presentation", [](M& m, H hub) { return m.stopFilePresentation(hub, "w-3", "f-1", "Plan.pdf"); },
          spyOn(&M::stopFilePresentationReceived) },
        { "leave-file-presentation", [](M& m, H hub) { return m.leaveFilePresentation(hub, "w-3", "f-1", "Plan.pdf"); },
          spyOn(&M::leaveFilePresentationReceived) },
        { "opening-file", [](M& m, H hub) { return m.openingFile(hub, "w-3", "f-1"); }, spyOn(&M::openingFileReceived) },
        { "closing-file", [](M& m, H hub) { return m.closingFile(hub, "w-3", "f-1"); }, spyOn(&M::closingFileReceived) },
    };
    return kinds;
}

// The log line of a message dropped because the hub server places its hub elsewhere.
const QString kMisplaced = QStringLiteral("does not place that hub there");

// Counts captured log messages that contain the text, with case respected. A message that contains
// it twice counts once, so the result is the number of dropped stanzas when each drop writes one
// line.
int countOf(const MessageCapture& messages, const QString& text)
{
    return int(messages.messages().filter(text).size());
}

} // namespace

// The messenger against the test XMPP server and the hub server stand-in: its meta-object
// interface, two hubs exchanging every hub-to-hub message, where the directory takes addresses
// from, the requests and every event as signals with their arguments.
class TestXmppMessenger : public QObject
{
    Q_OBJECT

private:
    // One server for all tests. Tests that must not meet each other's connections log in under
    // resources of their own, such as "dir", "req", "ev" and "out".
    ProsodyServer m_server;
    HubComponentStandIn m_component;
    // The hub-to-hub kinds' rows share them: a hub, the account of another hub, and an account
    // that claims that other hub's id.
    struct KindPeers
    {
        // The genuine hub and the forger both send the hub id hub-k. They differ in their account,
        // and with it in their address, which is what the receiver has to judge by.
        std::unique_ptr<XMPPMessenger> hub, genuine, forger;
    };
    // Empty until the first row of hubToHubOnlyFromTheConfirmedAddress fills it. Sharing the three
    // messengers over 22 rows takes 3 logins instead of 66.
    std::unique_ptr<KindPeers> m_kindPeers;

    // Returns a messenger that is already connected and carries its hub id and name, or null when
    // the login is refused or takes longer than 10 seconds. Callers check for null with QVERIFY
    // before they use it. The resource matters: user and resource together form the address that
    // must equal the one entered for the hub id, or other hubs drop its messages.
    std::unique_ptr<XMPPMessenger> messenger(const QString& user, const QString& hubId, const QString& hubName,
                                             const QString& resource = QStringLiteral("main"))
    {
        auto result = std::make_unique<XMPPMessenger>();
        // The test server's certificate is signed by a test CA, so the CA has to be known before
        // login starts the TLS handshake.
        result->setCaCertificates(ProsodyServer::caCertificates());
        QSignalSpy connected(result.get(), &XMPPMessenger::connected);
        if (!result->login(QStringLiteral("127.0.0.1"), m_server.clientPort(), user, QLatin1String(ProsodyServer::domain),
                           resource, kPassword)
            || !connected.wait(10000))
            return nullptr;
        // Set only after the connection is up, but before the caller sends anything. Outgoing
        // messages carry this id and name, and incoming ones addressed to another id are dropped.
        result->setHubId(hubId);
        result->setHubName(hubName);
        return result;
    }

    // Asks the hub server for a hub's address and waits for the answer, after which hubJid() knows
    // it and messages to that hub can be sent. Only the first getHubIdConnected signal is looked
    // at, so no other lookup should be under way on this messenger: its answer could come first
    // and make this return false.
    bool learn(XMPPMessenger& messenger, const QString& hubId)
    {
        QSignalSpy found(&messenger, &XMPPMessenger::getHubIdConnected);
        return messenger.getHubJid(hubId) && found.wait(5000) && found.first().first().toString() == hubId;
    }

private slots:
    void initTestCase()
    {
        registerTypes();
        // Registers the type under its name at run time, which Qt needs to carry it as a signal
        // argument in a spy or a queued connection.
        qRegisterMetaType<XMPPMessenger::XMPPErrorCode>();
        QVERIFY(m_server.addAccount(kHubA, kPassword));
        QVERIFY(m_server.addAccount(kHubB, kPassword));
        QVERIFY(m_server.addAccount(kIntruder, kPassword));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        QVERIFY2(m_component.start(m_server, QLatin1String(xmpp::kHubNamespace)), qPrintable(m_component.errorText()));
        // The component answers lookups from these entries, not from who is logged in. Each
        // address must therefore match the account and resource with which the tests log the hub
        // in: hub-a and hub-b under "main", hub-k and hub-v under "kinds".
        m_component.addHub(QStringLiteral("hub-a"), fullJid(kHubA, QStringLiteral("main")), QStringLiteral("Alpha"));
        m_component.addHub(QStringLiteral("hub-b"), fullJid(kHubB, QStringLiteral("main")), QStringLiteral("Beta"));
        // A hub the server knows but that has no address at the moment. hubDirectoryAnswers uses
        // it to tell "not connected" from "does not exist".
        m_component.addHub(QStringLiteral("hub-away"), QString(), QStringLiteral("Away"), QStringLiteral("not-connected"));
        m_component.addHub(QStringLiteral("hub-k"), fullJid(kHubA, QStringLiteral("kinds")), QStringLiteral("Kappa"));
        m_component.addHub(QStringLiteral("hub-v"), fullJid(kHubB, QStringLiteral("kinds")), QStringLiteral("Victor"));
    }

    // Closes the three shared connections while the server and the component are still there.
    void cleanupTestCase() { m_kindPeers.reset(); }

    // Takes away scripted answers that a test left unused, so that they cannot reach the next
    // test's requests. Hubs added with addHub stay, which is why tests that add their own use ids
    // of their own.
    void init() { m_component.clearScript(); }

    // Compares the messenger's meta-object with the table entry by entry. moc numbers signals
    // first, then slots, then other invokable methods, each in order of declaration, so moving,
    // renaming or retyping one in the header makes this fail and the table has to be changed with
    // it.
    void metaObjectOrder()
    {
        const QMetaObject& meta = XMPPMessenger::staticMetaObject;
        const int count = int(sizeof(kExpectedMethods) / sizeof(kExpectedMethods[0]));
        // methodOffset() skips the methods inherited from QObject. Comparing the count first keeps
        // the loop inside the class's methods and catches a method added at the end, which the
        // loop would not reach. A default argument counts too: moc lists a second, shorter
        // signature for it.
        QCOMPARE(meta.methodCount() - meta.methodOffset(), count);
        for (int i = 0; i < count; ++i) {
            const QMetaMethod method = meta.method(meta.methodOffset() + i);
            QCOMPARE(method.methodSignature(), QByteArray(kExpectedMethods[i]));
            // The table holds 68 signals at 0 to 67, 61 slots at 68 to 128, and login at 129. One
            // more signal moves both limits to 69 and 130; one more slot moves only the second.
            const QMetaMethod::MethodType type = i < 68 ? QMetaMethod::Signal : i < 129 ? QMetaMethod::Slot : QMetaMethod::Method;
            QCOMPARE(method.methodType(), type);
        }
        const QMetaEnum errors = QMetaEnum::fromType<XMPPMessenger::XMPPErrorCode>();
        // The key texts must match letter for letter, and the numbers 0 and 1 are fixed with them.
        QCOMPARE(QByteArray(errors.valueToKey(0)), QByteArray("UnkownError"));
        QCOMPARE(QByteArray(errors.valueToKey(1)), QByteArray("SslError"));
        // Receivers connect by these texts.
        for (const char* signature : { "connected()", "loginFail()", "xmppError(XMPPMessenger::XMPPErrorCode)", "disconnected()" })
            QVERIFY(meta.indexOfSignal(signature) >= 0);
    }

    // Sends each kind of hub-to-hub message once from hub-a to hub-b and compares the full
    // argument list of the signal it raises. All spies are attached before the first send, and all
    // messages go out before the first wait.
    void everyHubToHubMessage()
    {
        auto a = messenger(kHubA, QStringLiteral("hub-a"), QStringLiteral("Alpha"));
        auto b = messenger(kHubB, QStringLiteral("hub-b"), QStringLiteral("Beta"));
        QVERIFY(a && b);
        QVERIFY(!a->callToHub(QStringLiteral("hub-b"))); // not in the directory yet
        // The lookup gives a the address of hub-b. The call just before it was refused because the
        // directory was still empty.
        QVERIFY(learn(*a, QStringLiteral("hub-b")));
        QCOMPARE(a->hubJid(QStringLiteral("hub-b")), fullJid(kHubB, QStringLiteral("main")));

        struct Expectation
        {
            std::unique_ptr<QSignalSpy> spy;
            QVariantList arguments;
        };
        std::vector<Expectation> expected;
        const QString A = QStringLiteral("hub-a"), B = QStringLiteral("hub-b"), name = QStringLiteral("Alpha");
        // The signal is a generic parameter because each member pointer has its own type. The spy
        // is attached to b right here, so every expectation has to be listed before the sending
        // starts.
        auto expect = [&](auto signal, QVariantList arguments) {
            expected.push_back({ std::make_unique<QSignalSpy>(b.get(), signal), arguments });
        };
        // Most of these signals begin with the sender's hub id, the receiver's hub id and the
        // sender's hub name. The name is the one a was given by messenger(), carried inside the
        // message.
        expect(&XMPPMessenger::joinToHubReceived, { A, B, name });
        expect(&XMPPMessenger::cancelJoinReceived, { A, B, name });
        expect(&XMPPMessenger::joinAcceptedReceived, { A, B, name, QStringLiteral("w-1") });
        // The refusal reason arrives as a plain number, which fixes the values of the enumerators
        // sent below: JoinRefuseBusy is 2, InviteRefuseBusy is 1 and CallRefuseNoCamera is 2.
        expect(&XMPPMessenger::joinRefusedReceived, { A, B, name, 2 });
        expect(&XMPPMessenger::inviteToHubReceived, { A, B, name, QStringLiteral("w-2") });
        expect(&XMPPMessenger::cancelInviteReceived, { A, B, name });
        expect(&XMPPMessenger::inviteAcceptedReceived, { A, B, name });
        expect(&XMPPMessenger::inviteRefusedReceived, { A, B, name, 1 });
        expect(&XMPPMessenger::callToHubReceived, { A, B, name });
        expect(&XMPPMessenger::callAcceptedReceived, { A, B, name });
        expect(&XMPPMessenger::callRefusedReceived, { A, B, name, 2 });
        expect(&XMPPMessenger::closeCallReceived, { A, B, name });
        // The camera, negotiation, opening-file and closing-file signals carry the two hub ids but
        // no hub name.
        expect(&XMPPMessenger::enableCameraReceived, { A, B, true });
        expect(&XMPPMessenger::webrtcNegotiationReceived, { A, B, QStringLiteral("candidate"), 3, QStringLiteral("video"), 1, QStringLiteral("a=candidate:1") });
        const QVariantList file { A, B, name, QStringLiteral("w-3"), QStringLiteral("f-1"), QStringLiteral("Plan.pdf") };
        expect(&XMPPMessenger::inviteToFileReceived, file);
        expect(&XMPPMessenger::cancelInviteToFileReceived, file);
        expect(&XMPPMessenger::acceptInviteToFileReceived, file);
        expect(&XMPPMessenger::rejectInviteToFileReceived, file);
        expect(&XMPPMessenger::stopFilePresentationReceived, file);
        expect(&XMPPMessenger::leaveFilePresentationReceived, file);
        expect(&XMPPMessenger::openingFileReceived, { A, B, QStringLiteral("w-3"), QStringLiteral("f-1") });
        expect(&XMPPMessenger::closingFileReceived, { A, B, QStringLiteral("w-3"), QStringLiteral("f-1") });

        QVERIFY(a->joinToHub(B));
        QVERIFY(a->cancelJoin(B));
        QVERIFY(a->joinAccepted(B, QStringLiteral("w-1")));
        QVERIFY(a->joinRefused(B, XMPPMessenger::JoinRefuseBusy));
        QVERIFY(a->inviteToHub(B, QStringLiteral("w-2")));
        QVERIFY(a->cancelInvite(B));
        QVERIFY(a->inviteAccepted(B));
        QVERIFY(a->inviteRefused(B, XMPPMessenger::InviteRefuseBusy));
        QVERIFY(a->callToHub(B));
        QVERIFY(a->callAccepted(B));
        QVERIFY(a->callRefused(B, XMPPMessenger::CallRefuseNoCamera));
        QVERIFY(a->closeCall(B));
        QVERIFY(a->enableCamera(B, true));
        QVERIFY(a->webrtcNegotiation(B, QStringLiteral("candidate"), 3, QStringLiteral("video"), 1, QStringLiteral("a=candidate:1")));
        QVERIFY(a->inviteToFile(B, "w-3", "f-1", "Plan.pdf"));
        QVERIFY(a->cancelInviteToFile(B, "w-3", "f-1", "Plan.pdf"));
        QVERIFY(a->acceptInviteToFile(B, "w-3", "f-1", "Plan.pdf"));
        QVERIFY(a->rejectInviteToFile(B, "w-3", "f-1", "Plan.pdf"));
        QVERIFY(a->stopFilePresentation(B, "w-3", "f-1", "Plan.pdf"));
        QVERIFY(a->leaveFilePresentation(B, "w-3", "f-1", "Plan.pdf"));
        QVERIFY(a->openingFile(B, "w-3", "f-1"));
        QVERIFY(a->closingFile(B, "w-3", "f-1"));

        for (Expectation& e : expected) {
            // The first message waits until b has learnt from the hub server where hub-a is, so
            // its signal may take a while. The limit of 10 seconds applies to each signal, not to
            // the whole loop.
            QTRY_COMPARE_WITH_TIMEOUT(e.spy->count(), 1, 10000);
            QCOMPARE(e.spy->first(), e.arguments);
        }
        // The join request made B ask the hub server where hub-a is; B can answer now.
        QCOMPARE(b->hubJid(A), fullJid(kHubA, QStringLiteral("main")));
        // No learn() was called on b, so this send succeeds only because handling the incoming
        // messages put hub-a into its directory.
        QVERIFY(b->callAccepted(A));
    }

    // An account that claims another hub's id cannot take its place in the directory; messages
    // for another hub id than ours are dropped.
    void forgedSenderAndAddressee()
    {
        auto b = messenger(kHubB, QStringLiteral("hub-b"), QStringLiteral("Beta"));
        // Claims to be hub-a but writes from the intruder's account, while the component places
        // hub-a at the first account's "main" resource.
        auto intruder = messenger(kIntruder, QStringLiteral("hub-a"), QStringLiteral("Alpha"), QStringLiteral("evil"));
        QVERIFY(b && intruder);
        QVERIFY(learn(*intruder, QStringLiteral("hub-b")));
        QSignalSpy calls(b.get(), &XMPPMessenger::callToHubReceived);
        QSignalSpy closes(b.get(), &XMPPMessenger::closeCallReceived);
        // Captures from here on, so it has to exist before the two sends whose log lines are
        // counted.
        MessageCapture messages;
        QVERIFY(intruder->callToHub(QStringLiteral("hub-b")));
        QVERIFY(intruder->closeCall(QStringLiteral("hub-b"))); // waits behind the call, and goes the same way
        // Two lines are expected, one for the call and one for the closing. Waiting for them
        // proves that both messages arrived and were judged, so the empty spies checked next do
        // not just mean that nothing has come in yet.
        QTRY_COMPARE_WITH_TIMEOUT(countOf(messages, kMisplaced), 2, 10000);
        QCOMPARE(calls.count(), 0);
        QCOMPARE(closes.count(), 0);
        // The directory now holds the address the hub server gave for hub-a. The intruder's own
        // address did not get in, although its message was the first that b heard from that hub
        // id.
        QCOMPARE(b->hubJid(QStringLiteral("hub-a")), fullJid(kHubA, QStringLiteral("main")));

        // b goes by its new id at once, without a new login. The intruder still addresses hub-b
        // and its stanza still reaches the same connection, so the drop is decided by the hub id
        // inside the message.
        b->setHubId(QStringLiteral("hub-b-renamed"));
        QVERIFY(intruder->closeCall(QStringLiteral("hub-b")));
        QTRY_VERIFY_WITH_TIMEOUT(messages.contains(QStringLiteral("Dropped a hub-to-hub message for hub")), 10000);
        QCOMPARE(closes.count(), 0);
    }

    // One row for each entry of hubToHubKinds(). The row carries the index, as the entry itself
    // holds functions and is no type that a test column can take.
    void hubToHubOnlyFromTheConfirmedAddress_data()
    {
        QTest::addColumn<int>("kind");
        for (int i = 0; i < int(hubToHubKinds().size()); ++i)
            QTest::newRow(hubToHubKinds()[size_t(i)].name) << i;
    }

    // Every hub-to-hub kind is taken only from the address the hub server gives for its sender's
    // hub id: from an account that claims that hub id it is dropped, from the hub itself taken.
    void hubToHubOnlyFromTheConfirmedAddress()
    {
        QFETCH(int, kind);
        const HubToHubKind& k = hubToHubKinds()[size_t(kind)];
        // QVERIFY leaves the function on failure, so the peers are gathered in a local object and
        // stored only once all three are logged in and both senders know hub-v. A failed setup
        // leaves the member empty, and the next row tries again instead of working with half of
        // it.
        if (!m_kindPeers) {
            auto peers = std::make_unique<KindPeers>();
            peers->hub = messenger(kHubB, QStringLiteral("hub-v"), QStringLiteral("Victor"), QStringLiteral("kinds"));
            peers->genuine = messenger(kHubA, QStringLiteral("hub-k"), QStringLiteral("Kappa"), QStringLiteral("kinds"));
            peers->forger = messenger(kIntruder, QStringLiteral("hub-k"), QStringLiteral("Forged"), QStringLiteral("kinds"));
            QVERIFY(peers->hub && peers->genuine && peers->forger);
            QVERIFY(learn(*peers->genuine, QStringLiteral("hub-v")) && learn(*peers->forger, QStringLiteral("hub-v")));
            m_kindPeers = std::move(peers);
        }
        // A new spy and a new message capture for each row, so signals and log lines of earlier
        // rows are not counted.
        const auto delivered = k.spy(*m_kindPeers->hub);
        MessageCapture messages;
        QVERIFY(k.send(*m_kindPeers->forger, QStringLiteral("hub-v")));
        // Ends on either outcome: a forged message that is delivered makes the row fail at once
        // instead of after 10 seconds. The check that follows then tells which of the two it was.
        QTRY_VERIFY_WITH_TIMEOUT(!delivered->isEmpty() || messages.contains(kMisplaced), 10000);
        QCOMPARE(delivered->count(), 0);

        QVERIFY(k.send(*m_kindPeers->genuine, QStringLiteral("hub-v")));
        // Exactly one signal in total. It shows that the drop before was due to the sender and not
        // to the kind of message, and that the forged one was not delivered late either.
        QTRY_COMPARE_WITH_TIMEOUT(delivered->count(), 1, 10000);
        QCOMPARE(delivered->first().first().toString(), QStringLiteral("hub-k"));
        QCOMPARE(m_kindPeers->hub->hubJid(QStringLiteral("hub-k")), fullJid(kHubA, QStringLiteral("kinds")));
    }

    // The hub server may write an address in other letters than the XMPP server delivers it:
    // the local part and the domain compare without regard to case, the resource exactly.
    void addressesCompareAsXmppDoes_data()
    {
        // "confirmed" is the address as the hub server writes it. The sender always logs in as
        // tsy-hub-a with the resource "case", and "taken" says whether the two count as the same
        // address. The hub id differs from row to row because hubs entered in the component stay
        // there.
        QTest::addColumn<QString>("hubId");
        QTest::addColumn<QString>("confirmed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("local part in capitals") << "hub-c1" << "TSY-Hub-A@xmpp.tessary.test/case" << true;
        QTest::newRow("domain in capitals") << "hub-c2" << "tsy-hub-a@XMPP.Tessary.TEST/case" << true;
        // Only the resource differs here, "CASE" against "case", and that is enough for the
        // messages to be dropped.
        QTest::newRow("resource in capitals") << "hub-c3" << "tsy-hub-a@xmpp.tessary.test/CASE" << false;
    }

    void addressesCompareAsXmppDoes()
    {
        QFETCH(QString, hubId);
        QFETCH(QString, confirmed);
        QFETCH(bool, taken);
        m_component.addHub(hubId, confirmed, QStringLiteral("Case"));
        m_component.addHub(QStringLiteral("hub-cv"), fullJid(kHubB, QStringLiteral("case")), QStringLiteral("Victor"));
        auto hub = messenger(kHubB, QStringLiteral("hub-cv"), QStringLiteral("Victor"), QStringLiteral("case"));
        auto sender = messenger(kHubA, hubId, QStringLiteral("Case"), QStringLiteral("case"));
        QVERIFY(hub && sender);
        QVERIFY(learn(*sender, QStringLiteral("hub-cv")));
        QSignalSpy calls(hub.get(), &XMPPMessenger::callToHubReceived);
        QSignalSpy closes(hub.get(), &XMPPMessenger::closeCallReceived);
        QSignalSpy accepted(sender.get(), &XMPPMessenger::callAcceptedReceived);
        MessageCapture messages;
        QVERIFY(sender->callToHub(QStringLiteral("hub-cv")));
        QVERIFY(sender->closeCall(QStringLiteral("hub-cv")));
        if (!taken) {
            // Both the call and the closing must be logged as dropped before the row ends. One
            // line alone would leave the second message unjudged.
            QTRY_COMPARE_WITH_TIMEOUT(countOf(messages, kMisplaced), 2, 10000);
            QCOMPARE(calls.count() + closes.count(), 0);
            return;
        }
        // The closing was sent last, so once it has arrived the call before it must have arrived
        // too, and its count can be compared without another wait.
        QTRY_COMPARE_WITH_TIMEOUT(closes.count(), 1, 10000);
        QCOMPARE(calls.count(), 1);
        // The answer goes to the address as the hub server wrote it, and arrives.
        QVERIFY(hub->callAccepted(hubId));
        QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 10000);
    }

    // Covers the answers other than an address: a known hub that is not connected gives its id and
    // name, an unknown one gives a signal without arguments, and an empty id is refused on the
    // spot without a request.
    void hubDirectoryAnswers()
    {
        auto a = messenger(kHubA, QStringLiteral("hub-a"), QStringLiteral("Alpha"), QStringLiteral("dir"));
        QVERIFY(a);
        QSignalSpy away(a.get(), &XMPPMessenger::getHubIdDisconnected);
        QSignalSpy missing(a.get(), &XMPPMessenger::getHubIdNotExist);
        QVERIFY(a->getHubJid(QStringLiteral("hub-away")));
        QVERIFY(away.wait(5000));
        // The extra parentheses are needed because QCOMPARE is a macro: the preprocessor would
        // take the comma between the braces for the start of another argument.
        QCOMPARE(away.first(), (QVariantList { QStringLiteral("hub-away"), QStringLiteral("Away") }));
        QVERIFY(a->hubJid(QStringLiteral("hub-away")).isEmpty());
        QVERIFY(a->getHubJid(QStringLiteral("hub-unknown")));
        QVERIFY(missing.wait(5000));
        QVERIFY(!a->getHubJid(QString()));
    }

    void requestOutcomes()
    {
        auto a = messenger(kHubA, QStringLiteral("hub-a"), QStringLiteral("Alpha"), QStringLiteral("req"));
        QVERIFY(a);
        // Each of these answers is used once, in the order entered, so the order of the requests
        // below decides who gets which: w-full gets "full", w-odd gets "Open", and w-open finds
        // none left and gets the component's usual answer.
        m_component.script({ { "element", "open-workspace" }, { "times", 1 }, { "status", "full" } });
        // The status is compared with case respected, so "Open" is not "open". An unexpected
        // status ends the request as an error with code 404, the same way as "open" in answer to a
        // join.
        m_component.script({ { "element", "open-workspace" }, { "times", 1 }, { "status", "Open" } });
        m_component.script({ { "element", "join-workspace" }, { "times", 1 }, { "status", "open" } });
        QSignalSpy open(a.get(), &XMPPMessenger::workspaceOpen);
        QSignalSpy full(a.get(), &XMPPMessenger::workspaceFull);
        QSignalSpy openError(a.get(), &XMPPMessenger::openWorkspaceError);
        QSignalSpy joinError(a.get(), &XMPPMessenger::joinWorkspaceError);
        QSignalSpy board(a.get(), &XMPPMessenger::boardOpened);
        QSignalSpy file(a.get(), &XMPPMessenger::closeFileResponse);
        QVERIFY(a->openWorkspace(QStringLiteral("w-full")));
        QVERIFY(a->openWorkspace(QStringLiteral("w-odd")));
        QVERIFY(a->openWorkspace(QStringLiteral("w-open")));
        QVERIFY(a->joinWorkspace(QStringLiteral("w-join")));
        QVERIFY(a->openBoard(QStringLiteral("w-open"), QStringLiteral("b-1")));
        QVERIFY(a->closeFile(QStringLiteral("w-open"), QStringLiteral("f-1")));
        // Six requests, six outcomes: one each of full, open, open error, join error, board opened
        // and file closed. The sum is waited for because the answers belong to different signals.
        QTRY_COMPARE_WITH_TIMEOUT(open.count() + full.count() + openError.count() + joinError.count() + board.count() + file.count(), 6, 8000);
        QCOMPARE(full.first().first().toString(), QStringLiteral("w-full"));
        QCOMPARE(openError.first().first().toInt(), 404);
        QCOMPARE(open.first().first().toString(), QStringLiteral("w-open"));
        QCOMPARE(joinError.first().first().toInt(), 404);
        QCOMPARE(board.first().at(1).toString(), QStringLiteral("b-1"));
        QVERIFY(board.first().at(2).value<QList<xmpp::iq::HubInfo>>().isEmpty());
        QCOMPARE(file.first(), (QVariantList { QStringLiteral("w-open"), QStringLiteral("f-1") }));

        // Requests with an empty id are refused before anything is sent. The caller gets false,
        // and the reason is found only in the log.
        MessageCapture messages;
        QVERIFY(!a->openWorkspace(QString()));
        QVERIFY(!a->openBoard(QStringLiteral("w"), QString()));
        QVERIFY(!a->openFile(QStringLiteral("w"), QString()));
        QVERIFY(messages.contains(QStringLiteral("No workspace id specified")));
        QVERIFY(messages.contains(QStringLiteral("No workspace or board id specified")));
        QVERIFY(messages.contains(QStringLiteral("No fileUid id specified")));
    }

    // Pushes one event of each kind from the component to a logged-in messenger and compares the
    // signal it becomes. Later parts check an update without a time and an event that holds
    // several items.
    void everyEvent()
    {
        auto a = messenger(kHubA, QStringLiteral("hub-a"), QStringLiteral("Alpha"), QStringLiteral("ev"));
        QVERIFY(a);
        const QString me = fullJid(kHubA, QStringLiteral("ev"));
        const QString hub = QStringLiteral("<hub-info name=\"Lab\" id=\"hub-c\"/>");
        // The same hub as the element above, as the messenger should read it. Events without that
        // element are expected to give empty strings or a default HubInfo instead.
        xmpp::iq::HubInfo lab;
        lab.id = QStringLiteral("hub-c");
        lab.name = QStringLiteral("Lab");
        lab.present = true;
        struct Case
        {
            QString xml;
            std::unique_ptr<QSignalSpy> spy;
            QVariantList arguments; // empty: checked below
        };
        std::vector<Case> cases;
        auto add = [&](const QString& xml, auto signal, QVariantList arguments) {
            // The spy is attached while the case is being listed, so all of them are listening
            // before the first event is pushed.
            cases.push_back({ xml, std::make_unique<QSignalSpy>(a.get(), signal), arguments });
        };
        add("<workspace-joined workspace-id=\"w\">" + hub + "</workspace-joined>", &XMPPMessenger::newHubWorkspaceJoined, { "w", "hub-c", "Lab" });
        add("<workspace-left workspace-id=\"w\"/>", &XMPPMessenger::newHubWorkspaceLeft, { "w", "", "" });
        add("<workspace-deleted workspace-id=\"w\">" + hub + "</workspace-deleted>", &XMPPMessenger::workspaceDeleted, { "w", "hub-c", "Lab" });
        add("<workspace-name-changed workspace-id=\"w\" workspace-name=\"New\">" + hub + "</workspace-name-changed>", &XMPPMessenger::workspaceNameChanged, { "w", "New", "hub-c", "Lab" });
        add("<workspace-saved workspace-id=\"w\">" + hub + "</workspace-saved>", &XMPPMessenger::workspaceSaved, { "w", "hub-c", "Lab" });
        add("<item-created workspace-id=\"w\" item-id=\"i\" creation-ts=\"5\" item-content=\"{}\">" + hub + "</item-created>", &XMPPMessenger::itemCreated, { "w", "i", 5LL, "{}", "Lab" });
        add("<item-updated workspace-id=\"w\" item-id=\"i\" creation-ts=\"5\" last-modification-ts=\"7\" item-content=\"{}\"/>", &XMPPMessenger::itemUpdated, { "w", "i", 5LL, 7LL, "{}", "" });
        add("<items-deleted workspace-id=\"w\"><items><item-id>x</item-id><item-id>y</item-id></items>" + hub + "</items-deleted>", &XMPPMessenger::itemDeleted, { "w", QStringList { "x", "y" }, "Lab" });
        add("<undo-redo-status workspace-id=\"w\" undo-enabled=\"true\" redo-enabled=\"false\"/>", &XMPPMessenger::undoRedoStatus, { "w", true, false });
        add("<file-created workspace-id=\"w\" creation-ts=\"9\"><file-info uuid=\"f\" name=\"n\" url=\"u\" mime-type=\"m\" file-size=\"10\" md5sum=\"s\"/></file-created>", &XMPPMessenger::fileCreated, { "w", 9LL, "f", "n", "u", "m", 10LL, "s" });
        add("<file-deleted workspace-id=\"w\" file-uuid=\"f\"/>", &XMPPMessenger::fileDeleted, { "w", "f" });
        // Attributes that are absent from the file element arrive as empty strings, and an absent
        // size arrives as 0.
        add("<file-replaced workspace-id=\"w\" creation-ts=\"9\"><file-info uuid=\"f\"/></file-replaced>", &XMPPMessenger::fileReplaced, { "w", 9LL, "f", "", "", "", 0LL, "" });
        add("<file-opened workspace-id=\"w\" file-uuid=\"f\">" + hub + "</file-opened>", &XMPPMessenger::fileOpened, { "w", "f", QVariant::fromValue(lab) });
        add("<file-closed workspace-id=\"w\" file-uuid=\"f\"/>", &XMPPMessenger::fileClosed, { "w", "f", QVariant::fromValue(xmpp::iq::HubInfo()) });
        add("<file-preview-updated workspace-id=\"w\" file-uuid=\"f\"/>", &XMPPMessenger::filePreviewUpdated, { "w", "f" });
        add("<file-preview-failed workspace-id=\"w\" file-uuid=\"f\"/>", &XMPPMessenger::filePreviewFailed, { "w", "f" });
        // This event about another hub's board raises boardOpenReceived. The similar signal
        // boardOpened belongs to the answer to this messenger's own open-board request, as
        // requestOutcomes shows.
        add("<board-opened workspace-id=\"w\" board-id=\"b\">" + hub + "</board-opened>", &XMPPMessenger::boardOpenReceived, { "w", "b", QVariant::fromValue(lab) });
        add("<board-closed workspace-id=\"w\" board-id=\"b\">" + hub + "</board-closed>", &XMPPMessenger::boardCloseReceived, { "w", "b", QVariant::fromValue(lab) });
        add("<boards-order-updated workspace-id=\"w\"><boards><board board-id=\"b\" order=\"2\"/></boards>" + hub + "</boards-order-updated>", &XMPPMessenger::boardsOrderUpdated,
            { "w", QVariant::fromValue(QList<xmpp::iq::BoardOrder> { { "b", 2 } }), QVariant::fromValue(lab) });
        // The signal carries one order number, looked up in the list by the new board's id. b2 is
        // listed with 3 and then with 4, and the first match, 3, is expected.
        add("<board-created workspace-id=\"w\" board-id=\"b2\" board-name=\"Two\"><boards><board board-id=\"b1\" order=\"1\"/><board board-id=\"b2\" order=\"3\"/><board board-id=\"b2\" order=\"4\"/></boards></board-created>",
            &XMPPMessenger::boardCreated, { "w", "b2", "Two", 3 });
        add("<board-deleted workspace-id=\"w\" board-id=\"b\"><boards/>" + hub + "</board-deleted>", &XMPPMessenger::boardDeleted,
            { "w", "b", QVariant::fromValue(QList<xmpp::iq::BoardOrder>()), QVariant::fromValue(lab) });
        add("<board-name-changed workspace-id=\"w\" board-id=\"b\" board-name=\"N\">" + hub + "</board-name-changed>", &XMPPMessenger::boardNameChanged, { "w", "b", "N" });
        add("<board-thumbnail-generated workspace-id=\"w\" board-id=\"b\" url=\"https://x.test/t.png\">" + hub + "</board-thumbnail-generated>", &XMPPMessenger::boardThumbnailGenerated, { "w", "b", "https://x.test/t.png" });
        // Keeps a case from getting lost unnoticed. Change the number together with the list.
        QCOMPARE(int(cases.size()), 23);

        for (const Case& c : cases)
            QVERIFY(m_component.push(me, c.xml));
        for (Case& c : cases) {
            QTRY_COMPARE_WITH_TIMEOUT(c.spy->count(), 1, 10000);
            const QVariantList actual = c.spy->first();
            // Checked before the loop, so that at(i) cannot run past the end of the expected list.
            QCOMPARE(actual.size(), c.arguments.size());
            for (int i = 0; i < actual.size(); ++i) {
                const QVariant& want = c.arguments.at(i);
                // HubInfo and the list of board orders have no text form: toString() would give an
                // empty string on both sides, and any two would seem equal. They are therefore
                // taken out of the variant and compared as their own types, while numbers and
                // flags can be compared as text.
                if (want.userType() == qMetaTypeId<xmpp::iq::HubInfo>())
                    QCOMPARE(actual.at(i).value<xmpp::iq::HubInfo>(), want.value<xmpp::iq::HubInfo>());
                else if (want.userType() == qMetaTypeId<QList<xmpp::iq::BoardOrder>>())
                    QCOMPARE(actual.at(i).value<QList<xmpp::iq::BoardOrder>>(), want.value<QList<xmpp::iq::BoardOrder>>());
                else
                    QCOMPARE(actual.at(i).toString(), want.toString());
            }
        }

        // An update that carries no time of its own gets the local clock's.
        QSignalSpy updated(a.get(), &XMPPMessenger::itemUpdated);
        // Taken before the push, so the time put in on arrival cannot be earlier. Argument 3 of
        // itemUpdated is the time of the last change, which the event gives as 0.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(m_component.push(me, "<item-updated workspace-id=\"w\" item-id=\"i\" creation-ts=\"5\" last-modification-ts=\"0\" item-content=\"{}\"/>"));
        QVERIFY(updated.wait(5000));
        QVERIFY(updated.first().at(3).toLongLong() >= before);

        // Three items in one event arrive as three signals, in order.
        QSignalSpy created(a.get(), &XMPPMessenger::itemCreated);
        // The hub stands once, beside the list and not inside each item, and its name still has to
        // reach the signals for the single items. The spy is new, so the single item-created event
        // above is not among the three.
        QVERIFY(m_component.push(me, "<items-created workspace-id=\"w\">" + hub + "<items>"
            "<item-created item-id=\"1\" creation-ts=\"1\" item-content=\"a\"/><item-created item-id=\"2\" creation-ts=\"2\" item-content=\"b\"/>"
            "<item-created item-id=\"3\" creation-ts=\"3\" item-content=\"c\"/></items></items-created>"));
        QTRY_COMPARE_WITH_TIMEOUT(created.count(), 3, 5000);
        QCOMPARE(created.at(2).at(1).toString(), QStringLiteral("3"));
        QCOMPARE(created.at(0).at(4).toString(), QStringLiteral("Lab"));
    }

    // A logout the program asked for raises no disconnected signal here, unlike in XMPPClient. The
    // test then logs in again on the same object and checks that nothing of the old connection
    // shows up and that each event is still signalled once.
    void logoutDeliversNothingMore()
    {
        auto a = messenger(kHubA, QStringLiteral("hub-a"), QStringLiteral("Alpha"), QStringLiteral("out"));
        QVERIFY(a);
        QSignalSpy disconnected(a.get(), &XMPPMessenger::disconnected);
        QSignalSpy events(a.get(), &XMPPMessenger::workspaceSaved);
        // Attached after messenger() has finished its own login, so that first connection is not
        // counted: the login below makes it 1, and the repeated one makes it 2.
        QSignalSpy connected(a.get(), &XMPPMessenger::connected);
        QVERIFY(a->logout());
        QTRY_VERIFY_WITH_TIMEOUT(!a->isConnected(), 5000);
        // The client takes the closed stream for its end a turn or two later; the messenger shows
        // nothing of that moment, and a login before it would be refused.
        QTest::qWait(200);
        QCOMPARE(disconnected.count(), 0);
        // Logging in again connects everything once: one event gives one signal. The old stream's
        // end, had it been reported late, would have reached the new connections by now.
        QVERIFY(a->login(QStringLiteral("127.0.0.1"), m_server.clientPort(), kHubA, QLatin1String(ProsodyServer::domain),
                         QStringLiteral("out"), kPassword));
        QVERIFY(connected.wait(10000));
        QCOMPARE(disconnected.count(), 0);
        // Logging in while connected is not an error. It returns true and emits connected before
        // it returns, so the count can be checked on the next line without a wait.
        QVERIFY(a->login(QStringLiteral("127.0.0.1"), m_server.clientPort(), kHubA, QLatin1String(ProsodyServer::domain),
                         QStringLiteral("out"), kPassword));
        QCOMPARE(connected.count(), 2); // already up: connected again at once
        QVERIFY(m_component.push(fullJid(kHubA, QStringLiteral("out")), "<workspace-saved workspace-id=\"w\"/>", 1));
        // A second event after it: once that one is in, every signal of the first is (one
        // stream, in order).
        QVERIFY(m_component.push(fullJid(kHubA, QStringLiteral("out")), "<workspace-saved workspace-id=\"after\"/>", 1));
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty() && events.last().first().toString() == QLatin1String("after"), 5000);
        // Two events, two signals. Had the repeated logins connected the messenger's slots a
        // second time, each event would have been signalled more than once and the count would be
        // higher.
        QCOMPARE(events.count(), 2);
        QCOMPARE(events.first().first().toString(), QStringLiteral("w"));
        QCOMPARE(disconnected.count(), 0);
    }
};

// A QCoreApplication is enough, as nothing here needs a window. The test class carries Q_OBJECT
// and is defined in a source file, so the code moc makes for it has to be included after the
// class.
TESSARY_TEST_MAIN(TestXmppMessenger, QCoreApplication)
#include "tst_xmppmessenger.moc"
