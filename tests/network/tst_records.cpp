/*
 * Runs the JSON parsers of the service's records on fixture files and inline JSON, checking both
 * what they return and which warnings they give. In the table-driven tests a _data slot supplies
 * rows, and the slot of the same name parses each row's file while a MessageCapture collects the
 * warnings. sameWarnings() then checks those warnings, and describe() flattens the record to a map
 * for compareFields(). The remaining slots cover what a flat table can't show: nested records,
 * repeated keys, overlong strings, change signals and the lifetime of hub objects.
 */
#include "network/rest/records/BoardItem.h"
#include "network/rest/records/BoardItemCreationResponse.h"
#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/records/HubDataObject.h"
#include "network/rest/records/HubWorkspaceInfo.h"
#include "network/rest/records/JsonReading.h"
#include "network/rest/responses/UpdateItemResponse.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Plovant;

namespace {

// Each warning names the parser that gave it and ends with its reason; how the parser's signature
// is spelt is the compiler's business. An expected entry is "parser|reason", or a reason alone.
bool sameWarnings(const QStringList& actual, const QStringList& expected)
{
    // Warnings are compared by position, so both their number and their order count: an extra,
    // missing or swapped one fails.
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        const QStringList parts = expected.at(i).split('|');
        // An entry with only a reason still has to come from something in the Plovant namespace. A
        // reason must not contain '|' itself, because then the split gives more than two parts and
        // the parser name is ignored.
        const QString parser = parts.size() == 2 ? parts.at(0) : QStringLiteral("Plovant::");
        if (!actual.at(i).endsWith(parts.last()) || !actual.at(i).contains(parser))
            return false;
    }
    return true;
}

QByteArray fixture(const QString& name)
{
    // QFINDTESTDATA searches relative to the test's source and build locations, so the test
    // doesn't depend on the directory it is started from.
    return readWholeFile(QFINDTESTDATA("data/records/" + name));
}

QString hubList(const QList<HubInfo>& hubs)
{
    // Each hub becomes "id:name" and the hubs are joined by commas. No hubs give "", while one hub
    // with neither id nor name gives ":", so the two cases stay distinguishable.
    QStringList parts;
    for (const HubInfo& hub : hubs)
        parts.append(hub.hubId() + ':' + hub.hubName());
    return parts.join(',');
}

QVariantMap describe(const HubBoardInfo& board)
{
    // Lists are flattened to text so that one QVariant comparison covers them, order included. For
    // items only the uuids go in; their other fields are checked in itemContentIsText().
    QStringList items;
    for (const BoardItem& item : board.items())
        items.append(item.uuid());
    return { { "uuid", board.uuid() }, { "title", board.title() }, { "description", board.description() },
             { "creationTs", board.creationTs() }, { "lastModificationTs", board.lastModificationTs() },
             { "pageOrder", board.pageOrder() }, { "thumbnailInfo", board.thumbnailInfo() },
             { "connectedHubs", hubList(board.connectedHubs()) }, { "items", items.join(',') },
             { "undoEnabled", board.undoEnabled() }, { "redoEnabled", board.redoEnabled() } };
}

QVariantMap describe(const HubWorkspaceInfo& workspace)
{
    // Workspaces hand out hubs as HubDataObject pointers, not as HubInfo values, so hubList()
    // can't be used here, but the text has the same "id:name" form. Boards are reduced to their
    // uuids; nestedBoardsAreWholeRecords() looks inside them.
    QStringList hubs;
    for (HubDataObject* hub : workspace.connectedHubs())
        hubs.append(hub->id() + ':' + hub->name());
    QStringList boards;
    for (const HubBoardInfo& board : workspace.boards())
        boards.append(board.uuid());
    return { { "uuid", workspace.uuid() }, { "title", workspace.title() }, { "description", workspace.description() },
             { "creationTs", workspace.creationTs() }, { "lastModificationTs", workspace.lastModificationTs() },
             { "width", workspace.width() }, { "height", workspace.height() }, { "draft", workspace.draft() },
             { "ownerHubId", workspace.ownerHubId() }, { "ownerHubName", workspace.ownerHubName() },
             { "ownerUserId", workspace.ownerUserId() }, { "connectedHubs", hubs.join(',') }, { "boards", boards.join(',') } };
}

// The expected fields a row names, compared one by one so that a failure names the field.
void compareFields(const QVariantMap& actual, const QVariantMap& expected)
{
    // Only the keys in the expected map are visited, so a row may leave out fields it doesn't care
    // about, and an empty map compares nothing.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // A misspelt key in a row fails here by name; without this check, value() would return an
        // invalid QVariant and the failure would look like a wrong value.
        QVERIFY2(actual.contains(it.key()), qPrintable(it.key()));
        // QVERIFY2 returns from this helper only. The failure is recorded and later fields are
        // skipped, but the calling test carries on.
        QVERIFY2(actual.value(it.key()) == it.value(),
                 qPrintable(it.key() + ": " + actual.value(it.key()).toString() + " != " + it.value().toString()));
    }
}

// These names stop before the parameter list, as sameWarnings() looks for them anywhere in the
// message. "parseFromJson" is not part of "parseListFromJson", so a warning from the list parser
// can't pass for one from the record parser.
const char workspaceParser[] = "Plovant::HubWorkspaceInfo::parseFromJson";
const char boardParser[] = "Plovant::HubBoardInfo::parseFromJson";
const char itemParser[] = "Plovant::BoardItem::parseFromJson";

QString warning(const char* parser, const char* reason)
{
    // Builds the "parser|reason" form that sameWarnings() splits again. The reasons keep their
    // leading space because they are matched against the exact end of the message.
    return QString::fromLatin1(parser) + '|' + QString::fromLatin1(reason);
}

} // namespace

// The lenient parsers of the service's records, on JSON fixtures.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void workspace_data()
    {
        // Qt Test calls this slot first and then runs workspace() once per row. QFETCH finds a
        // column by name and needs the same type as declared here, so change both together.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariantMap>("expected"); // empty: no record
        QTest::addColumn<QStringList>("warnings");

        // A broken board costs only itself: the workspace is still accepted with the two good
        // boards, and the single warning comes from the board parser. Timestamps are wrapped in
        // qint64 because 1700000000000 doesn't fit in 32 bits and a bare literal's type varies by
        // platform. The title and description exercise escapes and non-ASCII text.
        QTest::newRow("complete, with one broken board")
            << "workspace-full.json"
            << QVariantMap { { "uuid", "{0a6f3c1e-1111-4a2b-9c3d-000000000001}" },
                             { "title", QString::fromUtf8("Quarterly \"review\" – Überblick ✓") },
                             { "description", "line one\nline two \\ backslash" },
                             { "creationTs", qint64(1700000000000) }, { "lastModificationTs", qint64(1700000999999) },
                             { "width", 1920 }, { "height", 1080 }, { "draft", true },
                             { "ownerHubId", "hub-1" }, { "ownerHubName", "Room A" }, { "ownerUserId", "S-1-5-21-1-2-3-1001" },
                             { "connectedHubs", "hub-2:Room B,hub-3:Room C" }, { "boards", "board-1,board-2" } }
            << QStringList { warning(boardParser, " Some expected field is not in the json") };
        QTest::newRow("without hubOwner is rejected")
            << "workspace-no-owner.json" << QVariantMap()
            << QStringList { warning(workspaceParser, " Some expected field is not in the json") };
        // Together with the row above this fixes the rule that the hubOwner key must be present
        // but may be null, which leaves the three owner fields empty and gives no warning.
        QTest::newRow("hubOwner null is accepted")
            << "workspace-null-owner.json"
            << QVariantMap { { "uuid", "w" }, { "ownerHubId", "" }, { "ownerHubName", "" }, { "ownerUserId", "" },
                             { "connectedHubs", "" }, { "boards", "" }, { "width", 10 }, { "draft", false } }
            << QStringList();
        // A value of the wrong type becomes "", 0 or false without a warning, unlike a missing
        // required key. The text ":,hub-9:" stands for two hubs, the first with no id and no name,
        // the second with an id only.
        QTest::newRow("wrong types fall back")
            << "workspace-odd-values.json"
            << QVariantMap { { "uuid", "" }, { "title", "" }, { "description", "" },
                             { "creationTs", qint64(1700000000000) }, { "lastModificationTs", qint64(0) },
                             { "width", 0 }, { "height", 0 }, { "draft", false }, { "ownerHubId", "" },
                             { "connectedHubs", ":,hub-9:" }, { "boards", "" } }
            << QStringList();
        QTest::newRow("array is no workspace")
            << "array.json" << QVariantMap() << QStringList { warning(workspaceParser, " No object in json") };
        QTest::newRow("text is no workspace")
            << "not-json.txt" << QVariantMap() << QStringList { warning(workspaceParser, " No object in json") };
    }

    void workspace()
    {
        QFETCH(QString, file);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, warnings);

        // The capture has to exist before the parser runs, since it is what collects the warnings
        // checked below.
        MessageCapture capture(QtWarningMsg, MessageCapture::PassOn::No);
        const auto workspace = HubWorkspaceInfo::parseFromJson(fixture(file));
        QVERIFY2(sameWarnings(capture.messages(), warnings), qPrintable(capture.messages().join('\n')));
        // An empty expected map means the parser must return null. QCOMPARE leaves the test on a
        // mismatch, so the fields are compared only when a record was both expected and returned.
        QCOMPARE(workspace.isNull(), expected.isEmpty());
        if (workspace)
            compareFields(describe(*workspace), expected);
    }

    void nestedBoardsAreWholeRecords()
    {
        const auto workspace = HubWorkspaceInfo::parseFromJson(fixture("workspace-full.json"));
        QVERIFY(workspace);
        // Indexes 0 and 1 rely on the fixture yielding two accepted boards, which the first row of
        // workspace_data() checks. If you edit workspace-full.json, keep both tests in step.
        compareFields(describe(workspace->boards().at(0)),
                      { { "title", "First" }, { "pageOrder", 0 }, { "thumbnailInfo", "https://cdn.tessary.test/t/board-1.png" },
                        { "connectedHubs", "hub-2:Room B" }, { "undoEnabled", true }, { "redoEnabled", false } });
        compareFields(describe(workspace->boards().at(1)), { { "pageOrder", 1 }, { "thumbnailInfo", "" }, { "items", "" } });
    }

    void workspaceList_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expectedIds");
        QTest::addColumn<QStringList>("warnings");

        const char* listParser = "Plovant::HubWorkspaceInfo::parseListFromJson";
        // The broken entry is skipped and the others keep their order, giving "w1,w3". The warning
        // names the single-record parser, which shows that list entries go through it.
        QTest::newRow("three with the second broken")
            << "workspace-list-three.json" << "w1,w3" << QStringList { warning(workspaceParser, " Some expected field is not in the json") };
        // An empty list and a missing workspaces key both return no workspaces; only the warning
        // tells them apart.
        QTest::newRow("empty list, no warning") << "workspace-list-empty.json" << "" << QStringList();
        QTest::newRow("no workspaces key") << "empty-object.json" << "" << QStringList { warning(listParser, " workspaces field not found") };
        QTest::newRow("array is no list") << "array.json" << "" << QStringList { warning(listParser, " No object in json") };
    }

    void workspaceList()
    {
        QFETCH(QString, file);
        QFETCH(QString, expectedIds);
        QFETCH(QStringList, warnings);

        MessageCapture capture(QtWarningMsg, MessageCapture::PassOn::No);
        const QList<HubWorkspaceInfo> workspaces = HubWorkspaceInfo::parseListFromJson(fixture(file));
        QVERIFY2(sameWarnings(capture.messages(), warnings), qPrintable(capture.messages().join('\n')));
        QStringList ids;
        for (const HubWorkspaceInfo& workspace : workspaces)
            ids.append(workspace.uuid());
        QCOMPARE(ids.join(','), expectedIds);
    }

    void board_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<QStringList>("warnings");

        // The odd capital in "SOme" has to stay as long as the item parser writes it so, because
        // the reason is matched case-sensitively. The broken second item is dropped, leaving
        // "i1,i3".
        QTest::newRow("items with one broken, odd types")
            << "board-items.json"
            << QVariantMap { { "uuid", "board-7" }, { "creationTs", qint64(2) }, { "pageOrder", 3 }, { "thumbnailInfo", "" },
                             { "items", "i1,i3" }, { "undoEnabled", false }, { "redoEnabled", true }, { "connectedHubs", "" } }
            << QStringList { warning(itemParser, " SOme expected field is not in the json") };
        QTest::newRow("without pageOrder is rejected")
            << "board-no-page-order.json" << QVariantMap()
            << QStringList { warning(boardParser, " Some expected field is not in the json") };
        QTest::newRow("array is no board") << "array.json" << QVariantMap() << QStringList { warning(boardParser, " No object in json") };
    }

    void board()
    {
        QFETCH(QString, file);
        QFETCH(QVariantMap, expected);
        QFETCH(QStringList, warnings);

        MessageCapture capture(QtWarningMsg, MessageCapture::PassOn::No);
        const auto board = HubBoardInfo::parseFromJson(fixture(file));
        QVERIFY2(sameWarnings(capture.messages(), warnings), qPrintable(capture.messages().join('\n')));
        QCOMPARE(board.isNull(), expected.isEmpty());
        if (board)
            compareFields(describe(*board), expected);
    }

    void itemContentIsText()
    {
        const auto board = HubBoardInfo::parseFromJson(fixture("board-items.json"));
        QVERIFY(board);
        const QList<BoardItem> items = board->items();
        QCOMPARE(items.size(), 2);
        // The content is itself JSON, but the item keeps it as the text that was sent, without
        // parsing or reformatting it.
        QCOMPARE(items.at(0).content(), QString(R"({"type":1,"uuid":"{a}","points":[1.5,2]})"));
        QCOMPARE(items.at(0).creationTs(), qint64(10));
        QCOMPARE(items.at(0).lastModificationTs(), qint64(11));
        // An object where the text belongs is accepted with an empty content.
        QCOMPARE(items.at(1).content(), QString());
        // A default-built board has page order -1, which can't be confused with a first page: the
        // first board of workspace-full.json has 0.
        QCOMPARE(HubBoardInfo().pageOrder(), -1);
    }

    void itemAnswers()
    {
        {
            MessageCapture capture(QtWarningMsg, MessageCapture::PassOn::No);
            const auto created = BoardItemCreationResponse::parseFromJson(fixture("item-creation.json"));
            QVERIFY(created);
            QCOMPARE(created->uuid(), QString("i-new"));
            QCOMPARE(created->creationTs(), qint64(1700000000123));
            // This answer is rejected as a whole, although it has a uuid. The capture spans both
            // parses, so the single warning expected below also shows that the good answer gave
            // none.
            QVERIFY(BoardItemCreationResponse::parseFromJson(fixture("item-creation-uuid-only.json")).isNull());
            QVERIFY(sameWarnings(capture.messages(), { " Some expected field is not in the json" }));
        }
        {
            // Unlike the parsers that return a new record, this one fills an existing object. That
            // makes it matter what a failed parse leaves behind, so the same response is reused
            // for all three inputs.
            UpdateItemResponse response;
            response.parseFromJson(fixture("item-update.json"));
            QCOMPARE(response.uuid(), QString("i-upd"));
            QCOMPARE(response.lastModificationTs(), qint64(1700000000456));
            QCOMPARE(response.creationTs(), qint64(1700000000000));

            MessageCapture capture(QtWarningMsg, MessageCapture::PassOn::No);
            response.parseFromJson(fixture("item-update-partial.json"));
            response.parseFromJson(fixture("array.json"));
            QVERIFY(sameWarnings(capture.messages(), { " Some expected field is not in the json", " No object in json" }));
            // Neither the partial answer nor the array has touched these fields: they still hold
            // the values from item-update.json.
            QCOMPARE(response.uuid(), QString("i-upd"));
            QCOMPARE(response.creationTs(), qint64(1700000000000));
        }
    }

    // A repeated key keeps its last value, also after an object or array (where Qt's own parser
    // leaked); a string beyond the records' cap reads as null, so the item keeps no content.
    void repeatedKeysAndLongStrings()
    {
        // Traced through: uuid goes from an object to "b2", pageOrder from [0] to 4, and the
        // second items array replaces the first instead of adding to it, so only i9 remains.
        // Within i9, content ends as "y". The JSON has no connectedHubs, undoEnabled or
        // redoEnabled, so the board parser must accept a board without them.
        const QByteArray repeated = R"({"uuid":{"a":1},"title":"t","description":"","creationTs":1,"lastModificationTs":2,)"
                                    R"("pageOrder":[0],"thumbnailInfo":null,"items":[{"uuid":"i1","content":"x",)"
                                    R"("creationTs":1,"lastModificationTs":1}],"pageOrder":4,"uuid":"b2",)"
                                    R"("items":[{"uuid":"i9","content":"{}","content":"y","creationTs":3,"lastModificationTs":4}]})";
        const auto board = HubBoardInfo::parseFromJson(repeated);
        QVERIFY(board);
        compareFields(describe(*board), { { "uuid", "b2" }, { "pageOrder", 4 }, { "items", "i9" } });
        QCOMPARE(board->items().at(0).content(), QString("y"));

        MessageCapture capture(QtWarningMsg, MessageCapture::PassOn::No);
        // One byte over the cap is the smallest string that is dropped. The letter 'a' needs no
        // escaping, so the length in the JSON is exactly this size.
        const QByteArray content(json::maxStringBytes + 1, 'a');
        const auto item = BoardItem::parseFromJson(R"({"uuid":"i","content":")" + content
                                                   + R"(","creationTs":1,"lastModificationTs":2})");
        QVERIFY(item);
        QVERIFY(item->content().isEmpty());
        // The timestamps come after the long string, so this shows that parsing goes on correctly
        // past the dropped value.
        QCOMPARE(item->creationTs(), qint64(1));
        // The expected text spells out the cap in bytes, so a change to json::maxStringBytes needs
        // a change here too.
        QVERIFY2(sameWarnings(capture.messages(), { warning(itemParser, " Dropped 1 strings longer than 8388608 bytes") }),
                 qPrintable(capture.messages().join('\n')));
    }

    void hubObjectsTellTheirChanges()
    {
        HubDataObject hub("hub-1", "Room A");
        QSignalSpy idChanged(&hub, &HubDataObject::idChanged);
        QSignalSpy nameChanged(&hub, &HubDataObject::nameChanged);
        // Setting the value a hub already has must not emit a signal.
        hub.setId("hub-1");
        hub.setName("Room A");
        QCOMPARE(idChanged.count() + nameChanged.count(), 0);
        hub.setId("hub-2");
        // setProperty() returns true only for a declared, writable property; an unknown name would
        // merely create a dynamic one and return false. The count below shows that this route
        // emits nameChanged as well.
        QVERIFY(hub.setProperty("name", "Room B"));
        QCOMPARE(idChanged.count(), 1);
        QCOMPARE(nameChanged.count(), 1);
        QCOMPARE(hub.name(), QString("Room B"));
    }

    void connectedHubObjectsLiveWithTheRecord()
    {
        QObject keeper;
        QPointer<HubDataObject> released;
        QPointer<HubDataObject> kept;
        {
            HubWorkspaceInfo copy;
            {
                const auto parsed = HubWorkspaceInfo::parseFromJson(fixture("workspace-full.json"));
                QVERIFY(parsed);
                // After this block only the copy is left, so the hub objects must outlive the
                // record they were parsed into for as long as a copy of it exists.
                copy = *parsed;
            }
            QCOMPARE(copy.connectedHubs().size(), 2);
            released = copy.connectedHubs().at(0);
            kept = copy.connectedHubs().at(1);
            // Giving a hub a parent hands its ownership to that parent, so this one must survive
            // the record while its sibling goes with it.
            kept->setParent(&keeper);
            // Objects released through deleteLater() die only when their deferred-delete events
            // are delivered, and no event loop runs inside the test. Delivering them here proves
            // that destroying the first record scheduled neither hub for deletion; without it,
            // such a deletion would go unnoticed until later.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(released && kept);
            QCOMPARE(released->name(), QString("Room B"));
        }
        // The last copy is gone now, so the unparented hub must be deleted once pending events are
        // delivered, and its QPointer turns null. The other one lives on until keeper is destroyed
        // at the end of the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(released.isNull());
        QVERIFY(kept);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included below,
// after the class definition; without it the test's meta-object code would be missing at link
// time.
TESSARY_TEST_MAIN(TestRecords, QCoreApplication)
#include "tst_records.moc"
