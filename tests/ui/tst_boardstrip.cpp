// The board strip and the board dialogs on the real path: a hub signed in to the test peers, its
// workspace's boards at the cloud stand-in, the screens in a window. A press-and-hold on the
// third tile dragged onto the first reaches the service as that board's new position 1; a name
// the service refuses (412) keeps the dialog open behind its message; the current tile's rename,
// duplicate and delete icons and the add tile reach the service through their dialogs.

#include "canvas/models/HubBoardModel.h"
#include "canvas/models/HubWorkspaceModel.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/TestHub.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using H = HubConnectionManager;

// Each test signs in a TestHub of its own, makes a workspace through the service, copies its
// boards into a HubWorkspaceModel and loads BoardStripHost.qml over it. Input then goes in as
// synthetic touches at points the QML root reports, and the outcome is read from the requests the
// cloud recorded, the controller's signals and the properties of the dialogs. The peers and the
// account are shared by the tests, so a test that counts requests has to clear the recorded ones
// after its set-up and before its gesture.
class TestBoardStrip : public QObject
{
    Q_OBJECT

private:
    HubPeers m_peers;
    TestHubAccount m_account;

    // Asks the QML root for the middle of a tile, with positions counted from 1. A call that fails
    // leaves the variant invalid and the result at (0, 0), which is why the drag test checks x
    // before it touches anything.
    QPoint tileCentre(QQuickView& view, int position)
    {
        QVariant point;
        // A QML function without type annotations takes and returns QVariant, so both macros have
        // to name that type for the call to be matched.
        QMetaObject::invokeMethod(view.rootObject(), "tileCentre", Q_RETURN_ARG(QVariant, point), Q_ARG(QVariant, position));
        return point.toPointF().toPoint();
    }

    // Finds a named part inside an item, such as a button in a dialog, through the root's QML
    // function. The point is used as a window position for touches, so it has to be asked for
    // while the item stands where it will be tapped.
    static QPoint centreOf(QQuickView& view, QObject* item, const QString& name)
    {
        QVariant point;
        QMetaObject::invokeMethod(view.rootObject(), "centreOf", Q_RETURN_ARG(QVariant, point),
                                  Q_ARG(QVariant, QVariant::fromValue(item)), Q_ARG(QVariant, name));
        return point.toPointF().toPoint();
    }

    // A new workspace of the hub's with boards "Board 1" ... "Board <count>", in order.
    static QList<Plovant::HubBoardInfo> workspaceWithBoards(TestHub& hub, int count, QString* workspaceId)
    {
        auto* response = hub.api->createWorkspace(QStringLiteral("Plan"), QString(), 1920, 1080);
        // The spy is attached after the request is made, so this relies on the answer arriving
        // later, from the event loop that wait() runs.
        QSignalSpy created(response, &Plovant::CreateWorkspaceResponse::workspaceCreated);
        // QVERIFY can't be used in a function that returns a value, since it returns nothing on
        // failure. A timeout therefore gives an empty list, and the caller's check of the size
        // fails the test.
        if (!created.wait(10000))
            return {};
        const auto info = created.constFirst().value(0).value<Plovant::HubWorkspaceInfo>();
        *workspaceId = info.uuid();
        QList<Plovant::HubBoardInfo> boards = info.boards();
        QSignalSpy boardCreated(hub.controller.get(), &H::boardCreated);
        // The workspace arrives with its first boards, and the loop adds what is lacking: with one
        // board and a count of 3 it adds "Board 2" and "Board 3". A workspace without boards ends
        // the loop at once and is returned as an empty list.
        while (!boards.isEmpty() && boards.size() < count) {
            hub.controller->addBoard(info.uuid(), QStringLiteral("Board %1").arg(boards.size() + 1));
            // Waiting for each board before asking for the next keeps the list in the order of
            // creation, which the tests use as the order of the tiles.
            if (!boardCreated.wait(10000))
                return {};
            // takeFirst() empties the spy again, so the next round reads its own board and not
            // this one.
            boards.append(boardCreated.takeFirst().value(1).value<Plovant::HubBoardInfo>());
        }
        return boards;
    }

private slots:
    void initTestCase()
    {
        // The spies keep signal arguments as QVariant, and the infos can be read back out of them
        // only if their types are known to the meta-object system.
        qRegisterMetaType<Plovant::HubWorkspaceInfo>();
        qRegisterMetaType<Plovant::HubBoardInfo>();
        QString error;
        // A failure here makes Qt Test skip the test functions, so they can count on running peers
        // and a valid account.
        QVERIFY2(m_peers.start(&error), qPrintable(error));
        m_account = m_peers.addHub(QStringLiteral("1001"), QStringLiteral("Alpha"));
    }

    // Holds the third of five tiles, drags it to the first and checks both ends of the change: the
    // single PUT the service received and the position in the local model.
    void dragThirdBoardOntoFirst()
    {
        TestHub hub(m_peers, m_account);
        QVERIFY(hub.signIn());

        auto* response = hub.api->createWorkspace(QStringLiteral("Plan"), QString(), 1920, 1080);
        QSignalSpy created(response, &Plovant::CreateWorkspaceResponse::workspaceCreated);
        QVERIFY(created.wait(10000));
        const auto info = created.constFirst().value(0).value<Plovant::HubWorkspaceInfo>();
        QList<Plovant::HubBoardInfo> boards = info.boards();
        QVERIFY(!boards.isEmpty());
        QSignalSpy boardCreated(hub.controller.get(), &H::boardCreated);
        while (boards.size() < 5) {
            hub.controller->addBoard(info.uuid(), QStringLiteral("Board %1").arg(boards.size() + 1));
            QVERIFY(boardCreated.wait(10000));
            boards.append(boardCreated.takeFirst().value(1).value<Plovant::HubBoardInfo>());
        }

        HubWorkspaceModel workspace;
        workspace.setUuid(info.uuid());
        for (int i = 0; i < boards.size(); ++i) {
            HubBoardModel board;
            board.setUuid(boards[i].uuid());
            board.setName(boards[i].title());
            // Positions count from 1 while the list counts from 0: boards[2], the one to be
            // dragged, gets position 3 and is the tile asked for below.
            board.setPosition(i + 1);
            workspace.addBoard(&board);
        }
        workspace.setActiveBoardNumber(1);
        QCOMPARE(workspace.numberOfBoards(), 5);

        QQuickView view;
        // The context properties are set before the source is loaded, because the bindings look
        // them up while the screen is created. The workspace and the hub are declared before the
        // view, so they are destroyed after it and its bindings don't outlive them.
        view.rootContext()->setContextProperty(QStringLiteral("workspace"), &workspace);
        view.rootContext()->setContextProperty(QStringLiteral("hubConnectionManager"), hub.controller.get());
        view.setSource(QUrl::fromLocalFile(QFINDTESTDATA("data/BoardStripHost.qml")));
        QVERIFY2(view.status() == QQuickView::Ready,
                 qPrintable(view.errors().isEmpty() ? QString() : view.errors().constFirst().toString()));
        view.resize(1920, 1080);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The list has to come to rest at y 700 first. A tile centre asked for earlier would
        // belong to a layout that still moves, and the touch would land beside the tile.
        QTRY_COMPARE(view.rootObject()->property("list").value<QQuickItem*>()->y(), 700.0);

        // Drops what the set-up sent, so that the PUT counted below can only come from the drag.
        m_peers.cloud().clearRequests();
        QSignalSpy updated(hub.controller.get(), &H::boardUpdated);
        const QPoint from = tileCentre(view, 3);
        const QPoint to = tileCentre(view, 1);
        QVERIFY(from.x() > 0 && to.x() > 0);
        auto* device = QTest::createTouchDevice();
        // The touch sequence is a temporary that sends its event when it is destroyed at the end
        // of the statement. Press, moves and release are therefore separate events.
        QTest::touchEvent(&view, device).press(0, from, &view);
        // The finger rests for a second so that the press counts as a hold; moving at once would
        // be an ordinary swipe over the list.
        QTest::qWait(1000);
        for (int step = 1; step <= 12; ++step) {
            // Multiplying before dividing keeps rounding from adding up. Over a distance of -700
            // the first step is at -58 and the twelfth at exactly -700; twelve steps of -58 would
            // stop at -696.
            QTest::touchEvent(&view, device).move(0, from + (to - from) * step / 12, &view);
            QTest::qWait(20);
        }
        QTest::touchEvent(&view, device).release(0, to, &view);

        // The requests are read only after the controller has reported the update; right after the
        // release the PUT may not have been sent yet.
        QVERIFY(updated.wait(10000));
        const auto requests = m_peers.cloud().requests();
        QList<QJsonObject> puts;
        for (const RecordedRequest& request : requests) {
            // Only PUTs that carry the dragged board's uuid in their path count, so a request
            // about another board doesn't disturb the check.
            if (request.method == "PUT" && request.path.contains(boards[2].uuid().toUtf8()))
                puts.append(QJsonDocument::fromJson(request.body).object());
        }
        // Exactly one PUT: the tiles passed on the way must not cause requests of their own.
        QCOMPARE(puts.size(), 1);
        // The default of -1 makes a missing or non-numeric pageOrder fail visibly instead of
        // reading as 0.
        QCOMPARE(puts.constFirst().value(QStringLiteral("pageOrder")).toInt(-1), 1);
        QCOMPARE(puts.constFirst().value(QStringLiteral("title")).toString(), boards[2].title());
        // The workspace's own order follows at once: the dragged board is first.
        auto* moved = workspace.getBoardById(boards[2].uuid()).value<HubBoardModel*>();
        QVERIFY(moved);
        QCOMPARE(moved->position(), 1);
    }

    // The current tile's icons and the add tile, each through its dialog to the service: the
    // request it makes, and the dialog gone (or, for a board the service keeps, the message).
    void currentTileActionsReachTheService_data()
    {
        // In these columns an empty string or a 0 means that the step or check doesn't apply: no
        // tab to tap, nothing to type, no refusal, no board in the path, no title to compare, no
        // source board. Boards are counted from 1, so boardInPath 2 means boards[1].
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("boardInPath");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("source");

        // The values have to be streamed in the order and with the types of the columns above,
        // since Qt Test matches them by place. The lambda does the conversions so that the rows
        // can use plain literals.
        const auto row = [](const char* name, const char* control, const char* tab, const char* typed, const char* button,
                            int refusal, const char* method, int boardInPath, const char* title, int source) {
            QTest::newRow(name) << QString::fromLatin1(control) << QString::fromLatin1(tab) << QString::fromLatin1(typed)
                                << QString::fromLatin1(button) << refusal << QByteArray(method) << boardInPath
                                << QString::fromLatin1(title) << source;
        };
        row("rename icon: the new name, at the board's place", "renameIcon", "", "Plan B", "saveButton", 0, "PUT", 2, "Plan B", 0);
        row("duplicate icon: a copy of the current board", "duplicateIcon", "", "", "duplicateButton", 0, "POST", 0,
            "Board 2 (copy)", 2);
        // Board 2 is current, yet the copy is expected from board 3, the last one: the add tile
        // and the duplicate icon share a dialog but preselect different boards.
        row("add tile: the last board preselected for a copy", "addBoardTile", "duplicateTab", "", "duplicateButton", 0, "POST", 0,
            "Board 3 (copy)", 3);
        row("delete icon: the current board deleted", "deleteIcon", "", "", "deleteButton", 0, "DELETE", 2, "", 0);
        // The same taps and the same DELETE as the row before, but answered with 500. Only the end
        // differs: a message has to appear where the other rows require that there is none.
        row("delete icon, the service keeps the board: a message", "deleteIcon", "", "", "deleteButton", 500, "DELETE", 2, "", 0);
    }

    // Runs once for each row, with a fresh workspace of three boards, so a board deleted or
    // renamed by one row isn't missing in the next.
    void currentTileActionsReachTheService()
    {
        QFETCH(QString, control);
        QFETCH(QString, tab);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(int, refusal);
        QFETCH(QByteArray, method);
        QFETCH(int, boardInPath);
        QFETCH(QString, title);
        QFETCH(int, source);

        TestHub hub(m_peers, m_account);
        QVERIFY(hub.signIn());
        QString workspaceId;
        const QList<Plovant::HubBoardInfo> boards = workspaceWithBoards(hub, 3, &workspaceId);
        QCOMPARE(boards.size(), 3);
        HubWorkspaceModel workspace;
        workspace.setUuid(workspaceId);
        for (int i = 0; i < boards.size(); ++i) {
            HubBoardModel board;
            board.setUuid(boards[i].uuid());
            board.setName(boards[i].title());
            board.setPosition(i + 1);
            workspace.addBoard(&board);
        }
        // The middle board is the current one, so a request that took the first or the last board
        // by mistake would carry another uuid and fail the checks.
        workspace.setActiveBoardNumber(2);

        QQuickView view;
        view.rootContext()->setContextProperty(QStringLiteral("workspace"), &workspace);
        view.rootContext()->setContextProperty(QStringLiteral("hubConnectionManager"), hub.controller.get());
        view.setSource(QUrl::fromLocalFile(QFINDTESTDATA("data/BoardStripHost.qml")));
        QVERIFY2(view.status() == QQuickView::Ready,
                 qPrintable(view.errors().isEmpty() ? QString() : view.errors().constFirst().toString()));
        view.resize(1920, 1080);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(view.rootObject()->property("list").value<QQuickItem*>()->y(), 700.0);
        QObject* dialogs = view.rootObject()->property("dialogs").value<QObject*>();
        QVERIFY(dialogs);

        auto* device = QTest::createTouchDevice();
        auto tap = [&](const QPoint& point) {
            QTest::touchEvent(&view, device).press(0, point, &view);
            QTest::touchEvent(&view, device).release(0, point, &view);
        };
        QVariant icon;
        QMetaObject::invokeMethod(view.rootObject(), "iconCentre", Q_RETURN_ARG(QVariant, icon), Q_ARG(QVariant, control));
        // A negative x ends the row here with the control's name, before a tap goes outside the
        // window.
        QVERIFY2(icon.toPointF().x() >= 0, qPrintable(control));
        tap(icon.toPointF().toPoint());
        // The duplicate icon and the add tile both open the add dialog, so they share the last
        // case.
        const char* dialogName = control == QLatin1String("renameIcon") ? "renameDialog"
            : control == QLatin1String("deleteIcon")                    ? "deleteDialog"
                                                                        : "addDialog";
        // QPointer turns null when the dialog is destroyed. The test depends on this below, where
        // it waits for the dialog to be gone.
        QPointer<QObject> dialog = dialogs->property(dialogName).value<QObject*>();
        QVERIFY2(dialog, dialogName);
        if (control == QLatin1String("addBoardTile"))
            QCOMPARE(dialog->property("currentBoard").toInt(), 2);
        if (!tab.isEmpty())
            tap(centreOf(view, dialog, tab));
        if (!typed.isEmpty()) {
            tap(centreOf(view, dialog, QStringLiteral("boardNameInput")));
            // The field may already hold a name, as when renaming. Selecting everything and
            // deleting it first makes the result exactly the typed text and not an addition to the
            // old name.
            QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&view, Qt::Key_Delete);
            for (const QChar c : typed)
                QTest::keyClick(&view, c.toLatin1());
        }
        // Set up just before the button is tapped, and for one request only, so that creating the
        // workspace and its boards isn't refused.
        if (refusal)
            m_peers.cloud().script(QJsonObject { { "method", QString::fromLatin1(method) },
                                                 { "pathPrefix", "/sec/hub/workspaces/" },
                                                 { "status", refusal },
                                                 { "times", 1 } });
        // Making the boards sent requests as well; without this they could be counted by made().
        m_peers.cloud().clearRequests();
        tap(centreOf(view, dialog, button));

        // For the rename row this is "/boards/" and the uuid of boards[1]; for the two copying
        // rows it is "/boards/copy". Comparing the end of the path leaves the workspace part out
        // of the check.
        const QByteArray pathEnd = boardInPath ? "/boards/" + boards[boardInPath - 1].uuid().toUtf8()
            : method == "POST" && source       ? QByteArray("/boards/copy")
                                               : QByteArray("/boards");
        // Reads the recorded requests anew at each call, so the macro below can poll it until the
        // request has arrived.
        auto made = [&] {
            QList<QJsonObject> bodies;
            for (const RecordedRequest& request : m_peers.cloud().requests())
                if (request.method == method && request.path.endsWith(pathEnd))
                    bodies.append(QJsonDocument::fromJson(request.body).object());
            return bodies;
        };
        QTRY_COMPARE_WITH_TIMEOUT(made().size(), 1, 10000);
        // A request without a body gives an empty object here. That does no harm for the delete
        // rows, whose columns switch off the checks of the body.
        const QJsonObject body = made().constFirst();
        if (!title.isEmpty())
            QCOMPARE(body.value(QStringLiteral("title")).toString(), title);
        // A rename must not move the board: board 2 has to be sent with pageOrder 2, its present
        // place.
        if (method == "PUT")
            QCOMPARE(body.value(QStringLiteral("pageOrder")).toInt(-1), boardInPath);
        if (source)
            QCOMPARE(body.value(QStringLiteral("sourceBoardUuid")).toString(), boards[source - 1].uuid());
        // The dialog goes away some time after the answer, so this is polled. It also holds for
        // the refused deletion, where the message takes the dialog's place.
        QTRY_VERIFY2(dialog.isNull(), "the dialog is gone once the service answered");
        if (refusal) {
            QTRY_VERIFY(dialogs->property("cannotDeleteMessage").value<QObject*>());
            QObject* message = dialogs->property("cannotDeleteMessage").value<QObject*>();
            QCOMPARE(message->property("titleText").toString(), QStringLiteral("Board could not be deleted"));
            QCOMPARE(message->property("messageText").toString(),
                     QStringLiteral("Could not be deleted. This board is in use by another Workspace."));
        } else {
            // That no message comes can't be waited for as an event, so a late one gets 200 ms to
            // show up before the check.
            QTest::qWait(200);
            QVERIFY(!dialogs->property("cannotDeleteMessage").value<QObject*>());
        }
    }

    // Adds a board under a name the service already has, then under a free one, in the same
    // dialog. The dialog must survive the first answer and close after the second.
    void refusedNameKeepsTheAddDialog()
    {
        TestHub hub(m_peers, m_account);
        QVERIFY(hub.signIn());
        auto* response = hub.api->createWorkspace(QStringLiteral("Plan"), QString(), 1920, 1080);
        QSignalSpy created(response, &Plovant::CreateWorkspaceResponse::workspaceCreated);
        QVERIFY(created.wait(10000));
        const auto info = created.constFirst().value(0).value<Plovant::HubWorkspaceInfo>();
        QVERIFY(!info.boards().isEmpty());
        // Another hub added "Review" meanwhile: the dialog does not know it, the service does.
        QSignalSpy boardCreated(hub.controller.get(), &H::boardCreated);
        // The board is made directly through the controller and isn't put into the workspace model
        // or the list of names given to the dialog. The clash can therefore come to light only in
        // the service's answer.
        hub.controller->addBoard(info.uuid(), QStringLiteral("Review"));
        QVERIFY(boardCreated.wait(10000));
        // Forgets the signal of the set-up, so the spy starts empty for the board made from the
        // dialog.
        boardCreated.clear();

        HubWorkspaceModel workspace;
        workspace.setUuid(info.uuid());
        QQuickView view;
        view.rootContext()->setContextProperty(QStringLiteral("workspace"), &workspace);
        view.rootContext()->setContextProperty(QStringLiteral("hubConnectionManager"), hub.controller.get());
        view.setSource(QUrl::fromLocalFile(QFINDTESTDATA("data/BoardStripHost.qml")));
        QVERIFY(view.status() == QQuickView::Ready);
        view.resize(1920, 1080);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QVariant made;
        // The list holds the names the dialog knows as taken. Only the first board's title is
        // passed; with "Review" in it the dialog could object by itself and the request would not
        // be tested.
        QMetaObject::invokeMethod(view.rootObject(), "openAddDialog", Q_RETURN_ARG(QVariant, made),
                                  Q_ARG(QVariant, QStringList { info.boards().constFirst().title() }));
        QPointer<QObject> dialog = made.value<QObject*>();
        QVERIFY(dialog);
        auto centre = [&](QObject* item, const QString& name) {
            QVariant point;
            QMetaObject::invokeMethod(view.rootObject(), "centreOf", Q_RETURN_ARG(QVariant, point),
                                      Q_ARG(QVariant, QVariant::fromValue(item)), Q_ARG(QVariant, name));
            return point.toPointF().toPoint();
        };
        auto* device = QTest::createTouchDevice();
        auto tap = [&](const QPoint& point) {
            QTest::touchEvent(&view, device).press(0, point, &view);
            QTest::touchEvent(&view, device).release(0, point, &view);
        };
        auto typeName = [&](const QString& name) {
            tap(centre(dialog, QStringLiteral("boardNameInput")));
            QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&view, Qt::Key_Delete);
            for (const QChar c : name)
                QTest::keyClick(&view, c.toLatin1());
        };

        // The spy has to exist before the button is tapped, or a quick refusal could be missed.
        QSignalSpy refused(hub.controller.get(), &H::boardNameExists);
        typeName(QStringLiteral("Review"));
        tap(centre(dialog, QStringLiteral("addButton")));
        QVERIFY(refused.wait(10000));
        QVERIFY(m_peers.cloud().waitForMarker());
        // The QPointer would be null had the refusal closed the dialog.
        QVERIFY2(dialog, "the dialog stays open");
        auto* message = dialog->property("nameRefusedMessage").value<QObject*>();
        QVERIFY(message);
        QCOMPARE(message->property("titleText").toString(), QStringLiteral("New board"));
        QCOMPARE(message->property("messageText").toString(),
                 QStringLiteral("This board name already exists, please choose another."));

        // OK, another name, and the board is made: the dialog closes.
        tap(centre(message, QStringLiteral("cancelButton")));
        // The message has to be gone before typing goes on, since it would otherwise take the taps
        // meant for the name field.
        QTRY_VERIFY(!dialog->property("nameRefusedMessage").value<QObject*>());
        // Replaces "Review", which is still in the field, because typeName() clears it first.
        typeName(QStringLiteral("Risks"));
        tap(centre(dialog, QStringLiteral("addButton")));
        QVERIFY(boardCreated.wait(10000));
        QTRY_VERIFY(dialog.isNull());
    }
};

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    // Qt Quick otherwise gathers touch moves and delivers them with a later frame. The tests
    // expect each event to arrive when it is sent, and the variable has to be set before a window
    // handles its first touch.
    qputenv("QML_NO_TOUCH_COMPRESSION", "1");
    QApplication app(argc, argv);
    TestBoardStrip test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boardstrip.moc"
