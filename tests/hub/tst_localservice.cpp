// The local service as the hubs hear it: each change stored over REST at the cloud stand-in, and
// the hub server's events that follow it, as four hubs' messengers receive them through the test
// XMPP server and the hub server stand-in. The maker changes the workspace; a second hub has the
// same board open; a third is in the workspace on another board; a fourth is in no workspace.

#include "tests/common/DocumentFixtures.h"
#include "tests/common/TcpRelay.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/xmpp/XmppTestSupport.h"
#include "xmpp/XMPPMessenger.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <array>
#include <memory>
#include <vector>

using namespace xmpptest;

namespace {

// What rest() brings back. The status stays 0 when no HTTP answer came in time, so a comparison
// with an expected code fails by itself. The json is an object or an array; a body that is empty
// or not JSON ends up as an empty array, in which a lookup such as ["uuid"] finds nothing.
struct Answer
{
    int status = 0;
    QJsonValue json;
};

// One hub as the test sees it: its account, its messenger and what it heard, in order.
struct Listener
{
    TestHubAccount account;
    QString token;
    std::unique_ptr<XMPPMessenger> messenger;
    // Lines of words with the service's raw ids. heardBy() puts the names in when the lines are
    // compared.
    QStringList heard;
};

// The values index m_hubs and the lists given to compareHeard(), and initTestCase() gives its hub
// names in the same order. A change of order here has to be made in those places too.
enum Hub { Maker, SameBoard, OtherBoard, Outsider };

// A document page's session stream as one hub's page holds it, and what came on it: the hub ids
// with their pages of each presence message, and each position passed to it.
class SessionStream : public QObject
{
public:
    // Sends the GET at once and returns without waiting. The answer stays open while the service
    // adds events to it, so a test polls status(), ended(), presences() or positions() until what
    // it waits for is there.
    SessionStream(QNetworkAccessManager& network, const QString& address, const QString& token)
    {
        // The braces matter: with parentheses this line would declare a function named request.
        QNetworkRequest request { QUrl(address) };
        request.setSslConfiguration(CloudStandIn::clientSslConfiguration());
        request.setRawHeader("X-Api-Token", token.toUtf8());
        m_reply = network.get(request);
        // A chunk may end in the middle of a line, so the text is only gathered here, and events()
        // reads it from the start at each call.
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { m_text += m_reply->readAll(); });
    }
    // The request would otherwise stay open as long as the service keeps the stream. The reply has
    // to be alive still, so the network manager that made it must outlive this object.
    ~SessionStream() override
    {
        m_reply->abort();
        m_reply->deleteLater();
    }

    // 0 until the answer's headers are in.
    int status() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
    // True for a stream the service closed and also for one it refused. A test that expects a
    // refusal therefore looks at status() as well.
    bool ended() const { return m_reply->isFinished(); }
    // Each event as "<name> <data>", in order.
    QStringList events() const
    {
        // An "event: " line starts an entry and a "data: " line adds to the latest one: "event:
        // position" followed by "data: 2" gives "position 2". Data before the first event is
        // dropped, and other lines, such as the blank ones between events, are passed over.
        QStringList list;
        for (const QByteArray& block : m_text.split('\n')) {
            if (block.startsWith("event: "))
                list << QString::fromUtf8(block.mid(7));
            else if (block.startsWith("data: ") && !list.isEmpty())
                list.last() += ' ' + QString::fromUtf8(block.mid(6));
        }
        return list;
    }
    // The pages each presence message gave, as "<hub id>:<page> ..." in its order.
    QStringList presences() const
    {
        QStringList list;
        for (const QString& event : events()) {
            // The space is part of the test, so an event whose data line has not come yet is not
            // counted.
            if (!event.startsWith("presences "))
                continue;
            QStringList users;
            // mid(10) cuts off "presences " and leaves the JSON. The page is read as a double so
            // that a fraction would show as it is: 1.5 gives "1.5", where toInt() would give 0.
            // Two users on page 0 come out as "<id>:0 <id>:0".
            for (const QJsonValue& user : QJsonDocument::fromJson(event.mid(10).toUtf8())["users"].toArray())
                users << user["hubId"].toString() + ':' + QString::number(user["page"].toDouble());
            list << users.join(' ');
        }
        return list;
    }
    // The values stay text, so they can be compared with exactly what was passed to tell(). mid(9)
    // cuts off "position ".
    QStringList positions() const
    {
        QStringList list;
        for (const QString& event : events())
            if (event.startsWith("position "))
                list << event.mid(9);
        return list;
    }

private:
    // Made by the manager's get() and released in the destructor.
    QNetworkReply* m_reply = nullptr;
    // Everything received so far. Nothing is removed from it, so a test can note a list's size, do
    // something, and look only at the entries after that size.
    QByteArray m_text;
};


} // namespace

// Qt Test runs the slots in the order they are declared, and they build on each other: ids, open
// boards, the uploaded files and the session streams stay from one slot to the next. A step mostly
// goes the same way: clearHeard(), a REST call through rest() or a messenger's request, then
// compareHeard() with the lines each of the four hubs should have got. The messengers' signals
// reach the lists through listen() while the event loop runs in one of the waits.
class TestLocalService : public QObject
{
    Q_OBJECT

private:
    // Declared first and so destroyed last: the servers are still there when the network manager
    // and the messengers below go.
    HubPeers m_peers;
    QNetworkAccessManager m_network;
    // Indexed by Hub. listen() keeps pointers into these entries, which is sound because the array
    // stays in place as long as the test object lives.
    std::array<Listener, 4> m_hubs;
    // Service ids by the names the rows give them ($w, $b1, $i1 ...), and back.
    QHash<QString, QString> m_ids;
    // The reverse of m_ids, used by nameOf() to make the heard lines readable and independent of
    // the ids the service picks.
    QHash<QString, QString> m_names;

    // The callers check the answer's status first: an answer without "uuid" would bind the symbol
    // to an empty string.
    void name(const QString& symbol, const QString& id)
    {
        m_ids.insert(symbol, id);
        m_names.insert(id, symbol);
    }
    // A word without a name comes back as it is. So heardBy() can pass event names, numbers and
    // titles through here too, and an id no row has named shows up raw in the failure message.
    QString nameOf(const QString& id) const { return m_names.value(id, id); }
    QString expand(QString text) const
    {
        // Longest names first: "$b1" must not eat the start of "$b10".
        QStringList symbols = m_ids.keys();
        std::sort(symbols.begin(), symbols.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& symbol : symbols)
            text.replace(symbol, m_ids.value(symbol));
        return text;
    }

    // The shape JSON of an item, as a hub stores it, naming its board.
    QString content(const QString& board, int left) const
    {
        // The one number makes versions of an item differ: left 12 gives position [12, 20],
        // modificationDate 12 and a uuid starting "{00000002". Only the last digit goes into that
        // uuid, so 10 and 20 give the same one; the tests address an item by the "uuid" in the
        // service's answer, not by this.
        return QString::fromUtf8(QJsonDocument(QJsonObject { { "canvasid", m_ids.value("$w") }, { "boardid", m_ids.value(board) },
                                                             { "uuid", QStringLiteral("{0000000%1-0000-0000-0000-000000000000}").arg(left % 10) },
                                                             { "type", 2 }, { "position", QJsonArray { left, 20 } },
                                                             { "size", QJsonArray { 40, 30 } }, { "modificationDate", left } })
                                     .toJson(QJsonDocument::Compact));
    }

    // Sends one request as the given hub and waits for the answer in an event loop of its own. The
    // messengers' signals are delivered during that wait, so events of a change may be in the
    // heard lists before this returns.
    Answer rest(Hub as, const QByteArray& verb, const QString& path, const QByteArray& body = QByteArray(),
                const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        QNetworkRequest request(QUrl(m_peers.cloud().baseUrl() + path));
        request.setSslConfiguration(CloudStandIn::clientSslConfiguration());
        request.setRawHeader("X-Api-Token", m_hubs[as].token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // Set after the defaults so that a given header replaces them: an upload's Content-Type
        // takes the place of application/json.
        for (const auto& header : headers)
            request.setRawHeader(header.first, header.second);
        QNetworkReply* reply = m_network.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        // The limit for a service that does not answer: the loop ends after 15 seconds and the
        // status read below is 0. With the loop as the timer's receiver, a timer still running
        // when this method returns does nothing.
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        // For a body that did not parse, such as the empty one of a 204, document.array() is an
        // empty array.
        answer.json = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        reply->deleteLater();
        return answer;
    }

    // A multipart body with one "file" part, and its content type.
    static QPair<QByteArray, QByteArray> upload(const QString& fileName, const QByteArray& data)
    {
        const QByteArray boundary = "tessary-local-service";
        // The line break before the closing boundary belongs to the boundary and not to the file,
        // so the data arrives byte for byte. The boundary here and in the content type have to be
        // the same text, and it must not occur in the data.
        QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName.toUtf8()
            + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n--" + boundary + "--\r\n";
        return { body, "multipart/form-data; boundary=" + boundary };
    }

    // Turns each signal into one line: the event's name, then the arguments that tell one event
    // from another, with spaces between. To be called once for a messenger, since a second call
    // would list each event twice.
    void listen(Listener& hub)
    {
        XMPPMessenger* m = hub.messenger.get();
        // The lambdas outlive this call, so they copy this pointer. A reference to the local
        // variables would dangle once the method returns.
        QStringList* heard = &hub.heard;
        // Ids are named when compared: an event may come before the answer that names its item.
        auto say = [heard](const QStringList& words) { heard->append(words.join(QLatin1Char(' '))); };
        connect(m, &XMPPMessenger::itemCreated, this, [=](const QString&, const QString& id) { say({ "itemCreated", id }); });
        connect(m, &XMPPMessenger::itemUpdated, this, [=](const QString&, const QString& id) { say({ "itemUpdated", id }); });
        // A deletion may carry several ids. Each gets a line of its own, as if the items had been
        // deleted one by one.
        connect(m, &XMPPMessenger::itemDeleted, this, [=](const QString&, const QStringList& ids) {
            for (const QString& id : ids)
                say({ "itemDeleted", id });
        });
        // The flags become 1 and 0: "undoRedoStatus 1 0" means there is something to undo and
        // nothing to redo.
        connect(m, &XMPPMessenger::undoRedoStatus, this, [=](const QString&, bool undo, bool redo) {
            say({ "undoRedoStatus", QString::number(undo), QString::number(redo) });
        });
        connect(m, &XMPPMessenger::boardCreated, this, [=](const QString&, const QString& id, const QString&, int order) {
            say({ "boardCreated", id, QString::number(order) });
        });
        connect(m, &XMPPMessenger::boardDeleted, this, [=](const QString&, const QString& id) { say({ "boardDeleted", id }); });
        connect(m, &XMPPMessenger::boardNameChanged, this,
                [=](const QString&, const QString& id, const QString& title) { say({ "boardNameChanged", id, title }); });
        connect(m, &XMPPMessenger::boardsOrderUpdated, this, [=](const QString&, const QList<xmpp::iq::BoardOrder>& boards) {
            QStringList words { "boardsOrderUpdated" };
            // One word for each board, "<id>:<order>", in the order of the message. heardBy()
            // splits at the colon to name the id.
            for (const xmpp::iq::BoardOrder& board : boards)
                words.append(board.boardId + ':' + QString::number(board.order));
            say(words);
        });
        connect(m, &XMPPMessenger::boardThumbnailGenerated, this,
                [=](const QString&, const QString& id) { say({ "boardThumbnailGenerated", id }); });
        connect(m, &XMPPMessenger::workspaceNameChanged, this,
                [=](const QString&, const QString& title) { say({ "workspaceNameChanged", title }); });
        connect(m, &XMPPMessenger::workspaceSaved, this, [=] { say({ "workspaceSaved" }); });
        connect(m, &XMPPMessenger::workspaceDeleted, this, [=] { say({ "workspaceDeleted" }); });
        // The name comes percent-encoded and is decoded here, so "photo%20one.png" is heard as
        // "photo one.png".
        connect(m, &XMPPMessenger::fileCreated, this, [=](const QString&, qlonglong, const QString& id, const QString& name) {
            say({ "fileCreated", id, QUrl::fromPercentEncoding(name.toUtf8()) });
        });
        connect(m, &XMPPMessenger::fileReplaced, this,
                [=](const QString&, qlonglong, const QString& id) { say({ "fileReplaced", id }); });
        connect(m, &XMPPMessenger::fileDeleted, this, [=](const QString&, const QString& id) { say({ "fileDeleted", id }); });
        connect(m, &XMPPMessenger::filePreviewUpdated, this,
                [=](const QString&, const QString& id) { say({ "filePreviewUpdated", id }); });
        connect(m, &XMPPMessenger::filePreviewFailed, this,
                [=](const QString&, const QString& id) { say({ "filePreviewFailed", id }); });
        // Presence lines carry the hub's name and not its id, so the expected lists can say
        // "hubJoined Beside".
        connect(m, &XMPPMessenger::newHubWorkspaceJoined, this,
                [=](const QString&, const QString&, const QString& hubName) { say({ "hubJoined", hubName }); });
        connect(m, &XMPPMessenger::newHubWorkspaceLeft, this,
                [=](const QString&, const QString&, const QString& hubName) { say({ "hubLeft", hubName }); });
        connect(m, &XMPPMessenger::boardOpenReceived, this, [=](const QString&, const QString& board, const xmpp::iq::HubInfo& hub) {
            say({ "boardOpened", board, hub.name });
        });
        connect(m, &XMPPMessenger::boardCloseReceived, this, [=](const QString&, const QString& board, const xmpp::iq::HubInfo& hub) {
            say({ "boardClosed", board, hub.name });
        });
        connect(m, &XMPPMessenger::fileOpened, this, [=](const QString&, const QString& file, const xmpp::iq::HubInfo& hub) {
            say({ "fileOpened", file, hub.name });
        });
        connect(m, &XMPPMessenger::fileClosed, this, [=](const QString&, const QString& file, const xmpp::iq::HubInfo& hub) {
            say({ "fileClosed", file, hub.name });
        });
    }

    // Called before the step whose events are to be compared, not after it, since events can come
    // in while the step is still waiting for its answer.
    void clearHeard()
    {
        for (Listener& hub : m_hubs)
            hub.heard.clear();
    }

    // What a hub heard, with the ids named.
    QStringList heardBy(int hub) const
    {
        QStringList lines;
        for (const QString& line : m_hubs[hub].heard) {
            QStringList words = line.split(QLatin1Char(' '));
            for (QString& word : words) {
                const int colon = word.indexOf(QLatin1Char(':'));
                // "<id>:1" becomes "$b3:1": only the part before the colon is looked up. A word
                // without a colon is looked up whole.
                word = colon < 0 ? nameOf(word) : nameOf(word.left(colon)) + word.mid(colon);
            }
            lines.append(words.join(QLatin1Char(' ')));
        }
        return lines;
    }

    // Each hub heard exactly what it should: waits for it, then a while longer for anything more.
    void compareHeard(const std::array<QStringList, 4>& expected)
    {
        // The lists must match in content and order. A hub that heard one line too many does not
        // match either, so that fails after the 5 seconds with both lists in the message.
        for (int n = 0; n < 4; ++n)
            QTRY_VERIFY2_WITH_TIMEOUT(heardBy(n) == expected[n], qPrintable(heardBy(n).join(" | ") + " != " + expected[n].join(" | ")), 5000);
        // A hub that should hear nothing passes the loop above at once, so its silence is tested
        // only by this wait and the second comparison. It also keeps a late event from falling
        // into the next step's lists.
        QTest::qWait(400);
        for (int n = 0; n < 4; ++n)
            QCOMPARE(heardBy(n), expected[n]);
    }

    // Usable only after "$w" has been named, which initTestCase() does right after the workspace
    // is created.
    QString workspacePath() const { return QStringLiteral("/sec/hub/workspaces/") + m_ids.value("$w"); }

    // For the messenger's requests that take just a workspace id and are answered by a signal.
    // False if the messenger would not send it or if no answer came within 10 seconds.
    bool request(XMPPMessenger& messenger, bool (XMPPMessenger::*send)(QString), const char* signal, const QString& workspace)
    {
        // The spy is set up before the request goes out, so a quick answer is not missed.
        QSignalSpy answered(&messenger, signal);
        return (messenger.*send)(workspace) && answered.wait(10000);
    }

    // Opens the board and leaves the names of the hubs the answer lists in m_lastPresence. If it
    // returns false, m_lastPresence still holds the names of an earlier call, so the tests check
    // the result first.
    bool openBoard(Hub hub, const QString& board)
    {
        XMPPMessenger& messenger = *m_hubs[hub].messenger;
        QSignalSpy opened(&messenger, &XMPPMessenger::boardOpened);
        if (!messenger.openBoard(m_ids.value("$w"), m_ids.value(board)) || !opened.wait(10000))
            return false;
        m_lastPresence.clear();
        // The signal's third argument is the list of hubs already on the board.
        for (const xmpp::iq::HubInfo& present : opened.first().at(2).value<QList<xmpp::iq::HubInfo>>())
            m_lastPresence.append(present.name);
        return true;
    }
    // Overwritten by each successful openBoard() and by each answered openFile(), whichever
    // messenger asked, so it has to be read before the next one.
    QStringList m_lastPresence;

    // The messenger opens the file: the answer's hubs go to m_lastPresence.
    bool openFile(XMPPMessenger& messenger, const QString& file)
    {
        QSignalSpy opened(&messenger, &XMPPMessenger::openFileResponse);
        if (!messenger.openFile(m_ids.value("$w"), m_ids.value(file)) || !opened.wait(10000))
            return false;
        m_lastPresence.clear();
        for (const xmpp::iq::HubInfo& present : opened.first().at(2).value<QList<xmpp::iq::HubInfo>>())
            m_lastPresence.append(present.name);
        // The answer must also be about the file that was asked for. The names above are stored in
        // either case.
        return opened.first().at(1).toString() == m_ids.value(file);
    }

    // True as soon as a close answer arrives; which file it names is not looked at. What the other
    // hubs hear is left to the tests.
    bool closeFile(XMPPMessenger& messenger, const QString& file)
    {
        QSignalSpy closed(&messenger, &XMPPMessenger::closeFileResponse);
        return messenger.closeFile(m_ids.value("$w"), m_ids.value(file)) && closed.wait(10000);
    }

    // The names of the hubs the service's file list gives for the file ("hubsInDocument").
    QStringList hubsWithFile(const QString& file)
    {
        // Asked as the maker, which stays in the workspace through all the slots, whichever hub
        // opened the file.
        const Answer files = rest(Maker, "GET", workspacePath() + "/files");
        for (const QJsonValue& record : files.json["files"].toArray())
            if (record["uuid"].toString() == m_ids.value(file))
                return hubsOf(record["hubsInDocument"]);
        // Differs from the empty list on purpose: a file nobody has open and a file missing from
        // the list must not look alike.
        return QStringList { "no such file" };
    }

    // The names of the hubs a service record lists ("connectedHubs").
    static QStringList hubsOf(const QJsonValue& list)
    {
        QStringList names;
        // The service's order is kept, and the tests compare it. A record without such a list
        // gives no names, just as an empty list does.
        for (const QJsonValue& hub : list.toArray())
            names.append(hub["hubName"].toString());
        return names;
    }

    // The address of the document's page session, and a value a hub's page tells it: the status.
    QString sessionAddress(const QString& file)
    {
        // A full address, because SessionStream takes one; rest() puts the base address in front
        // of its paths itself.
        return m_peers.cloud().baseUrl() + workspacePath() + "/files/" + m_ids.value(file) + "/document/session";
    }
    // The value is text and is percent-encoded, so a test can send what is no number at all: "two"
    // or an empty string. The tests expect 204 for an accepted value, 400 for a refused one and
    // 403 for a hub that has left the workspace.
    int tell(Hub as, const QString& file, const QString& what, const QString& value)
    {
        return rest(as, "POST", workspacePath() + "/files/" + m_ids.value(file) + "/document/session/" + what + "?value="
                                    + QString::fromLatin1(QUrl::toPercentEncoding(value)))
            .status;
    }
    // The maker's page in the session, and the two hubs' pages on it (documentSessionValues).
    std::unique_ptr<int> m_makerPage;
    // Opened by the first row of documentSessionValues() and kept until cleanupTestCase(). Later
    // slots read from it how the maker's page sees the hub beside it come and go.
    std::unique_ptr<SessionStream> m_makerStream;
    // Replaced by the later slots whenever the hub's session is opened anew, so a count taken from
    // the old stream means nothing for the new one.
    std::unique_ptr<SessionStream> m_besideStream;

    bool join(XMPPMessenger& messenger) { return request(messenger, &XMPPMessenger::joinWorkspace, SIGNAL(workspaceJoined(QString)), m_ids.value("$w")); }

private slots:
    void initTestCase()
    {
        registerTypes();
        QString error;
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        m_peers.setWorkspaceLimit(3);
        // In the order of the Hub values: "Beside" is SameBoard, "Elsewhere" is OtherBoard and
        // "Outside" is Outsider. The expected lines use these names.
        const QStringList names { "Maker", "Beside", "Elsewhere", "Outside" };
        for (int n = 0; n < 4; ++n) {
            Listener& hub = m_hubs[n];
            hub.account = m_peers.addHub(QString::number(410001 + n), names.at(n));
            hub.token = m_peers.cloud().issueToken(hub.account.serial);
            hub.messenger = std::make_unique<XMPPMessenger>();
            QVERIFY(m_peers.signInMessenger(*hub.messenger, hub.account, m_hubs[0].account.id));
            hub.messenger->setHubId(hub.account.id);
            hub.messenger->setHubName(hub.account.name);
            // Connected only after the sign-in, and the lists are cleared again below, so what
            // happens while the hubs are being set up is not part of a comparison.
            listen(hub);
        }

        // The maker's workspace, with a second board; the two others are let in.
        const Answer created = rest(Maker, "POST", "/sec/hub/workspaces",
                                    R"({"title":"Shared","description":"","width":1920,"height":1080})");
        QCOMPARE(created.status, 201);
        // Named before anything else is asked for, since workspacePath() in the next request is
        // built from it.
        name("$w", created.json["uuid"].toString());
        // A new workspace comes with a first board, which the answer lists; the second one has to
        // be created.
        name("$b1", created.json["boards"][0]["uuid"].toString());
        const Answer second = rest(Maker, "POST", workspacePath() + "/boards", R"({"title":"Board 2","description":""})");
        QCOMPARE(second.status, 201);
        name("$b2", second.json["uuid"].toString());
        // The outsider is left out here, and it does not join later either. That is why its
        // expected list is empty in each comparison.
        for (Hub hub : { SameBoard, OtherBoard })
            QCOMPARE(rest(Maker, "PUT", workspacePath() + "/grant-access",
                          QJsonDocument(QJsonObject { { "hubId", m_hubs[hub].account.id } }).toJson())
                         .status,
                     204);

        // In they come: each hub already inside hears the next one join, and each board opened.
        clearHeard();
        // The maker opens the workspace while the two others join it, each with a signal of its
        // own as the answer.
        QVERIFY(request(*m_hubs[Maker].messenger, &XMPPMessenger::openWorkspace, SIGNAL(workspaceOpen(QString)), m_ids.value("$w")));
        QVERIFY(openBoard(Maker, "$b1"));
        QCOMPARE(m_lastPresence, QStringList());
        QVERIFY(request(*m_hubs[SameBoard].messenger, &XMPPMessenger::joinWorkspace, SIGNAL(workspaceJoined(QString)), m_ids.value("$w")));
        QVERIFY(openBoard(SameBoard, "$b1"));
        QCOMPARE(m_lastPresence, QStringList { "Maker" });
        QVERIFY(request(*m_hubs[OtherBoard].messenger, &XMPPMessenger::joinWorkspace, SIGNAL(workspaceJoined(QString)),
                        m_ids.value("$w")));
        QVERIFY(openBoard(OtherBoard, "$b2"));
        // Empty although two hubs are in the workspace already: the answer lists the hubs on that
        // board only.
        QCOMPARE(m_lastPresence, QStringList());
        // A hub hears what happens after it came in, and not its own steps. So the maker hears
        // both others, the second hub hears only the third, and the third, last to arrive, hears
        // nothing.
        compareHeard({ QStringList { "hubJoined Beside", "boardOpened $b1 Beside", "hubJoined Elsewhere", "boardOpened $b2 Elsewhere" },
                       QStringList { "hubJoined Elsewhere", "boardOpened $b2 Elsewhere" }, QStringList(), QStringList() });
    }

    // The streams and the messengers are closed here, while the servers in m_peers are still
    // running.
    void cleanupTestCase()
    {
        m_makerStream.reset();
        m_besideStream.reset();
        for (Listener& hub : m_hubs)
            hub.messenger.reset();
    }

    // Each REST change in turn (rows run in order, each on what the rows before it stored), and
    // what each hub hears of it: the maker, a hub on the same board, a hub on another board of the
    // workspace, a hub outside it.
    void eventsOfEachChange_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");      // under the workspace's path
        QTest::addColumn<QString>("body");      // "FILE <name>": a multipart upload of that file (a PDF of 2 pages
                                                // for a name ending in ".pdf"), "UNREADABLE <name>": of a file
                                                // that says it is a PDF but is not one
        QTest::addColumn<QString>("header");    // "<name>: <value>", or empty
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("newName");   // what the answer's "uuid" is called from now on
        QTest::addColumn<QStringList>("maker");
        QTest::addColumn<QStringList>("sameBoard");
        QTest::addColumn<QStringList>("otherBoard");

        const QStringList none;
        // Returns the row by reference so that the values can be streamed into it.
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        // An item's event goes to all three hubs in the workspace, the maker included. The undo
        // state goes only to those with the item's board open, which is why the third list is one
        // line shorter in the rows for $b1.
        row("item created") << QByteArray("POST") << "/boards/$b1/items" << "ITEM $b1 10" << "" << 201 << "$i1"
                            << QStringList { "itemCreated $i1", "undoRedoStatus 1 0" }
                            << QStringList { "itemCreated $i1", "undoRedoStatus 1 0" } << QStringList { "itemCreated $i1" };
        row("second item created") << QByteArray("POST") << "/boards/$b1/items" << "ITEM $b1 20" << "" << 201 << "$i2"
                                   << QStringList { "itemCreated $i2", "undoRedoStatus 1 0" }
                                   << QStringList { "itemCreated $i2", "undoRedoStatus 1 0" } << QStringList { "itemCreated $i2" };
        row("item updated") << QByteArray("PUT") << "/boards/$b1/items/$i1" << "ITEM $b1 11" << "" << 200 << ""
                            << QStringList { "itemUpdated $i1", "undoRedoStatus 1 0" } << QStringList { "itemUpdated $i1", "undoRedoStatus 1 0" }
                            << QStringList { "itemUpdated $i1" };
        // Two items in one request give one event each but a single undo state, and a later undo
        // takes both back as one step.
        row("items updated together") << QByteArray("PUT") << "/boards/$b1/items/bulk" << "BULK $i1 12 $i2 21" << "" << 204 << ""
                                      << QStringList { "itemUpdated $i1", "itemUpdated $i2", "undoRedoStatus 1 0" }
                                      << QStringList { "itemUpdated $i1", "itemUpdated $i2", "undoRedoStatus 1 0" }
                                      << QStringList { "itemUpdated $i1", "itemUpdated $i2" };
        row("item deleted") << QByteArray("DELETE") << "/boards/$b1/items/$i2" << "" << "" << 204 << ""
                            << QStringList { "itemDeleted $i2", "undoRedoStatus 1 0" } << QStringList { "itemDeleted $i2", "undoRedoStatus 1 0" }
                            << QStringList { "itemDeleted $i2" };
        // The steps so far are two creations, an update, a joint update and a deletion. One undo
        // leaves four to undo and one to redo, hence "1 1". The item comes back under its old id,
        // so it is heard as "itemCreated $i2".
        row("undo puts the deleted item back") << QByteArray("POST") << "/boards/$b1/undo" << "" << "" << 204 << ""
                                               << QStringList { "itemCreated $i2", "undoRedoStatus 1 1" }
                                               << QStringList { "itemCreated $i2", "undoRedoStatus 1 1" }
                                               << QStringList { "itemCreated $i2" };
        // The second undo takes back the joint update: three steps are left to undo and two to
        // redo, so the flags stay "1 1".
        row("undo puts the earlier versions back") << QByteArray("POST") << "/boards/$b1/undo" << "" << "" << 204 << ""
                                                   << QStringList { "itemUpdated $i1", "itemUpdated $i2", "undoRedoStatus 1 1" }
                                                   << QStringList { "itemUpdated $i1", "itemUpdated $i2", "undoRedoStatus 1 1" }
                                                   << QStringList { "itemUpdated $i1", "itemUpdated $i2" };
        row("redo of the update") << QByteArray("POST") << "/boards/$b1/redo" << "" << "" << 204 << ""
                                  << QStringList { "itemUpdated $i1", "itemUpdated $i2", "undoRedoStatus 1 1" }
                                  << QStringList { "itemUpdated $i1", "itemUpdated $i2", "undoRedoStatus 1 1" }
                                  << QStringList { "itemUpdated $i1", "itemUpdated $i2" };
        // All five steps are done again after this one, so nothing is left to redo and the second
        // flag falls to 0.
        row("redo of the deletion") << QByteArray("POST") << "/boards/$b1/redo" << "" << "" << 204 << ""
                                    << QStringList { "itemDeleted $i2", "undoRedoStatus 1 0" }
                                    << QStringList { "itemDeleted $i2", "undoRedoStatus 1 0" } << QStringList { "itemDeleted $i2" };
        // A refused change has to be silent: besides the status, the row checks that no hub hears
        // anything.
        row("nothing to redo") << QByteArray("POST") << "/boards/$b1/redo" << "" << "" << 412 << "" << none << none << none;
        // The redo before this deleted $i2 again, so its id is known but the item is gone.
        row("update of an item that is gone") << QByteArray("PUT") << "/boards/$b1/items/$i2" << "ITEM $b1 22" << "" << 404 << ""
                                              << none << none << none;
        // The other way round from the rows above: the third hub has $b2 open and gets the undo
        // state, while the maker and the hub beside it hear only of the item.
        row("item of the other board") << QByteArray("POST") << "/boards/$b2/items" << "ITEM $b2 30" << "" << 201 << "$i3"
                                       << QStringList { "itemCreated $i3" } << QStringList { "itemCreated $i3" }
                                       << QStringList { "itemCreated $i3", "undoRedoStatus 1 0" };
        // From here to the thumbnail, and for the workspace's new name, the maker hears nothing of
        // its own change; the answer to its request is all it gets. The number is the new board's
        // place, here third.
        row("board created") << QByteArray("POST") << "/boards" << R"({"title":"Board 3","description":""})" << "" << 201 << "$b3"
                             << none << QStringList { "boardCreated $b3 3" } << QStringList { "boardCreated $b3 3" };
        row("board copied") << QByteArray("POST") << "/boards/copy" << R"({"sourceBoardUuid":"$b1","title":"Copy","description":""})"
                            << "" << 201 << "$b4" << none << QStringList { "boardCreated $b4 4" } << QStringList { "boardCreated $b4 4" };
        // With a pageOrder of -1 the board keeps its place and only the new name is told.
        row("board renamed") << QByteArray("PUT") << "/boards/$b3" << R"({"title":"Ideas","pageOrder":-1})" << "" << 200 << "" << none
                             << QStringList { "boardNameChanged $b3 Ideas" } << QStringList { "boardNameChanged $b3 Ideas" };
        // The title is the one it has already, so only the order is told. The boards stood as $b1
        // $b2 $b3 $b4; moving $b3 to place 1 shifts the first two down and leaves $b4 at 4.
        row("board moved") << QByteArray("PUT") << "/boards/$b3" << R"({"title":"Ideas","pageOrder":1})" << "" << 200 << "" << none
                           << QStringList { "boardsOrderUpdated $b3:1 $b1:2 $b2:3 $b4:4" }
                           << QStringList { "boardsOrderUpdated $b3:1 $b1:2 $b2:3 $b4:4" };
        row("board deleted") << QByteArray("DELETE") << "/boards/$b4" << "" << "" << 204 << "" << none
                             << QStringList { "boardDeleted $b4" } << QStringList { "boardDeleted $b4" };
        row("thumbnail") << QByteArray("PUT") << "/boards/$b1/thumbnails" << "FILE thumbnail.png" << "X-File-Name: thumbnail.png" << 200
                         << "" << none << QStringList { "boardThumbnailGenerated $b1" } << QStringList { "boardThumbnailGenerated $b1" };
        // An empty path addresses the workspace itself.
        row("workspace renamed") << QByteArray("PUT") << "" << R"({"title":"Plans","description":""})" << "" << 200 << "" << none
                                 << QStringList { "workspaceNameChanged Plans" } << QStringList { "workspaceNameChanged Plans" };
        // Unlike for boards, the maker hears of its own files. The preview is told in an event of
        // its own after the file's.
        row("document uploaded") << QByteArray("POST") << "/files/editable" << "FILE agenda.pdf" << "X-File-Name: agenda.pdf" << 201
                                 << "$f1" << QStringList { "fileCreated $f1 agenda.pdf", "filePreviewUpdated $f1" }
                                 << QStringList { "fileCreated $f1 agenda.pdf", "filePreviewUpdated $f1" }
                                 << QStringList { "fileCreated $f1 agenda.pdf", "filePreviewUpdated $f1" };
        // A "|" separates two headers. With X-Override-File the file of that name is replaced and
        // keeps its id, so the row names nothing new and expects $f1.
        row("document replaced") << QByteArray("POST") << "/files/editable" << "FILE agenda.pdf" << "X-File-Name: agenda.pdf|X-Override-File: true"
                                 << 201 << "" << QStringList { "fileReplaced $f1", "filePreviewUpdated $f1" }
                                 << QStringList { "fileReplaced $f1", "filePreviewUpdated $f1" }
                                 << QStringList { "fileReplaced $f1", "filePreviewUpdated $f1" };
        // The upload itself still succeeds with 201. That the file cannot be read is told only by
        // the event that follows it.
        row("document replaced by one that cannot be read")
            << QByteArray("POST") << "/files/editable" << "UNREADABLE agenda.pdf" << "X-File-Name: agenda.pdf|X-Override-File: true"
            << 201 << "" << QStringList { "fileReplaced $f1", "filePreviewFailed $f1" }
            << QStringList { "fileReplaced $f1", "filePreviewFailed $f1" } << QStringList { "fileReplaced $f1", "filePreviewFailed $f1" };
        // A picture brings no preview event. It stays in the workspace after these rows, and
        // documentPresence() and sessionEnds() use it as $f2.
        row("picture uploaded") << QByteArray("POST") << "/files/editable" << "FILE photo%20one.png" << "X-File-Name: photo%20one.png"
                                << 201 << "$f2" << QStringList { "fileCreated $f2 photo one.png" }
                                << QStringList { "fileCreated $f2 photo one.png" } << QStringList { "fileCreated $f2 photo one.png" };
        row("document removed") << QByteArray("DELETE") << "/files/$f1" << "" << "" << 204 << "" << QStringList { "fileDeleted $f1" }
                                << QStringList { "fileDeleted $f1" } << QStringList { "fileDeleted $f1" };
        // The name is taken by $f2, and without X-Override-File the service refuses the upload.
        row("document name taken") << QByteArray("POST") << "/files/editable" << "FILE photo%20one.png"
                                   << "X-File-Name: photo%20one.png" << 412 << "" << none << none << none;
        row("workspace saved") << QByteArray("PUT") << "/save" << "" << "" << 204 << "" << none << QStringList { "workspaceSaved" }
                               << QStringList { "workspaceSaved" };
    }

    void eventsOfEachChange()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, header);
        QFETCH(int, status);
        QFETCH(QString, newName);
        QFETCH(QStringList, maker);
        QFETCH(QStringList, sameBoard);
        QFETCH(QStringList, otherBoard);

        QByteArray payload;
        QList<QPair<QByteArray, QByteArray>> headers;
        // The first word picks the kind of body. A JSON body starts with "{" and so falls through
        // to the last branch, and an empty body still splits into one empty word, so first() is
        // valid.
        const QStringList words = body.split(QLatin1Char(' '));
        if (words.first() == "ITEM") {
            payload = QJsonDocument(QJsonObject { { "content", content(words.at(1), words.at(2).toInt()) } }).toJson();
        } else if (words.first() == "BULK") {
            QJsonArray entries;
            // Takes the words after "BULK" in pairs: "BULK $i1 12 $i2 21" gives $i1 with left 12
            // and $i2 with left 21. The contents name $b1, so the items have to be on that board.
            for (int n = 1; n + 1 < words.size(); n += 2)
                entries.append(QJsonObject { { "uuid", m_ids.value(words.at(n)) }, { "content", content("$b1", words.at(n + 1).toInt()) } });
            payload = QJsonDocument(entries).toJson();
        } else if (words.first() == "FILE" || words.first() == "UNREADABLE") {
            const QString fileName = QUrl::fromPercentEncoding(words.at(1).toUtf8());
            const bool document = words.first() == "FILE" && fileName.endsWith(QLatin1String(".pdf"));
            // Only a "FILE" whose name ends in ".pdf" gets a real document. The others, pictures
            // included, get a short text that starts like a PDF and has nothing behind it, with
            // the name from the row added.
            const auto multipart = upload(fileName, document ? DocumentFixtures::pdf(2) : QByteArray("%PDF-1.4 test ") + words.at(1).toUtf8());
            payload = multipart.first;
            // Replaces the JSON content type that rest() sets, and carries the boundary the
            // service needs to find the part.
            headers.append({ "Content-Type", multipart.second });
        } else {
            // Puts the ids into JSON bodies too, such as the source board of the copy.
            payload = expand(body).toUtf8();
        }
        // "X-File-Name: agenda.pdf|X-Override-File: true" gives two headers. An empty column gives
        // none, because empty parts are skipped.
        for (const QString& pair : header.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const int colon = pair.indexOf(QLatin1Char(':'));
            headers.append({ pair.left(colon).toUtf8(), pair.mid(colon + 1).trimmed().toUtf8() });
        }

        clearHeard();
        const Answer answer = rest(Maker, verb, workspacePath() + expand(path), payload, headers);
        QCOMPARE(answer.status, status);
        if (!newName.isEmpty())
            name(newName, answer.json["uuid"].toString());
        // The new name is known by now, so events that came in before the answer are named as
        // well. The outsider must hear nothing in any row.
        compareHeard({ maker, sameBoard, otherBoard, QStringList() });
    }

    // Hubs opening and closing a document: the hubs that have it open already come with the
    // answer, the workspace's other hubs hear it, and the service's file list names them; a hub
    // that leaves the workspace closes its documents.
    void documentPresence()
    {
        XMPPMessenger& maker = *m_hubs[Maker].messenger;
        XMPPMessenger& beside = *m_hubs[SameBoard].messenger;
        XMPPMessenger& elsewhere = *m_hubs[OtherBoard].messenger;
        // $f2 is the picture the rows of eventsOfEachChange() left in the workspace; at this point
        // nobody has it open.
        QCOMPARE(hubsWithFile("$f2"), QStringList());

        clearHeard();
        QVERIFY(openFile(maker, "$f2"));
        QCOMPARE(m_lastPresence, QStringList());
        // The hub that opens a file does not hear it itself; it has the answer. The third hub
        // hears it although it is on another board, as files belong to the workspace.
        compareHeard({ QStringList(), QStringList { "fileOpened $f2 Maker" }, QStringList { "fileOpened $f2 Maker" }, QStringList() });

        clearHeard();
        QVERIFY(openFile(beside, "$f2"));
        QCOMPARE(m_lastPresence, QStringList { "Maker" });
        compareHeard({ QStringList { "fileOpened $f2 Beside" }, QStringList(), QStringList { "fileOpened $f2 Beside" }, QStringList() });
        QCOMPARE(hubsWithFile("$f2"), (QStringList { "Maker", "Beside" }));

        // Opened twice, listed once.
        clearHeard();
        QVERIFY(openFile(beside, "$f2"));
        // The answer leaves out the hub that asks, even when it has the file open already. The
        // others are told of the second opening as of the first.
        QCOMPARE(m_lastPresence, QStringList { "Maker" });
        compareHeard({ QStringList { "fileOpened $f2 Beside" }, QStringList(), QStringList { "fileOpened $f2 Beside" }, QStringList() });
        QCOMPARE(hubsWithFile("$f2"), (QStringList { "Maker", "Beside" }));

        clearHeard();
        QVERIFY(closeFile(beside, "$f2"));
        compareHeard({ QStringList { "fileClosed $f2 Beside" }, QStringList(), QStringList { "fileClosed $f2 Beside" }, QStringList() });
        QCOMPARE(hubsWithFile("$f2"), QStringList { "Maker" });

        // The hub elsewhere opens it and leaves the workspace: it closes the document as it goes.
        clearHeard();
        QVERIFY(openFile(elsewhere, "$f2"));
        QCOMPARE(m_lastPresence, QStringList { "Maker" });
        compareHeard({ QStringList { "fileOpened $f2 Elsewhere" }, QStringList { "fileOpened $f2 Elsewhere" }, QStringList(), QStringList() });
        clearHeard();
        QVERIFY(request(elsewhere, &XMPPMessenger::leaveWorkspace, SIGNAL(workspaceLeft(QString)), m_ids.value("$w")));
        // The file is closed before the hub is said to leave. No line tells that its board was
        // closed, in contrast to sessionEnds(), where a session that breaks off is heard with a
        // "boardClosed".
        compareHeard({ QStringList { "fileClosed $f2 Elsewhere", "hubLeft Elsewhere" },
                       QStringList { "fileClosed $f2 Elsewhere", "hubLeft Elsewhere" }, QStringList(), QStringList() });
        QCOMPARE(hubsWithFile("$f2"), QStringList { "Maker" });

        // Back as it was: the maker closes the document, the hub elsewhere comes back to its board.
        clearHeard();
        QVERIFY(closeFile(maker, "$f2"));
        QVERIFY(join(elsewhere));
        QVERIFY(openBoard(OtherBoard, "$b2"));
        const QStringList back { "hubJoined Elsewhere", "boardOpened $b2 Elsewhere" };
        // Only the hub beside the maker hears the file being closed: the maker did it, and the
        // third hub was out of the workspace at that moment. Both hear the third hub come back.
        compareHeard({ back, QStringList { "fileClosed $f2 Maker" } + back, QStringList(), QStringList() });
        QCOMPARE(hubsWithFile("$f2"), QStringList());
    }

    // Hubs coming and going on boards and in the workspace: the others hear it, and a hub that
    // left hears no more of the workspace's changes.
    void presence()
    {
        clearHeard();
        // The hub does not close $b2 first. Opening another board is heard as a close of the old
        // one followed by the opening of the new one.
        QVERIFY(openBoard(OtherBoard, "$b1"));
        QCOMPARE(m_lastPresence, (QStringList { "Maker", "Beside" }));
        compareHeard({ QStringList { "boardClosed $b2 Elsewhere", "boardOpened $b1 Elsewhere" },
                       QStringList { "boardClosed $b2 Elsewhere", "boardOpened $b1 Elsewhere" }, QStringList(), QStringList() });

        // The service's records list the hubs in the workspace and on each board.
        const Answer workspace = rest(SameBoard, "GET", workspacePath());
        QCOMPARE(workspace.status, 200);
        QCOMPARE(hubsOf(workspace.json["connectedHubs"]), (QStringList { "Maker", "Beside", "Elsewhere" }));
        const Answer board = rest(Maker, "GET", workspacePath() + "/boards/" + m_ids.value("$b1"));
        QCOMPARE(hubsOf(board.json["connectedHubs"]), (QStringList { "Maker", "Beside", "Elsewhere" }));
        const Answer other = rest(Maker, "GET", workspacePath() + "/boards/" + m_ids.value("$b2"));
        // The board the hub came from lists nobody now, so the switch took it off there as well.
        QCOMPARE(hubsOf(other.json["connectedHubs"]), QStringList());

        clearHeard();
        QVERIFY(request(*m_hubs[OtherBoard].messenger, &XMPPMessenger::leaveWorkspace, SIGNAL(workspaceLeft(QString)),
                        m_ids.value("$w")));
        compareHeard({ QStringList { "hubLeft Elsewhere" }, QStringList { "hubLeft Elsewhere" }, QStringList(), QStringList() });
        QCOMPARE(hubsOf(rest(Maker, "GET", workspacePath()).json["connectedHubs"]), (QStringList { "Maker", "Beside" }));

        clearHeard();
        const Answer created = rest(Maker, "POST", workspacePath() + "/boards/" + m_ids.value("$b1") + "/items",
                                    QJsonDocument(QJsonObject { { "content", content("$b1", 40) } }).toJson());
        QCOMPARE(created.status, 201);
        name("$i4", created.json["uuid"].toString());
        // The first two hubs hear the new item as in the earlier rows. The third would have heard
        // at least "itemCreated" while it was inside, so its empty list shows that it was taken
        // off.
        compareHeard({ QStringList { "itemCreated $i4", "undoRedoStatus 1 0" }, QStringList { "itemCreated $i4", "undoRedoStatus 1 0" },
                       QStringList(), QStringList() });
    }

    // The service's record of its events names the hub that made each change and who hears it.
    void eventRecord()
    {
        // Counts on presence() having ended with the creation of $i4, so that the last two records
        // belong to it.
        const QJsonArray events = m_peers.cloud().events();
        QVERIFY(!events.isEmpty());
        const QJsonObject last = events.last().toObject();
        // The undo state comes last and is meant for the board only, while the item's event before
        // it goes to all. These are the audiences the expected lists of eventsOfEachChange() rest
        // on.
        QCOMPARE(last.value("kind").toString(), QStringLiteral("undo-redo-status"));
        QCOMPARE(last.value("audience").toString(), QStringLiteral("board"));
        QCOMPARE(last.value("board").toString(), m_ids.value("$b1"));
        QCOMPARE(last.value("hub").toString(), m_hubs[Maker].account.id);
        const QJsonObject created = events.at(events.size() - 2).toObject();
        QCOMPARE(created.value("kind").toString(), QStringLiteral("item-created"));
        QCOMPARE(created.value("audience").toString(), QStringLiteral("all"));
        QVERIFY(created.value("xml").toString().contains(m_ids.value("$i4")));
    }

    // The document's page session: page numbers and modes are checked against the document, and
    // one refused reaches no other hub's page. The maker presents the document's pages, the hub
    // beside it watches; after each value the maker turns to a page it did not show, and the
    // watcher must have been given that turn and nothing else (or the accepted page before it).
    void documentSessionValues_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("page -7") << "page" << "-7" << false;
        QTest::newRow("page 1e20") << "page" << "1e20" << false;
        QTest::newRow("page 1.5") << "page" << "1.5" << false;
        // The document has three pages, counted from 0, so 3 is the first number past the end and
        // 2 the last valid one.
        QTest::newRow("page past the last") << "page" << "3" << false;
        QTest::newRow("page without a number") << "page" << "" << false;
        QTest::newRow("page in words") << "page" << "two" << false;
        QTest::newRow("mode 77") << "mode" << "77" << false;
        QTest::newRow("mode -1") << "mode" << "-1" << false;
        // Equal to 1 as a number but not written as a whole number, and refused for that, while
        // "1" is accepted in the last row.
        QTest::newRow("mode 1.0") << "mode" << "1.0" << false;
        QTest::newRow("last page") << "page" << "2" << true;
        QTest::newRow("presenting again") << "mode" << "1" << true;
    }

    void documentSessionValues()
    {
        QFETCH(QString, what);
        QFETCH(QString, value);
        QFETCH(bool, accepted);

        const QString maker = m_hubs[Maker].account.id;
        // No page yet means the first row: the upload and both streams are made once and used by
        // the rows and slots after it.
        if (!m_makerPage) {
            // A document of three pages, with the maker's and the watcher's pages on it.
            const auto multipart = upload("deck.pdf", DocumentFixtures::pdf(3));
            const Answer uploaded = rest(Maker, "POST", workspacePath() + "/files/editable", multipart.first,
                                         { { "Content-Type", multipart.second }, { "X-File-Name", "deck.pdf" } });
            QCOMPARE(uploaded.status, 201);
            name("$f3", uploaded.json["uuid"].toString());
            // The document is used only once its preview is there. The lists were not cleared
            // before this, but the id makes the line unmistakable.
            QTRY_VERIFY_WITH_TIMEOUT(heardBy(Maker).contains("filePreviewUpdated $f3"), 30000);
            m_makerPage = std::make_unique<int>(0);
            m_makerStream = std::make_unique<SessionStream>(m_network, sessionAddress("$f3") + "/events?page=0", m_hubs[Maker].token);
            m_besideStream = std::make_unique<SessionStream>(m_network, sessionAddress("$f3") + "/events?page=0", m_hubs[SameBoard].token);
            // value() gives an empty string as long as no presence has come, where last() would
            // fail on the empty list. Each page finds its own hub first in the list and the other
            // one after it.
            QTRY_COMPARE_WITH_TIMEOUT(m_besideStream->presences().value(m_besideStream->presences().size() - 1),
                                      m_hubs[SameBoard].account.id + ":0 " + maker + ":0", 5000);
            QCOMPARE(tell(SameBoard, "$f3", "mode", "2"), 204);
            QCOMPARE(tell(Maker, "$f3", "mode", "1"), 204);
        }

        // The stream keeps what earlier rows brought, so only the entries after these two counts
        // belong to this row.
        const int positions = m_besideStream->positions().size();
        const int presences = m_besideStream->presences().size();
        QCOMPARE(tell(Maker, "$f3", what, value), accepted ? 204 : 400);
        const bool turned = accepted && what == "page";
        if (turned)
            *m_makerPage = value.toInt();
        // A page the maker does not show at the moment: 1 when it is on 0, otherwise 0. After the
        // accepted page 2 the turn goes to 0, and the watcher should get "2" and then "0".
        const int turn = *m_makerPage == 0 ? 1 : 0;
        QCOMPARE(tell(Maker, "$f3", "page", QString::number(turn)), 204);
        *m_makerPage = turn;
        // The turn works as a marker. A refused value that was passed on all the same would come
        // before it, so seeing the turn alone shows that nothing slipped through, without a fixed
        // wait.
        const QStringList expected = turned ? QStringList { value, QString::number(turn) } : QStringList { QString::number(turn) };
        QTRY_COMPARE_WITH_TIMEOUT(m_besideStream->positions().mid(positions), expected, 5000);
        // The same check on the presence messages: each one since the count must have the maker on
        // the page of the turn or on the accepted page just before it, and not on a refused one.
        for (const QString& presence : m_besideStream->presences().mid(presences))
            QVERIFY2(presence.contains(maker + ':' + QString::number(turn)) || (turned && presence.contains(maker + ':' + value)),
                     qPrintable(presence));
    }

    // A hub's page that loads again opens its session's stream again: the stream it had ends (it
    // would hold its connection for good), and the others list the hub once.
    void replacedSessionStreamEnds()
    {
        // Needs the streams and $f3 from documentSessionValues(), and stops here without them.
        QVERIFY(m_besideStream && !m_besideStream->ended());
        const QString maker = m_hubs[Maker].account.id;
        const QString beside = m_hubs[SameBoard].account.id;
        // Each on a connection of its own, as pages loaded again would hold them.
        std::vector<std::unique_ptr<QNetworkAccessManager>> networks;
        // Declared after the managers so that the streams are destroyed first: a manager deletes
        // its replies along with itself, and a stream's destructor still uses its reply.
        std::vector<std::unique_ptr<SessionStream>> opened;
        for (int n = 0; n < 5; ++n) {
            networks.push_back(std::make_unique<QNetworkAccessManager>());
            opened.push_back(std::make_unique<SessionStream>(*networks.back(), sessionAddress("$f3") + "/events?page=0", m_hubs[SameBoard].token));
            // Waits until the service has answered this stream before the next is opened. That
            // settles the order, so it is certain which stream is the last and has to stay.
            QTRY_COMPARE_WITH_TIMEOUT(opened.back()->presences().size(), 1, 5000);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(m_besideStream->ended(), "the stream the hub's page opened first is still open", 5000);
        // All but the last one opened, which the next check wants still open.
        for (int n = 0; n + 1 < int(opened.size()); ++n)
            QTRY_VERIFY2_WITH_TIMEOUT(opened[n]->ended(), qPrintable(QString("the replaced stream %1 is still open").arg(n + 1)), 5000);
        QVERIFY(!opened.back()->ended());
        QCOMPARE(opened.back()->presences().constLast(), beside + ":0 " + maker + ':' + QString::number(*m_makerPage));
        // The same session from the maker's side: its own hub first, then the other hub once,
        // despite the six streams it has opened by now.
        QTRY_COMPARE_WITH_TIMEOUT(m_makerStream->presences().constLast(), maker + ':' + QString::number(*m_makerPage) + ' ' + beside + ":0", 5000);
        // The page's stream from now on, on the test's own connections.
        m_besideStream = std::make_unique<SessionStream>(m_network, sessionAddress("$f3") + "/events?page=0", m_hubs[SameBoard].token);
        QTRY_COMPARE_WITH_TIMEOUT(m_besideStream->presences().size(), 1, 5000);
        // The new stream replaces the last of the five, so that one has to end as well. After
        // this, no stream that counts hangs on the managers about to be destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(opened.back()->ended(), 5000);
    }

    // A hub that leaves the workspace loses its sessions of the workspace's documents, whichever
    // way it leaves: through the hub server (its XMPP leave) or through the service (REST
    // "leave", which takes its access away). Its page's stream ends, the others no longer list it,
    // and it gets no turns and no new session until it is back.
    void documentSessionsEndWhenTheHubLeaves_data()
    {
        QTest::addColumn<bool>("throughTheService");
        QTest::newRow("through the hub server") << false;
        QTest::newRow("through the service") << true;
    }

    void documentSessionsEndWhenTheHubLeaves()
    {
        QFETCH(bool, throughTheService);
        const QString maker = m_hubs[Maker].account.id;
        const QString beside = m_hubs[SameBoard].account.id;
        // For a run in which no earlier slot has left a stream; $f3 has to be there all the same.
        if (!m_besideStream) {
            m_besideStream = std::make_unique<SessionStream>(m_network, sessionAddress("$f3") + "/events?page=0", m_hubs[SameBoard].token);
            QTRY_COMPARE_WITH_TIMEOUT(m_besideStream->presences().size(), 1, 5000);
        }
        QVERIFY(!m_besideStream->ended());
        if (throughTheService)
            QCOMPARE(rest(SameBoard, "DELETE", workspacePath() + "/leave").status, 204);
        else
            QVERIFY(request(*m_hubs[SameBoard].messenger, &XMPPMessenger::leaveWorkspace, SIGNAL(workspaceLeft(QString)), m_ids.value("$w")));
        QTRY_VERIFY2_WITH_TIMEOUT(m_besideStream->ended(), "the page of the hub that left keeps its session", 5000);
        // The maker's page is told of the leaving: its newest presence message lists only itself.
        QTRY_COMPARE_WITH_TIMEOUT(m_makerStream->presences().value(m_makerStream->presences().size() - 1),
                                  maker + ':' + QString::number(*m_makerPage), 5000);
        // Counted after the stream has ended, and compared again once the maker has turned a page.
        const int heard = m_besideStream->events().size();
        *m_makerPage = *m_makerPage == 2 ? 1 : 2;
        QCOMPARE(tell(Maker, "$f3", "page", QString::number(*m_makerPage)), 204);
        // Without access the hub can neither tell the session a value nor open a stream. Both are
        // refused with 403, although its token is the same as before.
        QCOMPARE(tell(SameBoard, "$f3", "page", "1"), 403);
        SessionStream refused(m_network, sessionAddress("$f3") + "/events?page=0", m_hubs[SameBoard].token);
        // A refusal ends the request, and only then is the status sure to be there.
        QTRY_VERIFY_WITH_TIMEOUT(refused.ended(), 5000);
        QCOMPARE(refused.status(), 403);
        QCOMPARE(m_besideStream->events().size(), heard);

        // Back in the workspace (let in again, or joined again and on its board), it has a
        // session again.
        clearHeard();
        if (throughTheService) {
            // Access is all that has to be given back here: in this row the messenger did not
            // leave over XMPP, so it does not join again.
            QCOMPARE(rest(Maker, "PUT", workspacePath() + "/grant-access", QJsonDocument(QJsonObject { { "hubId", beside } }).toJson()).status,
                     204);
        } else {
            QVERIFY(join(*m_hubs[SameBoard].messenger));
            QVERIFY(openBoard(SameBoard, "$b1"));
            QTRY_COMPARE_WITH_TIMEOUT(heardBy(Maker), (QStringList { "hubJoined Beside", "boardOpened $b1 Beside" }), 5000);
        }
        m_besideStream = std::make_unique<SessionStream>(m_network, sessionAddress("$f3") + "/events?page=0", m_hubs[SameBoard].token);
        // The first message of the new stream already lists both hubs, with the maker on the page
        // it turned to while this hub was away.
        QTRY_COMPARE_WITH_TIMEOUT(m_besideStream->presences().value(0), beside + ":0 " + maker + ':' + QString::number(*m_makerPage), 5000);
    }

    // A hub whose XMPP session ends while it is in the workspace, without a leave: it signs out,
    // or its connection drops without a goodbye (a killed process, a failed network). The hub
    // server hears it from the XMPP server: the others hear it close its board (when it had one
    // open) and leave, and the service's records no longer list it.
    void sessionEnds_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("board");     // the board it has open, or empty
        QTest::addColumn<bool>("withDocument"); // it has the document open
        QTest::newRow("signs out on a board") << false << "$b1" << true;
        QTest::newRow("connection drops on another board") << true << "$b2" << true;
        QTest::newRow("connection drops without a board") << true << "" << false;
    }

    void sessionEnds()
    {
        QFETCH(bool, drop);
        QFETCH(QString, board);
        QFETCH(bool, withDocument);

        // The maker and the hub beside it are in the workspace, the visitor comes to them.
        const QJsonArray inside = m_peers.hubServer().control("GET", "/workspaces")[m_ids.value("$w")].toArray();
        // presence() leaves the third hub outside. If it is still in, as when that slot was not
        // run, it leaves now, because the lists below expect it to hear nothing.
        if (inside.contains(m_hubs[OtherBoard].account.id)) {
            clearHeard();
            QVERIFY(request(*m_hubs[OtherBoard].messenger, &XMPPMessenger::leaveWorkspace, SIGNAL(workspaceLeft(QString)),
                            m_ids.value("$w")));
            QTRY_VERIFY_WITH_TIMEOUT(heardBy(Maker).contains("hubLeft Elsewhere") && heardBy(SameBoard).contains("hubLeft Elsewhere"), 5000);
        }
        clearHeard();

        // Kept between the rows, so each gets a hub of its own: serials 410101, 410102 and 410103
        // with "Visitor 1" to "Visitor 3", clear of the four hubs' 410001 to 410004.
        static int visitors = 0;
        const QString visitorName = QStringLiteral("Visitor %1").arg(++visitors);
        const TestHubAccount visitor = m_peers.addHub(QString::number(410100 + visitors), visitorName);
        QCOMPARE(rest(Maker, "PUT", workspacePath() + "/grant-access", QJsonDocument(QJsonObject { { "hubId", visitor.id } }).toJson()).status,
                 204);
        // Through a relay that can cut the connection.
        TcpRelay relay;
        QVERIFY(relay.start(m_peers.xmpp().clientPort()));
        auto messenger = std::make_unique<XMPPMessenger>();
        messenger->setCaCertificates(ProsodyServer::caCertificates());
        QSignalSpy connected(messenger.get(), &XMPPMessenger::connected);
        // Signed in by hand, because the connection has to go to the relay's port and not straight
        // to the XMPP server's.
        QVERIFY(messenger->login(QStringLiteral("127.0.0.1"), relay.port(), visitor.serial, QLatin1String(ProsodyServer::domain),
                                 QLatin1String(TestHubAccount::resource), visitor.password));
        QVERIFY(connected.wait(10000));
        messenger->setHubId(visitor.id);
        messenger->setHubName(visitor.name);
        QVERIFY(join(*messenger));
        // The lines the two hubs inside should hear, put together step by step as the row has the
        // visitor open a board and a file.
        QStringList joined { "hubJoined " + visitorName };
        if (!board.isEmpty()) {
            QSignalSpy opened(messenger.get(), &XMPPMessenger::boardOpened);
            QVERIFY(messenger->openBoard(m_ids.value("$w"), m_ids.value(board)));
            QVERIFY(opened.wait(10000));
            joined.append("boardOpened " + board + ' ' + visitorName);
        }
        // With the document open, its page has the document's session too.
        std::unique_ptr<SessionStream> page;
        if (withDocument) {
            QVERIFY(openFile(*messenger, "$f2"));
            joined.append("fileOpened $f2 " + visitorName);
            // The file opened over XMPP is $f2 while the page session is on $f3, so the two are
            // watched apart: one in the file list, the other in this stream.
            page = std::make_unique<SessionStream>(m_network, sessionAddress("$f3") + "/events?page=0",
                                                   m_peers.cloud().issueToken(visitor.serial));
            QTRY_COMPARE_WITH_TIMEOUT(page->presences().size(), 1, 5000);
        }
        compareHeard({ joined, joined, QStringList(), QStringList() });
        QCOMPARE(hubsWithFile("$f2"), withDocument ? QStringList { visitorName } : QStringList());

        clearHeard();
        if (drop) {
            // Exactly one connection must have been cut; with none, the messenger would still be
            // signed in and the row would test nothing.
            QCOMPARE(relay.cut(), 1);
            // Gone for good: it does not come back through the relay.
            messenger.reset();
        } else {
            QVERIFY(messenger->logout());
        }
        // Built from the back, so that the lines come out as the file closed, the board closed,
        // then the hub left. For the first row that is "fileClosed $f2 Visitor 1", "boardClosed
        // $b1 Visitor 1" and "hubLeft Visitor 1".
        QStringList left { "hubLeft " + visitorName };
        if (!board.isEmpty())
            left.prepend("boardClosed " + board + ' ' + visitorName);
        if (withDocument)
            left.prepend("fileClosed $f2 " + visitorName);
        compareHeard({ left, left, QStringList(), QStringList() });
        QCOMPARE(hubsWithFile("$f2"), QStringList());
        // Only the rows with a document have a page; its stream has to end although the page
        // itself did not close it.
        if (page)
            QTRY_VERIFY2_WITH_TIMEOUT(page->ended(), "the document's page session of a hub whose session ended goes on", 5000);
        // After a drop it is gone already and this does nothing; after a sign-out the messenger
        // was kept alive until the others had heard of it.
        messenger.reset();

        // The service's own records are asked too, apart from the events: the workspace must list
        // just the two hubs again, and neither board the visitor.
        QCOMPARE(hubsOf(rest(Maker, "GET", workspacePath()).json["connectedHubs"]), (QStringList { "Maker", "Beside" }));
        for (const QString& each : { QStringLiteral("$b1"), QStringLiteral("$b2") })
            QVERIFY(!hubsOf(rest(Maker, "GET", workspacePath() + "/boards/" + m_ids.value(each)).json["connectedHubs"]).contains(visitorName));
    }
};

TESSARY_TEST_MAIN(TestLocalService, QCoreApplication)
#include "tst_localservice.moc"
