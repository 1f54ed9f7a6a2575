// The workspace list and its filter: the list's own copies, lookups by uuid that follow every
// change of the rows, the writes a row refuses, the hubs present, and the filter and sort of the
// screens (drafts of other hubs hidden, the search text literal and without case). The list and
// the proxy run under QAbstractItemModelTester throughout.

#include "hub/HubWorkspaceModelList.h"
#include "hub/WorkspacesFilterProxyModel.h"
#include "tests/common/ModelTesters.h"
#include "tests/common/TestEnvironment.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The proxy is built with this id, and it is the default owner of the workspaces made below, so a
// row belongs to another hub when a test passes a different id such as "2002".
const QString ownHub = QStringLiteral("1001");

HubPresence presence(const QString& hubId)
{
    HubPresence hub;
    hub.setHubId(hubId);
    hub.setHubName(QStringLiteral("Room ") + hubId);
    return hub;
}

// Builds a free-standing source object that the caller owns. It is input for the list, never the
// row itself, so tests that need the row ask the list for it afterwards.
std::unique_ptr<HubWorkspaceModel> workspace(const QString& uuid, const QString& title, bool draft = false,
                                              const QString& owner = ownHub, qint64 modified = 0)
{
    auto model = std::make_unique<HubWorkspaceModel>();
    model->setUuid(uuid);
    model->setTittle(title);
    model->setDraft(draft);
    model->setOwnerId(owner);
    model->setLastModificationTs(modified);
    // Half the modification time keeps both times in the same order: 1000, 2000 and 3000 give 500,
    // 1000 and 1500. That is why the two "newest first" cases of the sort test expect the same
    // sequence.
    model->setCreationTs(modified / 2);
    return model;
}

} // namespace

// Each test fills the source list, mostly through add(), and reads the result either from the list
// itself or through shown(), which sees what the proxy lets through and in which order. Signal
// spies are attached after the rows are in place, so the counts cover just the step under test.
class TestWorkspaceList : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<HubWorkspaceModelList> m_list;
    std::unique_ptr<WorkspacesFilterProxyModel> m_proxy;
    ModelTesters m_testers;

    void add(const QString& uuid, const QString& title, bool draft = false, const QString& owner = ownHub, qint64 modified = 0)
    {
        // The temporary workspace is destroyed at the end of this statement, so whatever the list
        // keeps must not refer to it.
        m_list->addWorkspace(*workspace(uuid, title, draft, owner, modified));
    }

    // The proxy's rows by uuid.
    QString shown() const
    {
        QStringList uuids;
        for (int row = 0; row < m_proxy->rowCount(); ++row)
            uuids.append(m_proxy->data(m_proxy->index(row, 0), HubWorkspaceModelList::UuidRole).toString());
        // One joined string lets a test compare content and order together. An empty view gives an
        // empty string, and the uuids must hold no comma.
        return uuids.join(QLatin1Char(','));
    }

private slots:
    void init()
    {
        // Qt Test runs init() before every test function and again for each data row, so no case
        // sees rows left by another.
        m_list = std::make_unique<HubWorkspaceModelList>();
        m_proxy = std::make_unique<WorkspacesFilterProxyModel>(ownHub);
        m_proxy->setSourceModel(m_list.get());
        m_proxy->setFilterRole(HubWorkspaceModelList::TitleRole);
        m_proxy->setSortRole(HubWorkspaceModelList::LastModificationTsRole);
        m_testers.watch({ m_list.get(), m_proxy.get() });
    }

    void cleanup()
    {
        // Teardown runs against the order of set-up: the testers let go of the models first, then
        // the proxy goes while its source still exists, then the list.
        m_testers.clear();
        m_proxy.reset();
        m_list.reset();
        flushDeletions();
    }

    // The list keeps copies of its own, out of QML's collector, and deletes them with their rows.
    void rowsAreOwnCopies()
    {
        auto source = workspace("w1", "Plan");
        source->updatePresence("h1", presence("h1"));
        m_list->addWorkspace(*source);
        HubWorkspaceModel* row = m_list->workspaceById("w1");
        QVERIFY(row && row != source.get());
        // With the source gone, reading the title below works only if the row holds its own data.
        source.reset();
        QCOMPARE(row->tittle(), QString("Plan"));
        // An object without a parent that reaches QML from a method call may otherwise be claimed
        // by the engine's garbage collector, which would leave the list with a dangling row.
        QCOMPARE(QQmlEngine::objectOwnership(row), QQmlEngine::CppOwnership);

        QPointer<HubWorkspaceModel> gone(row);
        QVERIFY(m_list->removeWorkspace("w1"));
        // The flush comes before the check, so a row deleted later through the event loop passes
        // as well as one deleted at once.
        flushDeletions();
        QVERIFY(gone.isNull());
    }

    void connectedHubsInIdOrder()
    {
        auto source = workspace("w1", "Plan");
        // "b" goes in before "a", so the order expected below cannot come from insertion.
        source->updatePresence("b", presence("b"));
        source->updatePresence("a", presence("a"));
        m_list->addWorkspace(*source);
        const QVariantList hubs = m_list->data(m_list->index(0), HubWorkspaceModelList::ConnectedHubsRole).toList();
        QCOMPARE(hubs.size(), 2);
        const auto* first = hubs.at(0).value<HubPresence*>();
        QCOMPARE(first->hubId(), QString("a"));
        QCOMPARE(hubs.at(1).value<HubPresence*>()->hubId(), QString("b"));
        // The workspace's own presence, not a new object.
        QCOMPARE(first, m_list->workspaceById("w1")->presences().value("a"));
    }

    void setData_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("announced");

        // Accepted and announced, although the value is no list of hubs: the role's data must read
        // the same afterwards.
        QTest::newRow("connected hubs: announced, nothing set") << 0 << int(HubWorkspaceModelList::ConnectedHubsRole) << QVariant(1) << true << true;
        // Row 2 is "w3", which the test removes after taking the index, so the index points past
        // the two rows left.
        QTest::newRow("a row that has gone") << 2 << int(HubWorkspaceModelList::TitleRole) << QVariant("x") << false << false;
        // A negative row stands for an invalid index.
        QTest::newRow("no row") << -1 << int(HubWorkspaceModelList::TitleRole) << QVariant("x") << false << false;
        QTest::newRow("a title") << 0 << int(HubWorkspaceModelList::TitleRole) << QVariant("Renamed") << true << true;
        QTest::newRow("a title that is no text") << 0 << int(HubWorkspaceModelList::TitleRole) << QVariant(QVariantMap { { "a", 1 } }) << false << false;
        QTest::newRow("a width that is no number") << 0 << int(HubWorkspaceModelList::WidthRole) << QVariant("wide") << false << false;
        // The value is 1099511627776, more than 32 bits can hold.
        QTest::newRow("a time") << 0 << int(HubWorkspaceModelList::LastModificationTsRole) << QVariant(qint64(1) << 40) << true << true;
        QTest::newRow("a time that is no number") << 0 << int(HubWorkspaceModelList::CreationTsRole) << QVariant("soon") << false << false;
        // "w2" already names row 1. Accepting it would leave two rows under one uuid and make
        // lookups ambiguous.
        QTest::newRow("the uuid of another row") << 0 << int(HubWorkspaceModelList::UuidRole) << QVariant("w2") << false << false;
        QTest::newRow("a new uuid") << 0 << int(HubWorkspaceModelList::UuidRole) << QVariant("w9") << true << true;
    }

    void setData()
    {
        QFETCH(int, row);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(bool, announced);

        add("w1", "Plan");
        add("w2", "Review");
        add("w3", "Retro");
        // The index has to be taken before the removal below; for row 2 that makes it stale.
        const QModelIndex index = row >= 0 ? m_list->index(row) : QModelIndex();
        // Removed before the spy exists, so the removal cannot add to the count of changes.
        QVERIFY(m_list->removeWorkspace("w3"));
        // Row 0 is read even when the write aims elsewhere, so a refused write that lands on the
        // wrong row would show.
        const QVariant before = m_list->data(m_list->index(0), role);
        QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
        QCOMPARE(m_list->setData(index, value, role), accepted);
        QCOMPARE(changed.count(), announced ? 1 : 0);
        if (announced)
            QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>({ role }));
        if (!accepted || role == HubWorkspaceModelList::ConnectedHubsRole)
            QCOMPARE(m_list->data(m_list->index(0), role), before);
        if (role == HubWorkspaceModelList::UuidRole && accepted) {
            // The lookup must move with the uuid: the new one finds row 0 and the old one finds
            // nothing.
            QCOMPARE(m_list->rowOf("w9"), 0);
            QCOMPARE(m_list->rowOf("w1"), -1);
        }
        QCOMPARE(m_list->rowOf("w2"), 1);
    }

    void addingAListedWorkspaceUpdatesItsRow()
    {
        add("w1", "Plan");
        add("w2", "Review");
        QSignalSpy length(m_list.get(), &HubWorkspaceModelList::lengthChanged);
        QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(m_list.get(), &QAbstractItemModel::rowsInserted);
        add("w2", "Review again");
        QCOMPARE(m_list->length(), 2);
        QCOMPARE(length.count(), 0);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        // An empty role list is Qt's way of saying that any role may have changed, which fits a
        // row replaced as a whole.
        QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>());
        QCOMPARE(m_list->workspaceById("w2")->tittle(), QString("Review again"));
    }

    // Lookups by uuid stay right when rows go and when a row's uuid changes on the object itself.
    void lookupsFollowTheRows()
    {
        for (int n = 0; n < 5; ++n)
            add(QStringLiteral("w%1").arg(n), QStringLiteral("Workspace %1").arg(n));
        QSignalSpy removed(m_list.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy length(m_list.get(), &HubWorkspaceModelList::lengthChanged);
        QVERIFY(m_list->removeWorkspace("w1"));
        QCOMPARE(removed.count(), 1);
        // The arguments are parent, first row and last row, so 1 and 1 mean a single row went.
        QCOMPARE(removed.first().at(1).toInt(), 1);
        QCOMPARE(removed.first().at(2).toInt(), 1);
        QCOMPARE(length.count(), 1);
        QCOMPARE(m_list->length(), 4);
        QVERIFY(!m_list->removeWorkspace("w1"));
        QVERIFY(!m_list->workspaceById("w1"));
        for (const char* uuid : { "w0", "w2", "w3", "w4" })
            QCOMPARE(m_list->workspaceById(uuid)->uuid(), QString(uuid));
        // Removing row 1 shifts the later rows up by one: "w4" goes from 4 to 3, and "w3" from 3
        // to 2.
        QCOMPARE(m_list->rowOf("w4"), 3);

        // The uuid is set on the object, not through the list, so the list has to learn of it from
        // the object to keep its lookups right.
        m_list->workspaceById("w3")->setUuid("w7");
        QVERIFY(!m_list->workspaceById("w3"));
        QCOMPARE(m_list->rowOf("w7"), 2);
        QVERIFY(m_list->renameWorkspace("w7", "Seven"));
        QCOMPARE(m_list->data(m_list->index(2), HubWorkspaceModelList::TitleRole).toString(), QString("Seven"));
        QVERIFY(!m_list->renameWorkspace("w3", "Three"));
    }

    void workspaceOperations()
    {
        add("w1", "Plan", true);
        add("w2", "Review");
        QCOMPARE(m_list->numHubConnected("w1"), 0);
        // -1 tells an unlisted workspace from a listed one with no hubs, which gives 0.
        QCOMPARE(m_list->numHubConnected("w9"), -1);
        QSignalSpy changed(m_list.get(), &QAbstractItemModel::dataChanged);
        QVERIFY(m_list->addHubPresence("w1", presence("h1")));
        QVERIFY(m_list->addHubPresence("w1", presence("h2")));
        QVERIFY(!m_list->addHubPresence("w9", presence("h1")));
        QCOMPARE(m_list->numHubConnected("w1"), 2);
        QCOMPARE(changed.last().at(2).value<QVector<int>>(), QVector<int>({ HubWorkspaceModelList::ConnectedHubsRole }));
        QVERIFY(m_list->removeHubPresence("w1", "h1"));
        QCOMPARE(m_list->numHubConnected("w1"), 1);

        QVERIFY(!m_list->activeWorkspace());
        m_list->setWorkspaceOpen("w2");
        QCOMPARE(m_list->activeWorkspace(), m_list->workspaceById("w2"));
        // A board number is set first, so the -1 found after closing shows that closing resets it.
        m_list->workspaceById("w2")->setActiveBoardNumber(3);
        m_list->setWorkspaceClosed("w2");
        QVERIFY(!m_list->activeWorkspace());
        QCOMPARE(m_list->workspaceById("w2")->activeBoardNumber(), -1);

        QVERIFY(m_list->setWorkspaceSaved("w1"));
        QVERIFY(!m_list->workspaceById("w1")->draft());
        QVERIFY(!m_list->setWorkspaceSaved("w9"));
    }

    void filter_data()
    {
        QTest::addColumn<bool>("draft");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("expected");

        QTest::newRow("own draft by its title") << true << ownHub << "Plan" << "plan" << true;
        QTest::newRow("own draft by restored") << true << ownHub << "Plan" << "restored" << true;
        // The search text spans the prefix and the title's first letter, so a draft is matched as
        // "(Restored) Plan", not as two separate texts.
        QTest::newRow("own draft by (Restored) P") << true << ownHub << "Plan" << "(Restored) P" << true;
        QTest::newRow("own draft without search") << true << ownHub << "Plan" << "" << true;
        // Hidden even with an empty search: ownership of a draft is decided apart from the text.
        // The same hub's saved workspace is shown further down.
        QTest::newRow("another hub's draft without search") << true << "2002" << "Plan" << "" << false;
        QTest::newRow("another hub's draft by its title") << true << "2002" << "Plan" << "plan" << false;
        QTest::newRow("another hub's draft by restored") << true << "2002" << "Plan" << "restored" << false;
        QTest::newRow("a saved workspace is not restored") << false << ownHub << "Plan" << "restored" << false;
        QTest::newRow("another hub's saved workspace") << false << "2002" << "Plan" << "PLAN" << true;
        QTest::newRow("upper-case search") << false << ownHub << "quarterly plan" << "LY PL" << true;
        // Read as a regular expression, "a.c" would match "abc"; as literal text it does not.
        QTest::newRow("a dot is a dot") << false << ownHub << "abc" << "a.c" << false;
        QTest::newRow("a dot finds a dot") << false << ownHub << "v1.2 draft" << "1.2" << true;
        QTest::newRow("a star is a star") << false << ownHub << "Plan" << "Pl*" << false;
        QTest::newRow("a star finds a star") << false << ownHub << "Plan*" << "n*" << true;
        // The title is a[1]\b and the search [1]\, which as a pattern would end in an unfinished
        // escape.
        QTest::newRow("brackets and a backslash") << false << ownHub << "a[1]\\b" << "[1]\\" << true;
        QTest::newRow("not there") << false << ownHub << "Plan" << "retro" << false;
    }

    void filter()
    {
        QFETCH(bool, draft);
        QFETCH(QString, owner);
        QFETCH(QString, title);
        QFETCH(QString, search);
        QFETCH(bool, expected);

        add("w1", title, draft, owner);
        add("w2", "Other");
        m_proxy->setFilterString(search);
        // Splitting an empty string gives one empty entry, so a view with no rows counts as not
        // containing "w1". Whether "w2" is shown plays no part.
        QCOMPARE(shown().split(',').contains("w1"), expected);
    }

    // A draft shown while it is this hub's and hidden once it is another's, as the row changes.
    void filterFollowsTheRow()
    {
        add("w1", "Plan", true, ownHub);
        QCOMPARE(shown(), QString("w1"));
        // No refilter is asked for here: the change signal of the row alone must make the proxy
        // hide it.
        QVERIFY(m_list->setData(m_list->index(0), "2002", HubWorkspaceModelList::OwnerIdRole));
        QCOMPARE(shown(), QString());
        // Once saved, the row is no draft, so it may be shown although "2002" still owns it.
        QVERIFY(m_list->setWorkspaceSaved("w1"));
        m_proxy->invalidateFilter();
        QCOMPARE(shown(), QString("w1"));
    }

    void sort_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("expected");

        QTest::newRow("newest modification first") << int(HubWorkspaceModelList::LastModificationTsRole) << true << "b,c,a";
        QTest::newRow("oldest modification first") << int(HubWorkspaceModelList::LastModificationTsRole) << false << "a,c,b";
        QTest::newRow("newest creation first") << int(HubWorkspaceModelList::CreationTsRole) << true << "b,c,a";
        // Compared by case, "Beta" would come before "alpha", since capitals have lower codes, and
        // the result would be b,a,c.
        QTest::newRow("titles without regard to case") << int(HubWorkspaceModelList::TitleRole) << false << "a,b,c";
    }

    void sort()
    {
        QFETCH(int, role);
        QFETCH(bool, descending);
        QFETCH(QString, expected);

        m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
        // The rows go in as c,a,b, an order that none of the cases expects, so an unsorted view
        // cannot pass.
        add("c", "gamma", false, ownHub, 2000);
        add("a", "alpha", false, ownHub, 1000);
        add("b", "Beta", false, ownHub, 3000);
        m_proxy->setSortRole(role);
        m_proxy->setSortOrder(descending);
        QCOMPARE(shown(), expected);

        // A row that changes moves.
        QVERIFY(m_list->setData(m_list->index(m_list->rowOf("a")), 9000, HubWorkspaceModelList::LastModificationTsRole));
        // The role may still be title or creation time from the data row. By modification, "a" at
        // 9000 now leads "b" at 3000 and "c" at 2000.
        m_proxy->setSortRole(HubWorkspaceModelList::LastModificationTsRole);
        m_proxy->setSortOrder(true);
        QCOMPARE(shown(), QString("a,b,c"));
    }
};

TESSARY_TEST_MAIN(TestWorkspaceList, QCoreApplication)
#include "tst_workspacelist.moc"
