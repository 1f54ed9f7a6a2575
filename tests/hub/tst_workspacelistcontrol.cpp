// The workspace list control kept current from the hub controller's signals: listing merges,
// the workspace being opened, the open workspace, hubs coming and going, boards of listed and
// unlisted workspaces, the list screens' sorts, and the events passed on to the canvas manager.

#include "canvas/models/HubBoardModel.h"
#include "hub/HubConnectionManager.h"
#include "hub/WorkspacesListControl.h"
#include "network/rest/records/HubDataObject.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/SignalRecorder.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Plovant::HubWorkspaceInfo;

class TestWorkspaceListControl : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<HubConnectionManager> m_controller;
    std::unique_ptr<WorkspacesListControl> m_control;
    QObject m_hubObjects;

    HubWorkspaceInfo workspace(const QString& uuid, const QString& title, qint64 modified = 0,
                               const QStringList& hubs = QStringList())
    {
        HubWorkspaceInfo info;
        info.setUuid(uuid);
        info.setTitle(title);
        info.setLastModificationTs(modified);
        info.setOwnerHubId(QStringLiteral("1001"));
        QList<Plovant::HubDataObject*> connected;
        for (const QString& hub : hubs)
            connected.append(new Plovant::HubDataObject(hub, QStringLiteral("Hub ") + hub, &m_hubObjects));
        info.setConnectedHubs(connected);
        return info;
    }

    QStringList titlesInView() const
    {
        QStringList titles;
        const QAbstractItemModel& view = m_control->proxy();
        for (int row = 0; row < view.rowCount(); ++row)
            titles.append(view.index(row, 0).data(HubWorkspaceModelList::TitleRole).toString());
        return titles;
    }

private slots:
    void init()
    {
        m_controller = std::make_unique<HubConnectionManager>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        m_control = std::make_unique<WorkspacesListControl>(nullptr, m_controller.get(), nullptr);
        m_control->setOwnHubId(QStringLiteral("1001"));
    }

    void cleanup()
    {
        m_control.reset();
        m_controller.reset();
    }

    // A listing updates the workspaces it names in place and appends new ones; a workspace
    // missing from a later listing stays.
    void listingsMerge()
    {
        emit m_controller->workspacesRetrieved({ workspace("w1", "One"), workspace("w2", "Two") });
        emit m_controller->workspacesRetrieved({ workspace("w2", "Two again"), workspace("w3", "Three") });
        HubWorkspaceModelList& list = m_control->list();
        QCOMPARE(list.length(), 3);
        QCOMPARE(list.rowOf("w2"), 1);
        QCOMPARE(list.workspaceById("w2")->tittle(), QStringLiteral("Two again"));
        QVERIFY(list.workspaceById("w1"));
    }

    // A listing far longer than any hub's is cut at the limit, with a log line, and its rows join
    // the list in one insertion: the sorting view behind the screens sorts once, not once per row.
    void longListingsAreCutAndInsertedAtOnce()
    {
        const int listed = WorkspacesListControl::kListedWorkspacesLimit * 4;
        QList<HubWorkspaceInfo> workspaces;
        workspaces.reserve(listed);
        for (int n = 0; n < listed; ++n)
            workspaces.append(workspace(QStringLiteral("w%1").arg(n), QStringLiteral("Workspace %1").arg(n), (n * 7919) % listed));
        // A workspace named twice within the limit: one row, with what came last.
        workspaces.insert(10, workspace("w1", "One listed twice"));
        QSignalSpy inserted(&m_control->list(), &QAbstractItemModel::rowsInserted);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("listed %1 workspaces; the first %2 are shown")
                                                                  .arg(listed + 1)
                                                                  .arg(WorkspacesListControl::kListedWorkspacesLimit)));
        QElapsedTimer clock;
        clock.start();
        emit m_controller->workspacesRetrieved(workspaces);
        const qint64 elapsed = clock.elapsed();
        qInfo("%d workspaces listed: %lld ms", listed + 1, elapsed);
        // The duplicate took one of the places: the limit counts the listing's entries.
        QCOMPARE(m_control->list().length(), WorkspacesListControl::kListedWorkspacesLimit - 1);
        QCOMPARE(m_control->proxy().rowCount(), WorkspacesListControl::kListedWorkspacesLimit - 1);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(m_control->list().workspaceById("w0")->tittle(), QStringLiteral("Workspace 0"));
        QCOMPARE(m_control->list().workspaceById("w1")->tittle(), QStringLiteral("One listed twice"));
        QVERIFY(!m_control->list().workspaceById(QStringLiteral("w%1").arg(WorkspacesListControl::kListedWorkspacesLimit)));
        // The newest first, as the screens sort it.
        for (int row = 1; row < 50; ++row)
            QVERIFY(m_control->proxy().index(row - 1, 0).data(HubWorkspaceModelList::LastModificationTsRole).toLongLong()
                    >= m_control->proxy().index(row, 0).data(HubWorkspaceModelList::LastModificationTsRole).toLongLong());

        // A later listing updates in place and adds nothing beyond what it names.
        emit m_controller->workspacesRetrieved({ workspace("w0", "Renamed") });
        QCOMPARE(m_control->list().length(), WorkspacesListControl::kListedWorkspacesLimit - 1);
        QCOMPARE(m_control->list().workspaceById("w0")->tittle(), QStringLiteral("Renamed"));
        QCOMPARE(inserted.count(), 1);
    }

    // The workspace being opened joins the list open and active, once; its name is announced
    // either way.
    void workspaceBeingOpened()
    {
        SignalRecorder recorder(m_control.get());
        emit m_controller->workspaceUpdated(workspace("w1", "One"), true);
        QCOMPARE(recorder.names(), QStringList({ "activeWorkspaceChanged", "workspaceNameChanged" }));
        QCOMPARE(m_control->activeWorkspace()->uuid(), QStringLiteral("w1"));
        recorder.clear();
        emit m_controller->workspaceUpdated(workspace("w1", "One renamed"), true);
        QCOMPARE(recorder.names(), QStringList { "workspaceNameChanged" });
        QCOMPARE(recorder.lastArguments("workspaceNameChanged"), QVariantList({ "w1", "One renamed" }));
        QCOMPARE(m_control->list().length(), 1);

        // Opening an unlisted workspace announces, and changes nothing.
        recorder.clear();
        emit m_controller->workspaceOpen(QStringLiteral("w9"));
        QCOMPARE(recorder.names(), QStringList { "activeWorkspaceChanged" });
        QCOMPARE(m_control->activeWorkspace()->uuid(), QStringLiteral("w1"));
        emit m_controller->workspaceClosed(QStringLiteral("w1"));
        QVERIFY(!m_control->activeWorkspace());
    }

    // Hubs joining and leaving reach the listed workspace and the canvas manager; an unlisted
    // workspace only the canvas manager.
    void hubsComeAndGo()
    {
        emit m_controller->workspacesRetrieved({ workspace("w1", "One", 0, { "1001" }) });
        SignalRecorder recorder(m_control.get());
        emit m_controller->newHubWorkspaceJoined("w1", "1002", "Beta");
        emit m_controller->newHubWorkspaceJoined("w9", "1003", "Gamma");
        QCOMPARE(m_control->numHubConnectedToAWorkspace("w1"), 2);
        QCOMPARE(m_control->numHubConnectedToAWorkspace("w9"), -1);
        emit m_controller->newHubWorkspaceLeft("w1", "1002", "Beta");
        QCOMPARE(m_control->numHubConnectedToAWorkspace("w1"), 1);
        QCOMPARE(recorder.names(), QStringList({ "hubJoined", "hubJoined", "hubLeft" }));
        QCOMPARE(recorder.lastArguments("hubLeft"), QVariantList({ "w1", "1002", "Beta" }));
    }

    // A board another hub created joins its listed workspace; one of an unlisted workspace is
    // dropped.
    void boardsOfListedWorkspaces()
    {
        emit m_controller->workspacesRetrieved({ workspace("w1", "One") });
        Plovant::HubBoardInfo board;
        board.setUuid(QStringLiteral("b1"));
        board.setTitle(QStringLiteral("Board"));
        board.setPageOrder(1);
        emit m_controller->boardCreatedReceived("w1", board);
        emit m_controller->boardCreatedReceived("w9", board);
        QCOMPARE(m_control->list().workspaceById("w1")->boardNames(), QStringList { "Board" });
        emit m_controller->boardNameChanged("w1", "b1", "Renamed");
        QCOMPARE(m_control->list().workspaceById("w1")->boardNames(), QStringList { "Renamed" });
        emit m_controller->boardDeleted("w1", "b1");
        QCOMPARE(m_control->list().workspaceById("w1")->numberOfBoards(), 0);
    }

    // The list screens' sorts: names without regard to case, ascending; the newest change first.
    void sorts()
    {
        emit m_controller->workspacesRetrieved(
            { workspace("w1", "gamma", 300), workspace("w2", "alpha", 100), workspace("w3", "Beta", 200) });
        m_control->sortByWorkspaceName();
        QCOMPARE(titlesInView(), QStringList({ "alpha", "Beta", "gamma" }));
        m_control->sortByLastModifiedTs();
        QCOMPARE(titlesInView(), QStringList({ "gamma", "Beta", "alpha" }));
    }

    // Saving, renaming and deleting are applied and passed on to the canvas manager, also for an
    // unlisted workspace.
    void eventsPassedOn()
    {
        HubWorkspaceInfo draft = workspace("w1", "Draft");
        draft.setDraft(true);
        emit m_controller->workspacesRetrieved({ draft });
        SignalRecorder recorder(m_control.get());
        emit m_controller->workspaceSaved("w1");
        QVERIFY(!m_control->list().workspaceById("w1")->draft());
        emit m_controller->workspaceNameChanged("w1", "Kept");
        emit m_controller->workspaceDeleted("w1");
        emit m_controller->workspaceDeleted("w9");
        QCOMPARE(recorder.names(), QStringList({ "workspaceSaved", "workspaceNameChanged", "workspaceDeleted", "workspaceDeleted" }));
        QCOMPARE(m_control->list().length(), 0);
    }
};

TESSARY_TEST_MAIN(TestWorkspaceListControl, QCoreApplication)
#include "tst_workspacelistcontrol.moc"
