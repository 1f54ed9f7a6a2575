#include "tests/common/TestEnvironment.h"
#include "tests/xmpp/XmppTestSupport.h"
#include "xmpp/XMPPAddress.h"
#include "xmpp/XMPPConstants.h"
#include "xmpp/iq/AcceptInviteToFileIq.h"
#include "xmpp/iq/BoardClosedIq.h"
#include "xmpp/iq/BoardCreatedIq.h"
#include "xmpp/iq/BoardDeletedIq.h"
#include "xmpp/iq/BoardNameChangedIq.h"
#include "xmpp/iq/BoardOpenedIq.h"
#include "xmpp/iq/BoardThumbnailGeneratedIq.h"
#include "xmpp/iq/BoardsOrderIq.h"
#include "xmpp/iq/CallAcceptedIq.h"
#include "xmpp/iq/CallRefusedIq.h"
#include "xmpp/iq/CallToHubIq.h"
#include "xmpp/iq/CancelInviteIq.h"
#include "xmpp/iq/CancelInviteToFileIq.h"
#include "xmpp/iq/CancelJoinIq.h"
#include "xmpp/iq/CloseBoardIq.h"
#include "xmpp/iq/CloseCallIq.h"
#include "xmpp/iq/CloseFileIq.h"
#include "xmpp/iq/ClosingFileIq.h"
#include "xmpp/iq/EnableCameraIq.h"
#include "xmpp/iq/FileClosedIq.h"
#include "xmpp/iq/FileCreatedIq.h"
#include "xmpp/iq/FileDeletedIq.h"
#include "xmpp/iq/FileOpenedIq.h"
#include "xmpp/iq/FilePreviewFailedIq.h"
#include "xmpp/iq/FilePreviewUpdatedIq.h"
#include "xmpp/iq/FileReplacedIq.h"
#include "xmpp/iq/GetHubJidIq.h"
#include "xmpp/iq/InviteAcceptedIq.h"
#include "xmpp/iq/InviteRefusedIq.h"
#include "xmpp/iq/InviteToFileIq.h"
#include "xmpp/iq/InviteToHubIq.h"
#include "xmpp/iq/ItemCreatedIq.h"
#include "xmpp/iq/ItemDeletedIq.h"
#include "xmpp/iq/ItemUpdatedIq.h"
#include "xmpp/iq/ItemsCreatedIq.h"
#include "xmpp/iq/ItemsUpdatedIq.h"
#include "xmpp/iq/JoinAcceptedIq.h"
#include "xmpp/iq/JoinRefusedIq.h"
#include "xmpp/iq/JoinToHubIq.h"
#include "xmpp/iq/JoinWorkspaceIq.h"
#include "xmpp/iq/LeaveFilePresentationIq.h"
#include "xmpp/iq/LeaveWorkspaceIq.h"
#include "xmpp/iq/OpenBoardIq.h"
#include "xmpp/iq/OpenFileIq.h"
#include "xmpp/iq/OpenWorkspaceIq.h"
#include "xmpp/iq/OpeningFileIq.h"
#include "xmpp/iq/RejectInviteToFileIq.h"
#include "xmpp/iq/StopFilePresentationIq.h"
#include "xmpp/iq/UndoRedoStatusIq.h"
#include "xmpp/iq/WebrtcNegotiationIq.h"
#include "xmpp/iq/WorkspaceDeletedIq.h"
#include "xmpp/iq/WorkspaceJoinedIq.h"
#include "xmpp/iq/WorkspaceLeftIq.h"
#include "xmpp/iq/WorkspaceNameChangedIq.h"
#include "xmpp/iq/WorkspaceSavedIq.h"
#include "xmpp/iq/ItemCreatedManager.h"
#include "xmpp/iq/ItemUpdatedManager.h"
#include "xmpp/iq/WorkspaceJoinedManager.h"

#include <QBuffer>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QXmlStreamWriter>
#include <QXmppUtils.h>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace xmpp::iq;

namespace {

enum class Family { Signaling, Hub };

struct Kind
{
    bool (*test)(const QDomElement&);
    Family family;
    const char* element;
    const char* attributes; // every attribute, as written in the element
    const char* children;
    std::vector<const char*> requiredAttributes;
    std::vector<const char*> requiredChildren;
};

// Every kind with a complete element and what its test requires.
const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> table = {
        { &xmpp::iq::JoinToHubIq::isJoinToHubIq, Family::Signaling, "join-to-hub", "hub-name=\"A\"", "", {"hub-name"}, {} },
        { &xmpp::iq::CancelJoinIq::isCancelJoinIq, Family::Signaling, "cancel-join", "hub-name=\"A\"", "", {"hub-name"}, {} },
        { &xmpp::iq::JoinAcceptedIq::isJoinAcceptedIq, Family::Signaling, "join-accepted", "workspace-id=\"w\" hub-name=\"A\"", "", {"hub-name", "workspace-id"}, {} },
        { &xmpp::iq::JoinRefusedIq::isJoinRefusedIq, Family::Signaling, "join-refused", "code=\"1\" hub-name=\"A\"", "", {"hub-name", "code"}, {} },
        { &xmpp::iq::InviteToHubIq::isInviteToHubIq, Family::Signaling, "invite-to-hub", "hub-name=\"A\" workspace-id=\"w\"", "", {"hub-name", "workspace-id"}, {} },
        { &xmpp::iq::CancelInviteIq::isCancelInviteIq, Family::Signaling, "cancel-invite", "hub-name=\"A\"", "", {"hub-name"}, {} },
        { &xmpp::iq::InviteAcceptedIq::isInviteAcceptedIq, Family::Signaling, "invite-accepted", "hub-name=\"A\"", "", {"hub-name"}, {} },
        { &xmpp::iq::InviteRefusedIq::isInviteRefusedIq, Family::Signaling, "invite-refused", "hub-name=\"A\" code=\"1\"", "", {"hub-name", "code"}, {} },
        { &xmpp::iq::CallToHubIq::isCallToHubIq, Family::Signaling, "call-to-hub", "hub-name=\"A\"", "", {"hub-name"}, {} },
        { &xmpp::iq::CallAcceptedIq::isCallAcceptedIq, Family::Signaling, "call-accepted", "hub-name=\"A\"", "", {"hub-name"}, {} },
        { &xmpp::iq::CallRefusedIq::isCallRefusedIq, Family::Signaling, "call-refused", "hub-name=\"A\" code=\"2\"", "", {"hub-name", "code"}, {} },
        { &xmpp::iq::CloseCallIq::isCloseCallIq, Family::Signaling, "close-call", "hub-name=\"A\"", "", {"hub-name"}, {} },
        { &xmpp::iq::EnableCameraIq::isEnableCameraIq, Family::Signaling, "enable-camera", "enable=\"true\"", "", {"enable"}, {} },
        { &xmpp::iq::WebrtcNegotiationIq::isWebrtcNegotiationIq, Family::Signaling, "webrtc-negotiation", "type=\"offer\" peer-id=\"2\" sdp-m-id=\"0\" sdp-m-line-index=\"0\"", "<![CDATA[v=0]]>", {"type", "peer-id"}, {} },
        { &xmpp::iq::InviteToFileIq::isInviteToFileIq, Family::Signaling, "invite-to-file", "hub-name=\"A\" workspace-id=\"w\" file-uuid=\"f\" file-name=\"n\"", "", {"hub-name", "workspace-id", "file-uuid", "file-name"}, {} },
        { &xmpp::iq::CancelInviteToFileIq::isCancelInviteToFileIq, Family::Signaling, "cancel-invite-to-file", "hub-name=\"A\" workspace-id=\"w\" file-uuid=\"f\" file-name=\"n\"", "", {"hub-name", "workspace-id", "file-uuid", "file-name"}, {} },
        { &xmpp::iq::AcceptInviteToFileIq::isAcceptInviteToFileIq, Family::Signaling, "accept-invite-to-file", "hub-name=\"A\" workspace-id=\"w\" file-uuid=\"f\" file-name=\"n\"", "", {"hub-name", "workspace-id", "file-uuid", "file-name"}, {} },
        { &xmpp::iq::RejectInviteToFileIq::isRejectInviteToFileIq, Family::Signaling, "reject-invite-to-file", "hub-name=\"A\" workspace-id=\"w\" file-uuid=\"f\" file-name=\"n\"", "", {"hub-name", "workspace-id", "file-uuid", "file-name"}, {} },
        { &xmpp::iq::StopFilePresentationIq::isStopFilePresentationIq, Family::Signaling, "stop-file-presentation", "hub-name=\"A\" workspace-id=\"w\" file-uuid=\"f\" file-name=\"n\"", "", {"hub-name", "workspace-id", "file-uuid", "file-name"}, {} },
        { &xmpp::iq::LeaveFilePresentationIq::isLeaveFilePresentationIq, Family::Signaling, "leave-file-presentation", "hub-name=\"A\" workspace-id=\"w\" file-uuid=\"f\" file-name=\"n\"", "", {"hub-name", "workspace-id", "file-uuid", "file-name"}, {} },
        { &xmpp::iq::OpeningFileIq::isOpeningFileIq, Family::Signaling, "opening-file", "workspace-id=\"w\" file-uuid=\"f\"", "", {"workspace-id", "file-uuid"}, {} },
        { &xmpp::iq::ClosingFileIq::isClosingFileIq, Family::Signaling, "closing-file", "workspace-id=\"w\" file-uuid=\"f\"", "", {"workspace-id", "file-uuid"}, {} },
        { &xmpp::iq::GetHubJidIq::isGetHubJidIq, Family::Hub, "get-hub-jid", "hub-id=\"h\" status=\"connected\" hub-jid=\"h@x/r\"", "<hub-info name=\"H\" id=\"h\"/>", {}, {} },
        { &xmpp::iq::OpenWorkspaceIq::isOpenWorkspaceIq, Family::Hub, "open-workspace", "workspace-id=\"w\" status=\"open\"", "", {"workspace-id"}, {} },
        { &xmpp::iq::JoinWorkspaceIq::isJoinWorkspaceIq, Family::Hub, "join-workspace", "workspace-id=\"w\" status=\"joined\"", "", {"workspace-id"}, {} },
        { &xmpp::iq::LeaveWorkspaceIq::isLeaveWorkspaceIq, Family::Hub, "leave-workspace", "workspace-id=\"w\"", "", {"workspace-id"}, {} },
        { &xmpp::iq::WorkspaceJoinedIq::isWorkspaceJoinedIq, Family::Hub, "workspace-joined", "workspace-id=\"w\"", "<hub-info name=\"H\" id=\"h\"/>", {"workspace-id"}, {} },
        { &xmpp::iq::WorkspaceLeftIq::isWorkspaceLeftIq, Family::Hub, "workspace-left", "workspace-id=\"w\"", "<hub-info name=\"H\" id=\"h\"/>", {"workspace-id"}, {} },
        { &xmpp::iq::WorkspaceDeletedIq::isWorkspaceDeletedIq, Family::Hub, "workspace-deleted", "workspace-id=\"w\"", "<hub-info name=\"H\" id=\"h\"/>", {"workspace-id"}, {} },
        { &xmpp::iq::WorkspaceNameChangedIq::isWorkspaceNameChangedIq, Family::Hub, "workspace-name-changed", "workspace-id=\"w\" workspace-name=\"N\"", "<hub-info name=\"H\" id=\"h\"/>", {"workspace-id", "workspace-name"}, {} },
        { &xmpp::iq::WorkspaceSavedIq::isWorkspaceSavedIq, Family::Hub, "workspace-saved", "workspace-id=\"w\"", "<hub-info name=\"H\" id=\"h\"/>", {"workspace-id"}, {} },
        { &xmpp::iq::ItemCreatedIq::isItemCreatedIq, Family::Hub, "item-created", "workspace-id=\"w\" item-id=\"i\" creation-ts=\"5\" item-content=\"{}\"", "<hub-info name=\"H\" id=\"h\"/>", {"workspace-id", "item-id", "creation-ts", "item-content"}, {} },
        { &xmpp::iq::ItemsCreatedIq::isItemsCreatedIq, Family::Hub, "items-created", "workspace-id=\"w\"", "<items/>", {"workspace-id"}, {} },
        { &xmpp::iq::ItemUpdatedIq::isItemUpdatedIq, Family::Hub, "item-updated", "workspace-id=\"w\" item-id=\"i\" creation-ts=\"5\" last-modification-ts=\"6\" item-content=\"{}\"", "", {"workspace-id", "item-id", "creation-ts", "last-modification-ts", "item-content"}, {} },
        { &xmpp::iq::ItemsUpdatedIq::isItemsUpdatedIq, Family::Hub, "items-updated", "workspace-id=\"w\"", "<items/>", {"workspace-id"}, {} },
        { &xmpp::iq::ItemDeletedIq::isItemDeletedIq, Family::Hub, "items-deleted", "workspace-id=\"w\"", "<items><item-id>i</item-id></items>", {"workspace-id"}, {"items"} },
        { &xmpp::iq::UndoRedoStatusIq::isUndoRedoStatusIq, Family::Hub, "undo-redo-status", "workspace-id=\"w\" undo-enabled=\"true\" redo-enabled=\"false\"", "", {"workspace-id", "undo-enabled", "redo-enabled"}, {} },
        { &xmpp::iq::OpenBoardIq::isOpenBoardIq, Family::Hub, "open-board", "workspace-id=\"w\" board-id=\"b\"", "", {"workspace-id", "board-id"}, {} },
        { &xmpp::iq::CloseBoardIq::isCloseBoardIq, Family::Hub, "close-board", "workspace-id=\"w\" board-id=\"b\"", "", {"workspace-id", "board-id"}, {} },
        { &xmpp::iq::BoardOpenedIq::isBoardOpenedIq, Family::Hub, "board-opened", "workspace-id=\"w\" board-id=\"b\"", "<hub-info name=\"H\" id=\"h\"/>", {"workspace-id", "board-id"}, {} },
        { &xmpp::iq::BoardClosedIq::isBoardClosedIq, Family::Hub, "board-closed", "workspace-id=\"w\" board-id=\"b\"", "<hub-info name=\"H\" id=\"h\"/>", {"workspace-id", "board-id"}, {} },
        { &xmpp::iq::BoardsOrderIq::isBoardsOrderIq, Family::Hub, "boards-order-updated", "workspace-id=\"w\"", "<boards><board board-id=\"b\" order=\"1\"/></boards><hub-info name=\"H\" id=\"h\"/>", {"workspace-id"}, {"boards", "hub-info"} },
        { &xmpp::iq::BoardCreatedIq::isBoardCreatedIq, Family::Hub, "board-created", "workspace-id=\"w\" board-id=\"b\" board-name=\"B\"", "", {"workspace-id", "board-id", "board-name"}, {} },
        { &xmpp::iq::BoardDeletedIq::isBoardDeletedIq, Family::Hub, "board-deleted", "workspace-id=\"w\" board-id=\"b\"", "<boards/><hub-info name=\"H\" id=\"h\"/>", {"workspace-id", "board-id"}, {"boards", "hub-info"} },
        { &xmpp::iq::BoardNameChangedIq::isBoardNameChangedIq, Family::Hub, "board-name-changed", "workspace-id=\"w\" board-id=\"b\" board-name=\"B\"", "<hub-info name=\"H\" id=\"h\"/>", {"workspace-id", "board-id", "board-name"}, {"hub-info"} },
        { &xmpp::iq::BoardThumbnailGeneratedIq::isBoardThumbnailGeneratedIq, Family::Hub, "board-thumbnail-generated", "workspace-id=\"w\" board-id=\"b\" url=\"u\"", "<hub-info name=\"H\" id=\"h\"/>", {"workspace-id", "board-id", "url"}, {"hub-info"} },
        { &xmpp::iq::FileCreatedIq::isFileCreatedIq, Family::Hub, "file-created", "workspace-id=\"w\" creation-ts=\"5\"", "<file-info uuid=\"f\"/>", {"workspace-id", "creation-ts"}, {} },
        { &xmpp::iq::FileReplacedIq::isFileReplacedIq, Family::Hub, "file-replaced", "workspace-id=\"w\" creation-ts=\"5\"", "<file-info uuid=\"f\"/>", {"workspace-id", "creation-ts"}, {} },
        { &xmpp::iq::FileDeletedIq::isFileDeletedIq, Family::Hub, "file-deleted", "workspace-id=\"w\" file-uuid=\"f\"", "", {"workspace-id", "file-uuid"}, {} },
        { &xmpp::iq::OpenFileIq::isOpenFileIq, Family::Hub, "open-file", "workspace-id=\"w\" file-uuid=\"f\"", "", {"workspace-id", "file-uuid"}, {} },
        { &xmpp::iq::CloseFileIq::isCloseFileIq, Family::Hub, "close-file", "workspace-id=\"w\" file-uuid=\"f\"", "", {"workspace-id", "file-uuid"}, {} },
        { &xmpp::iq::FileOpenedIq::isFileOpenedIq, Family::Hub, "file-opened", "workspace-id=\"w\" file-uuid=\"f\"", "<hub-info name=\"H\" id=\"h\"/>", {"workspace-id", "file-uuid"}, {} },
        { &xmpp::iq::FileClosedIq::isFileClosedIq, Family::Hub, "file-closed", "workspace-id=\"w\" file-uuid=\"f\"", "<hub-info name=\"H\" id=\"h\"/>", {"workspace-id", "file-uuid"}, {} },
        { &xmpp::iq::FilePreviewUpdatedIq::isFilePreviewUpdatedIq, Family::Hub, "file-preview-updated", "workspace-id=\"w\" file-uuid=\"f\"", "", {"workspace-id", "file-uuid"}, {} },
        { &xmpp::iq::FilePreviewFailedIq::isFilePreviewFailedIq, Family::Hub, "file-preview-failed", "workspace-id=\"w\" file-uuid=\"f\"", "", {"workspace-id", "file-uuid"}, {} },
    };
    return table;
}

QString iqXml(Family family, const QString& element, const QString& type = QStringLiteral("set"))
{
    const QString wrapper = family == Family::Signaling
        ? QStringLiteral("<hub-signaling xmlns=\"%1\" ts=\"1700000000000\" from=\"hub-a\" to=\"hub-b\">").arg(xmpp::kHubSignalingNamespace)
        : QStringLiteral("<hub xmlns=\"%1\" ts=\"1700000000000\">").arg(xmpp::kHubNamespace);
    const QString close = family == Family::Signaling ? QStringLiteral("</hub-signaling>") : QStringLiteral("</hub>");
    return QStringLiteral("<iq xmlns=\"jabber:client\" type=\"%1\" id=\"id-1\" from=\"a@x.test/r\" to=\"b@x.test/r\">").arg(type)
        + wrapper + element + close + QStringLiteral("</iq>");
}

QString kindElement(const Kind& kind, const QString& skipAttribute = QString(), const QString& skipChild = QString())
{
    QString attributes;
    QDomDocument attributeHolder;
    attributeHolder.setContent(QStringLiteral("<e ") + QLatin1String(kind.attributes) + QStringLiteral("/>"));
    const QDomNamedNodeMap map = attributeHolder.documentElement().attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        if (attribute.name() != skipAttribute)
            attributes += QStringLiteral(" %1=\"%2\"").arg(attribute.name(), attribute.value());
    }
    QString children = QLatin1String(kind.children);
    if (!skipChild.isEmpty()) {
        QDomDocument holder;
        holder.setContent(QStringLiteral("<c>") + children + QStringLiteral("</c>"));
        QDomElement root = holder.documentElement();
        root.removeChild(root.firstChildElement(skipChild));
        QString text;
        QTextStream stream(&text);
        for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling())
            node.save(stream, -1);
        children = text;
    }
    return QStringLiteral("<%1%2>%3</%1>").arg(QLatin1String(kind.element), attributes, children);
}

QDomElement parse(const QString& xml)
{
    static QDomDocument document; // keeps the last element alive for the caller
    document = QDomDocument();
    QString error;
    if (!document.setContent(xml, true, &error))
        qWarning() << "bad test XML" << error << xml;
    return document.documentElement();
}

template <typename Iq>
Iq parsed(const QString& xml)
{
    Iq iq;
    iq.parse(parse(xml));
    return iq;
}

QByteArray written(const QXmppStanza& stanza)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    stanza.toXml(&writer);
    return buffer.data();
}

// Fixed addresses, id and time, so that the written form can be compared byte for byte.
template <typename Iq>
std::shared_ptr<QXmppStanza> fixed(std::function<void(Iq&)> fill)
{
    auto iq = std::make_shared<Iq>();
    iq->setId(QStringLiteral("id-1"));
    iq->setFrom(QStringLiteral("a@xmpp.tessary.test/r"));
    iq->setTo(QStringLiteral("b@xmpp.tessary.test/r"));
    iq->setTs(QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
    if constexpr (std::is_base_of_v<HubSignalingIq, Iq>) {
        iq->setFromHubId(QStringLiteral("hub-a"));
        iq->setToHubId(QStringLiteral("hub-b"));
    }
    fill(*iq);
    return iq;
}

QString goldenFolder()
{
    return QStringLiteral(TESSARY_TEST_DATA "/golden");
}

} // namespace

Q_DECLARE_METATYPE(std::shared_ptr<QXmppStanza>)

// The stanza classes on their own: what each kind writes (golden files; TESSARY_WRITE_GOLDEN=1
// writes them anew), what each kind test requires, and how awkward content reads.
class TestStanzas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { xmpptest::registerTypes(); }

    void writtenForms_data()
    {
        QTest::addColumn<std::shared_ptr<QXmppStanza>>("stanza");
        const QString name = QStringLiteral("Hub \"A\" & <co>");
        QTest::newRow("join-to-hub") << fixed<JoinToHubIq>([&](auto& s) { s.setHubName(name); });
        QTest::newRow("cancel-join") << fixed<CancelJoinIq>([&](auto& s) { s.setHubName(name); });
        QTest::newRow("join-accepted") << fixed<JoinAcceptedIq>([&](auto& s) { s.setHubName(name); s.setWorkspaceId("w-1"); });
        QTest::newRow("join-refused") << fixed<JoinRefusedIq>([&](auto& s) { s.setHubName(name); s.setCode(2); });
        QTest::newRow("invite-to-hub") << fixed<InviteToHubIq>([&](auto& s) { s.setHubName(name); s.setWorkspaceId("w-1"); });
        QTest::newRow("cancel-invite") << fixed<CancelInviteIq>([&](auto& s) { s.setHubName(name); });
        QTest::newRow("invite-accepted") << fixed<InviteAcceptedIq>([&](auto& s) { s.setHubName(name); });
        QTest::newRow("invite-refused") << fixed<InviteRefusedIq>([&](auto& s) { s.setHubName(name); s.setCode(1); });
        QTest::newRow("call-to-hub") << fixed<CallToHubIq>([&](auto& s) { s.setHubName(name); });
        QTest::newRow("call-accepted") << fixed<CallAcceptedIq>([&](auto& s) { s.setHubName(name); });
        QTest::newRow("call-refused") << fixed<CallRefusedIq>([&](auto& s) { s.setHubName(name); s.setCode(2); });
        QTest::newRow("close-call") << fixed<CloseCallIq>([&](auto& s) { s.setHubName(name); });
        QTest::newRow("enable-camera") << fixed<EnableCameraIq>([&](auto& s) { s.setEnable(true); });
        QTest::newRow("webrtc-negotiation candidate") << fixed<WebrtcNegotiationIq>([&](auto& s) {
            s.setSignalingType("candidate");
            s.setPeerId(2);
            s.setBody("candidate:1 1 udp 2122260223 192.0.2.1 54400 typ host ]]> end");
        });
        QTest::newRow("webrtc-negotiation offer") << fixed<WebrtcNegotiationIq>([&](auto& s) {
            s.setSignalingType("offer");
            s.setPeerId(0);
            s.setSdpMid("audio");
            s.setSdpMLineIndex(0);
            s.setBody("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\n");
        });
        const auto file = [&](auto& s) {
            s.setHubName(name);
            s.setWorkspaceId("w-1");
            s.setFileUuid("f-1");
            s.setFileName(QString::fromUtf8("Bericht \xc3\xbc" "ber 2025.pdf"));
        };
        QTest::newRow("invite-to-file") << fixed<InviteToFileIq>(file);
        QTest::newRow("cancel-invite-to-file") << fixed<CancelInviteToFileIq>(file);
        QTest::newRow("accept-invite-to-file") << fixed<AcceptInviteToFileIq>(file);
        QTest::newRow("reject-invite-to-file") << fixed<RejectInviteToFileIq>(file);
        QTest::newRow("stop-file-presentation") << fixed<StopFilePresentationIq>(file);
        QTest::newRow("leave-file-presentation") << fixed<LeaveFilePresentationIq>(file);
        QTest::newRow("opening-file") << fixed<OpeningFileIq>([](auto& s) { s.setWorkspaceId("w-1"); s.setFileUuid("f-1"); });
        QTest::newRow("closing-file") << fixed<ClosingFileIq>([](auto& s) { s.setWorkspaceId("w-1"); s.setFileUuid("f-1"); });
        QTest::newRow("hub-signaling without sender") << fixed<CallToHubIq>([](auto& s) { s.setFromHubId(QString()); s.setHubName("A"); });
        QTest::newRow("get-hub-jid") << fixed<GetHubJidIq>([](auto& s) { s.setHubId("hub-b"); });
        QTest::newRow("get-hub-jid for nobody") << fixed<GetHubJidIq>([](auto&) {});
        QTest::newRow("open-workspace") << fixed<OpenWorkspaceIq>([](auto& s) { s.setWorkspaceId("w-1"); });
        QTest::newRow("open-workspace without id") << fixed<OpenWorkspaceIq>([](auto&) {});
        QTest::newRow("join-workspace") << fixed<JoinWorkspaceIq>([](auto& s) { s.setWorkspaceId("w-1"); });
        QTest::newRow("leave-workspace") << fixed<LeaveWorkspaceIq>([](auto& s) { s.setWorkspaceId("w-1"); });
        QTest::newRow("open-board") << fixed<OpenBoardIq>([](auto& s) { s.setWorkspaceId("w-1"); s.setBoardId("b-1"); });
        QTest::newRow("close-board") << fixed<CloseBoardIq>([](auto& s) { s.setWorkspaceId("w-1"); s.setBoardId("b-1"); });
        QTest::newRow("open-file") << fixed<OpenFileIq>([](auto& s) { s.setWorkspaceId("w-1"); s.setFileUuid("f-1"); });
        QTest::newRow("close-file") << fixed<CloseFileIq>([](auto& s) { s.setWorkspaceId("w-1"); s.setFileUuid("f-1"); });
        QTest::newRow("board-created writes the wrapper only") << fixed<BoardCreatedIq>([](auto& s) { s.setBoardId("b-1"); });
    }

    void writtenForms()
    {
        QFETCH(std::shared_ptr<QXmppStanza>, stanza);
        const QByteArray actual = written(*stanza);
        const QString path = goldenFolder() + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".xml";
        if (qEnvironmentVariableIntValue("TESSARY_WRITE_GOLDEN") == 1) {
            QDir().mkpath(goldenFolder());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(actual + '\n');
            return;
        }
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QCOMPARE(QString::fromUtf8(actual), QString::fromUtf8(file.readAll()).trimmed());
    }

    // Every written form reads back as the same stanza.
    void writtenFormsReadBack()
    {
        auto original = fixed<InviteToFileIq>([](auto& s) {
            s.setHubName(QString::fromUtf8("\xe4\xbc\x9a\xe8\xad\xb0\xe5\xae\xa4 & <1>"));
            s.setWorkspaceId("w-1");
            s.setFileUuid("f-1");
            s.setFileName("a\"b'.pdf");
        });
        const auto back = parsed<InviteToFileIq>(QString::fromUtf8(written(*original)));
        const auto& sent = static_cast<const InviteToFileIq&>(*original);
        QVERIFY(InviteToFileIq::isInviteToFileIq(parse(QString::fromUtf8(written(*original)))));
        QCOMPARE(back.hubName(), sent.hubName());
        QCOMPARE(back.fileName(), sent.fileName());
        QCOMPARE(back.fromHubId(), QStringLiteral("hub-a"));
        QCOMPARE(back.toHubId(), QStringLiteral("hub-b"));
        QCOMPARE(back.ts(), sent.ts());
        QCOMPARE(back.id(), QStringLiteral("id-1"));
    }

    void largeSdpRoundTrips()
    {
        QString sdp = QStringLiteral("v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n");
        for (int line = 0; sdp.size() < 9000; ++line)
            sdp += QStringLiteral("a=candidate:%1 1 udp 2122260223 192.0.2.%2 5%3 typ host generation 0 <&>]]>\r\n").arg(line).arg(line % 250).arg(line % 1000, 3, 10, QLatin1Char('0'));
        QVERIFY(sdp.size() >= 8000 && sdp.size() <= 10500);
        auto original = fixed<WebrtcNegotiationIq>([&](auto& s) {
            s.setSignalingType("offer");
            s.setPeerId(7);
            s.setSdpMid("0");
            s.setSdpMLineIndex(0);
            s.setBody(sdp);
        });
        const QString xml = QString::fromUtf8(written(*original));
        QVERIFY(WebrtcNegotiationIq::isWebrtcNegotiationIq(parse(xml)));
        const auto back = parsed<WebrtcNegotiationIq>(xml);
        QCOMPARE(back.body(), sdp);
        QCOMPARE(back.peerId(), 7);
        QCOMPARE(back.sdpMid(), QStringLiteral("0"));
        QCOMPARE(back.sdpMLineIndex(), 0);
    }

    // A complete element passes its kind test; without any one required attribute or child it
    // is not that kind.
    void requiredParts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("skipAttribute");
        QTest::addColumn<QString>("skipChild");
        QTest::addColumn<bool>("recognised");
        for (int i = 0; i < int(kinds().size()); ++i) {
            const Kind& kind = kinds()[size_t(i)];
            QTest::addRow("%s complete", kind.element) << i << QString() << QString() << true;
            for (const char* attribute : kind.requiredAttributes)
                QTest::addRow("%s without %s", kind.element, attribute) << i << QString::fromLatin1(attribute) << QString() << false;
            for (const char* child : kind.requiredChildren)
                QTest::addRow("%s without its %s child", kind.element, child) << i << QString() << QString::fromLatin1(child) << false;
        }
    }

    void requiredParts()
    {
        QFETCH(int, index);
        QFETCH(QString, skipAttribute);
        QFETCH(QString, skipChild);
        QFETCH(bool, recognised);
        const Kind& kind = kinds()[size_t(index)];
        const QString xml = iqXml(kind.family, kindElement(kind, skipAttribute, skipChild));
        QCOMPARE(kind.test(parse(xml)), recognised);
    }

    void wrapperTests_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("recognised");
        const QString call = QStringLiteral("<call-to-hub hub-name=\"A\"/>");
        const QString ns = QLatin1String(xmpp::kHubSignalingNamespace);
        auto iq = [](const QString& inner) { return QStringLiteral("<iq xmlns=\"jabber:client\" type=\"set\" id=\"i\">") + inner + QStringLiteral("</iq>"); };
        QTest::newRow("complete") << iq(QStringLiteral("<hub-signaling xmlns=\"%1\" ts=\"1\" from=\"a\" to=\"b\">%2</hub-signaling>").arg(ns, call)) << true;
        QTest::newRow("empty hub ids") << iq(QStringLiteral("<hub-signaling xmlns=\"%1\" ts=\"1\" from=\"\" to=\"\">%2</hub-signaling>").arg(ns, call)) << true;
        QTest::newRow("no sender hub id") << iq(QStringLiteral("<hub-signaling xmlns=\"%1\" ts=\"1\" to=\"b\">%2</hub-signaling>").arg(ns, call)) << false;
        QTest::newRow("no ts") << iq(QStringLiteral("<hub-signaling xmlns=\"%1\" from=\"a\" to=\"b\">%2</hub-signaling>").arg(ns, call)) << false;
        QTest::newRow("another namespace") << iq(QStringLiteral("<hub-signaling xmlns=\"urn:other\" ts=\"1\" from=\"a\" to=\"b\">%1</hub-signaling>").arg(call)) << false;
        QTest::newRow("the hub namespace") << iq(QStringLiteral("<hub-signaling xmlns=\"%1\" ts=\"1\" from=\"a\" to=\"b\">%2</hub-signaling>").arg(xmpp::kHubNamespace, call)) << false;
        QTest::newRow("element outside the wrapper") << iq(call) << false;
    }

    void wrapperTests()
    {
        QFETCH(QString, xml);
        QFETCH(bool, recognised);
        QCOMPARE(CallToHubIq::isCallToHubIq(parse(xml)), recognised);
    }

    void awkwardContentReads()
    {
        const auto negotiation = parsed<WebrtcNegotiationIq>(iqXml(Family::Signaling,
            QStringLiteral("<webrtc-negotiation type=\"answer\" peer-id=\"x\" sdp-m-line-index=\"abc\"><![CDATA[a]]>b</webrtc-negotiation>")));
        QCOMPARE(negotiation.peerId(), 0);
        QCOMPARE(negotiation.sdpMLineIndex(), 0);
        QCOMPARE(negotiation.sdpMid(), QString());
        QCOMPARE(negotiation.body(), QStringLiteral("ab"));
        QCOMPARE(parsed<WebrtcNegotiationIq>(iqXml(Family::Signaling,
                     QStringLiteral("<webrtc-negotiation type=\"answer\" peer-id=\"1\">x</webrtc-negotiation>"))).sdpMLineIndex(), -1);
        QVERIFY(!WebrtcNegotiationIq::isWebrtcNegotiationIq(parse(iqXml(Family::Signaling,
            QStringLiteral("<webrtc-negotiation type=\"answer\" peer-id=\"1\"/>")))));

        QVERIFY(!parsed<EnableCameraIq>(iqXml(Family::Signaling, QStringLiteral("<enable-camera enable=\"TRUE\"/>"))).enable());
        QCOMPARE(parsed<JoinRefusedIq>(iqXml(Family::Signaling, QStringLiteral("<join-refused hub-name=\"A\" code=\"x\"/>"))).code(), 0);

        const auto undo = parsed<UndoRedoStatusIq>(iqXml(Family::Hub, QStringLiteral("<undo-redo-status workspace-id=\"w\" undo-enabled=\"1\" redo-enabled=\"true\"/>")));
        QVERIFY(!undo.undoEnabled());
        QVERIFY(undo.redoEnabled());

        const auto ts = parsed<ItemCreatedIq>(QStringLiteral("<iq xmlns=\"jabber:client\" type=\"set\" id=\"i\"><hub xmlns=\"%1\" ts=\"abc\">"
                                                             "<item-created workspace-id=\"w\" item-id=\"i\" creation-ts=\"abc\" item-content=\"\"/></hub></iq>")
                                                  .arg(xmpp::kHubNamespace));
        QCOMPARE(ts.ts().toMSecsSinceEpoch(), qint64(0));
        QCOMPARE(ts.creationTs(), qint64(0));
        QVERIFY(!ts.hubInfo().present);

        const auto board = parsed<OpenBoardIq>(iqXml(Family::Hub, QStringLiteral(
            "<open-board workspace-id=\"w\" board-id=\"b\"><presence><hub-info name=\"A\" id=\"a\"/><board/><hub-info name=\"B\"/></presence></open-board>")));
        QCOMPARE(board.presence().size(), 2);
        QCOMPARE(board.presence().at(1).id, QString());
        QVERIFY(board.presence().at(1).present);

        const auto order = parsed<BoardsOrderIq>(iqXml(Family::Hub, QStringLiteral(
            "<boards-order-updated workspace-id=\"w\"><boards><board board-id=\"1\" order=\"2\"/><hub-info/><board board-id=\"2\" order=\"0\"/>"
            "<board board-id=\"3\" order=\"x\"/></boards><hub-info id=\"h\"/></boards-order-updated>")));
        QCOMPARE(order.boards(), (QList<BoardOrder> { { "1", 2 }, { "2", 0 }, { "3", 0 } }));

        const auto file = parsed<FileCreatedIq>(iqXml(Family::Hub, QStringLiteral(
            "<file-created workspace-id=\"w\" creation-ts=\"12\"><file-info uuid=\"f\" name=\"R%C3%BCck.pdf\" url=\"u\" mime-type=\"application/pdf\" file-size=\"9000000000\" md5sum=\"m\"/></file-created>")));
        QCOMPARE(file.fileSize(), qint64(9000000000));
        QCOMPARE(file.name(), QStringLiteral("R%C3%BCck.pdf"));
        QCOMPARE(file.creationTs(), qint64(12));

        // Only the first of two elements of a kind counts.
        const auto twice = parsed<WorkspaceDeletedIq>(iqXml(Family::Hub, QStringLiteral(
            "<workspace-deleted workspace-id=\"first\"/><workspace-deleted workspace-id=\"second\"/>")));
        QCOMPARE(twice.workspaceId(), QStringLiteral("first"));
    }

    // The plural item forms give one item per "item-created" entry, with the plural's workspace
    // and hub, and read nothing else inside "items".
    void pluralItems()
    {
        ItemCreatedManager manager;
        QSignalSpy items(&manager, &ItemCreatedManager::itemCreatedIqReceived);
        const QString xml = iqXml(Family::Hub, QStringLiteral(
            "<items-created workspace-id=\"w-1\"><hub-info name=\"Lab\" id=\"h\"/><items>"
            "<note/>"
            "<item-created workspace-id=\"other\" item-id=\"i-1\" creation-ts=\"1\" item-content=\"{&quot;a&quot;:1}\"><hub-info id=\"x\"/></item-created>"
            "<bogus item-id=\"evil\"/>"
            "<item-created item-id=\"i-2\" creation-ts=\"2\" item-content=\"\"/>"
            "</items></items-created>"));
        QVERIFY(manager.handleStanza(parse(xml)));
        QCOMPARE(items.count(), 2);
        const auto first = items.at(0).first().value<ItemCreatedIq>();
        const auto second = items.at(1).first().value<ItemCreatedIq>();
        QCOMPARE(first.itemId(), QStringLiteral("i-1"));
        QCOMPARE(first.workspaceId(), QStringLiteral("w-1"));
        QCOMPARE(first.hubInfo().id, QStringLiteral("h"));
        QCOMPARE(first.itemContent(), QStringLiteral("{\"a\":1}"));
        QCOMPARE(second.itemId(), QStringLiteral("i-2"));
        QCOMPARE(second.creationTs(), qint64(2));

        ItemUpdatedManager updates;
        QSignalSpy updated(&updates, &ItemUpdatedManager::itemUpdatedIqReceived);
        QVERIFY(updates.handleStanza(parse(iqXml(Family::Hub, QStringLiteral(
            "<items-updated workspace-id=\"w\"><items><item-updated item-id=\"i\" creation-ts=\"3\" last-modification-ts=\"4\" item-content=\"c\"/>"
            "</items></items-updated>")))));
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.first().first().value<ItemUpdatedIq>().lastModificationTs(), qint64(4));
        QVERIFY(updates.handleStanza(parse(iqXml(Family::Hub, QStringLiteral("<items-updated workspace-id=\"w\"/>")))));
        QCOMPARE(updated.count(), 1);

        const auto deleted = parsed<ItemDeletedIq>(iqXml(Family::Hub, QStringLiteral(
            "<items-deleted workspace-id=\"w\"><items><item-id>a</item-id><other>x</other><item-id>b</item-id></items></items-deleted>")));
        QCOMPARE(deleted.items(), (QStringList { "a", "b" }));
    }

    // Hub-server stanzas count only from the hub server, events only as gets or sets.
    void hubServerStanzasAreChecked_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("hub server, set") << QStringLiteral("hub.xmpp.tessary.test") << QStringLiteral("set") << true;
        QTest::newRow("hub server, get") << QStringLiteral("hub.xmpp.tessary.test") << QStringLiteral("get") << true;
        QTest::newRow("hub server with resource") << QStringLiteral("hub.xmpp.tessary.test/r") << QStringLiteral("set") << true;
        QTest::newRow("hub server, result") << QStringLiteral("hub.xmpp.tessary.test") << QStringLiteral("result") << false;
        QTest::newRow("hub server, error") << QStringLiteral("hub.xmpp.tessary.test") << QStringLiteral("error") << false;
        QTest::newRow("account of the component's domain") << QStringLiteral("x@hub.xmpp.tessary.test") << QStringLiteral("set") << false;
        QTest::newRow("another hub") << QStringLiteral("tsy-hub-b@xmpp.tessary.test/r") << QStringLiteral("set") << false;
    }

    void hubServerStanzasAreChecked()
    {
        QFETCH(QString, from);
        QFETCH(QString, type);
        QFETCH(bool, delivered);
        WorkspaceJoinedManager manager;
        manager.setHubServerCheck([](const QString& sender) {
            return QXmppUtils::jidToBareJid(sender) == QLatin1String("hub.xmpp.tessary.test");
        });
        QSignalSpy joined(&manager, &WorkspaceJoinedManager::workspaceJoinedIqReceived);
        QString xml = iqXml(Family::Hub, QStringLiteral("<workspace-joined workspace-id=\"w\"/>"), type);
        xml.replace(QStringLiteral("from=\"a@x.test/r\""), QStringLiteral("from=\"%1\"").arg(from));
        QVERIFY(manager.handleStanza(parse(xml)));
        QCOMPARE(joined.count(), delivered ? 1 : 0);
    }

    // Who sent a stanza is compared as XMPP compares addresses.
    void addressesCompare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        const QString jid = QStringLiteral("tsy-hub-a@xmpp.tessary.test/main");
        QTest::newRow("the same text") << jid << jid << true;
        QTest::newRow("local part in capitals") << jid << QStringLiteral("TSY-Hub-A@xmpp.tessary.test/main") << true;
        QTest::newRow("domain in capitals") << jid << QStringLiteral("tsy-hub-a@XMPP.tessary.TEST/main") << true;
        QTest::newRow("non-ASCII letters in capitals") << QStringLiteral("\u00e9cran@x.test/r") << QStringLiteral("\u00c9CRAN@x.test/r") << true;
        QTest::newRow("resource in capitals") << jid << QStringLiteral("tsy-hub-a@xmpp.tessary.test/Main") << false;
        QTest::newRow("a slash in the resource") << QStringLiteral("a@x.test/r/s") << QStringLiteral("A@x.test/r/s") << true;
        QTest::newRow("another resource") << jid << QStringLiteral("tsy-hub-a@xmpp.tessary.test/other") << false;
        QTest::newRow("bare and full") << QStringLiteral("tsy-hub-a@xmpp.tessary.test") << jid << false;
        QTest::newRow("empty resource and none") << QStringLiteral("a@x.test/") << QStringLiteral("a@x.test") << false;
        QTest::newRow("two empty addresses") << QString() << QString() << false;
    }

    void addressesCompare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(xmpp::sameAddress(a, b), same);
        QCOMPARE(xmpp::sameAddress(b, a), same);
    }
};

TESSARY_TEST_MAIN(TestStanzas, QCoreApplication)
#include "tst_stanzas.moc"
