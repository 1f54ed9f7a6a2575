// A hub that keeps its boards in step with the workspace, without its screens: the hub controller,
// the workspace list, the cloud persistence and the canvas manager with its whiteboard, wired as
// the start-up code wires them, and the steps the workspace screen takes itself (read the
// workspace, open the active board with the hub server, load it into the whiteboard; a board switch
// closes the open one first; the open board deleted by another hub gives way to the one the
// workspace makes active). Changes are made as a person makes them, through the canvas's input,
// tools and gesture steps (BoardHand), or as the user's tools report them to the engine.
//
//   sync_hub_driver --settings <file> --data <folder> --index <n> [--timings]
//
// Commands, one JSON object a line on the standard input (it ends when the input closes). They
// are done in order: one that changes the board waits while a gesture runs, while the hub is away
// from its workspace and until a board is shown (given up after 30 s: {"skipped", "reason": "no
// board shown"}). "pick" r names the r-th of the shapes a person could take (modulo their number);
// "shape" names one by id instead.
//   {"op": "open", "workspace": w}          opens the workspace as its owner
//   {"op": "join", "hub": id}               asks that hub to let it in, and opens what it is let into
//   {"op": "deadline", "ms": t}             an item addition gives up after t ms (and is tried again)
//   {"op": "retryDelay", "ms": t}           a refused write is tried again after t ms (doubling)
//   {"op": "quit"}                          the program ends as a person quits it: the canvas
//                                           manager's end stores what it can, then the process
//                                           ends ({"made": "quit"} first)
//   {"op": "draw", "n": k, "x", "y"}        adds rectangle k as the engine's API does (its shape id
//                                           names this hub and k)
//   {"op": "picture", "n": k, "x", "y" [, "cancelAfterUpload": true]}
//                                           adds picture k from a file, as the user does (uploaded,
//                                           then stored; other hubs download it); with
//                                           cancelAfterUpload the storing overlay's Cancel is
//                                           pressed once the upload is through, while the item's
//                                           addition is on its way ({"made": "cancelPicture"})
//   {"op": "move", "pick"|"shape", "x", "y"}   moves the shape as the engine's API reports a move
//   {"op": "drag", "pick"|"shape", "x", "y", "ms" [, "switchTo": board, "switchAt": step]}
//                                           the move tool's band selects the shape, its gesture
//                                           area holds it (locked for the other hubs) and moves it
//                                           in 4 steps over ms, live, and lets it go; with switchTo
//                                           the board is switched at that step while it is held
//                                           (the board on show: nothing switches, the drag goes on)
//   {"op": "group", "pick", "dx", "dy", "ms" [, "switchTo", "switchAt", "avoid": [ids]]}   the band
//                                           around the picked shape and its nearest neighbour (of
//                                           the shapes not to avoid); the group it gathers is
//                                           dragged by (dx, dy) the same way
//   {"op": "delete", "pick"|"shape"}        erases the shape (the engine's erasure of one shape)
//   {"op": "eraseGroup", "pick" [, "avoid"]}   the band as for "group", then the rubbish bin
//   {"op": "restyle", "pick"|"shape", "lineColor", "lineWidth", "brushColor"}   the band selects
//                                           the shape, the style bar gives it what is named
//                                           (colours as ARGB numbers)
//   {"op": "stroke", "x", "y", "dx", "dy", "ms", "steps" [, "leaveAt": step, "away": ms]}
//                                           a live pen stroke through the pen tool; with leaveAt
//                                           the hub leaves the workspace at that step, mid-stroke,
//                                           and joins again after away ms
//   {"op": "text", "n", "x", "y", "text", "ms"}   a text box tapped with the text tool, its text
//                                           typed in pieces (live) and the editor left
//   {"op": "edit", "pick"|"shape", "text", "ms"}   a text box's text replaced in its editor
//   {"op": "select", "pick"|"shape", "ms", "then": "release"|"restyle" [, style keys]}
//                                           the band selects the shape and the selection stays
//                                           for ms, then goes, with or without a new style
//   {"op": "undo"}, {"op": "redo"}
//   {"op": "switch", "board": id}           shows that board, as a tap on its thumbnail
//   {"op": "deleteBoard", "board": id}      deletes that board, as its delete button
//   {"op": "addBoard", "title": t}          adds a board
//   {"op": "leave", "away": ms}             leaves the workspace and joins it again after ms
//   {"op": "idle"}                          says {"idle": true} once every command before it is done
//   {"op": "dump"}                          at once: what the hub shows and how it stands
// Lines it writes: "READY", then "EVENT " and a JSON object; a command's "seq", when it has one,
// comes back in each event of it:
//   {"mark": "signedIn" | "loaded" (with "board", "shapes") | "lost" | "left" | "boardGone" (with
//   the board gone and the one it goes "to")}
//   {"screen": "loaded" | "leaving", "board", "at", "unsaved", "retries", "dump"} what the hub shows
//   of the board once a load it asked for has ended (before the next command), and as a switch
//   leaves it (BoardDump)
//   {"made": op, "shape", "board", "at" (wall-clock ms), ...} for each change made; a drag, a
//   group, a text and an edit also with "since", the press; the positions let go at, the texts
//   and styles given; "undo", "redo", "deleteBoard" and "addBoard" with their board, "switch"
//   with the board it goes "to"
//   {"heldAcross": board, "from"} when the board is switched while a shape is held
//   {"notStored": message, "at"} for each message the person is shown of changes given up
//   {"givenUp": shape (or the record of a deletion), "board", "at"} for each write given up
//   {"erase": shape, "external", "board", "result": "made" | "held by another hub" | "kept", "at"}
//   for each shape an erasure was asked of (a group's each member)
//   {"skipped": op, "reason"} for a change that could not be made
//   {"dragging" | "stroking" | "selecting" | "grouping": ..., "at"} when a hold starts;
//   {"abandoned": "stroke", "shape", "reason"} for a stroke its board went under
//   {"dump": {"board", "active", "boards", "away", "lost", "gesture", "queued", "loading",
//   "retries", "pendingUpdates", "pendingDeletions", "waiting" (the shapes whose changes wait for
//   their records), "unsaved", "writes" (every write not ended), "reads" (boards still to be read
//   for twins and shapes given up), "undoWaiting", "pendingPictures",
//   "actionInProgress", "shapes", "strays", "remoteDrawings", "selected", "heldLocks"}}
//   (BoardDump: every shape listed, its state, place and content)
// Joins asked of it are accepted at once.
// --timings: also "ns" in each "made" and {"heard": "created"|"updated"|"deleted", "shape" (but
// for a deletion), "item", "at", "ns"} once the canvas manager has taken an item event, an update
// with its "version" (the service's modification time); ns is the monotonic clock, the same in every
// process of the machine.

#include "canvas/CanvasManager.h"
#include "canvas/models/HubBoardModel.h"
#include "canvas/models/HubBoardModelList.h"
#include "canvas/models/HubWorkspaceModel.h"
#include "canvas/navigation/NavigationPanel.h"
#include "canvas/persistence/PlovantPersintenceAPI.h"
#include "canvas/realtime/SocketIOClient.h"
#include "hub/HubConnectionManager.h"
#include "hub/WorkspacesListControl.h"
#include "tests/hub/BoardDump.h"
#include "tests/hub/BoardHand.h"
#include "tests/hub/DriverHub.h"
#include "tests/hub/FakeCallBridge.h"
#include "tests/hub/SignalRecorder.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/api/MoxelAPIImpl.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/PictureDownloader.h"
#include "whiteboard/shapes/ShapeModel.h"
#include "whiteboard/tools/MoveTool.h"

#include <QColor>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

void writeEvent(const QJsonObject& event)
{
    DriverHub::writeEvent(event);
}

double now()
{
    return double(QDateTime::currentMSecsSinceEpoch());
}

QColor colorOf(const QJsonValue& value)
{
    return value.isDouble() ? QColor::fromRgba(QRgb(quint32(qint64(value.toDouble())))) : QColor();
}

// Commands that change the open board, and so wait until one is shown.
bool needsBoard(const QString& op)
{
    static const QSet<QString> ops { "draw", "picture", "move", "drag", "group", "delete", "eraseGroup", "restyle", "stroke",
                                     "text", "edit", "select", "undo", "redo", "deleteBoard", "addBoard", "leave" };
    return ops.contains(op);
}

class SyncHub : public QObject
{
public:
    // How long a command that needs a board waits for one.
    static constexpr int boardWaitMs = 30000;

    SyncHub(DriverHub& hub, int index, bool timings)
        : m_hub(hub)
        , m_index(index)
        , m_controller(hub.makeController(&m_bridge))
        , m_persistence(&hub.api())
        , m_list(nullptr, m_controller.get(), &m_persistence)
        , m_realTime(SocketIOClient::Settings::fromConfiguration(hub.settings()))
        , m_pictures(Plovant::ClientSettings::fromConfiguration(hub.settings()), &ImageCache::instance())
        , m_hand([this](const QJsonObject& event) { _write(event, m_gestureSeq); })
        , m_canvas(hub.settings(), &m_realTime)
    {
        HubConnectionManager* controller = m_controller.get();
        SocketIOClient* realTime = &m_realTime;
        controller->addApiTokenHolder([realTime](const QString& token) { realTime->setApiToken(token); });
        m_list.setOwnHubId(hub.settings().hubId());
        m_canvas.setPersistence(&m_persistence);
        m_canvas.setRetryDelay(200); // as the test's kRetryDelayMs
        // A creation's first attempt, cut off at its deadline, is stored by the stand-in within
        // 1.5 s if at all: the board is read for a twin of it 3 s after it is sent again.
        m_canvas.setLateStoreWindow(3000);
        // What the person is told of changes given up.
        connect(&m_canvas, &CanvasManager::changesNotStored, this,
                [this](const QString& message) { writeEvent({ { "notStored", message }, { "at", now() } }); });
        connect(&m_canvas, &CanvasManager::writeFailed, this, [this](const QString& id) {
            writeEvent({ { "givenUp", id }, { "board", m_opened }, { "at", now() } });
        });
        // A picture whose Cancel is to be pressed after its upload: pressed on the next turn once
        // the upload's answer is in, as a person's tap comes after the screen showed it.
        connect(&m_persistence, &PersistenceAPI::imageUploaded, this, [this](const QByteArray& id) {
            if (!m_cancelAfterUpload.contains(id))
                return;
            const int seq = m_cancelAfterUpload.take(id);
            QTimer::singleShot(0, this, [this, id, seq] {
                m_canvas.cancelUpload(id);
                _made({ { "made", "cancelPicture" }, { "shape", QString::fromUtf8(id) } }, seq);
            });
        });
        m_canvas.setPictureDownloader(&m_pictures);
        connect(&m_canvas, &CanvasManager::whiteboardCreated, this, [this](WhiteboardCanvas* whiteboard) {
            if (!whiteboard)
                return;
            // The screen shows the board in a window of this size (pictures are fitted to it) and
            // keeps drawing surfaces ready for pen strokes.
            whiteboard->setVisibleAreaSize(QSizeF(1920, 1080));
            whiteboard->createCanvasSurface(4);
            // A picture added here is reported once the whiteboard has made its shape.
            connect(whiteboard->engine(), &MoxelAPIImpl::shapeCreated, this, [this](AddShapeResult result, bool notify) {
                if (!notify || !result.model || result.model->type() != MoxelTypes::Image)
                    return;
                const int seq = m_pictureSeqs.isEmpty() ? -1 : m_pictureSeqs.dequeue();
                if (std::exchange(m_cancelNextPicture, false))
                    m_cancelAfterUpload.insert(result.model->id(), seq);
                _made({ { "made", "picture" }, { "shape", QString::fromUtf8(result.model->id()) } }, seq);
            });
        });

        // As the start-up code connects them.
        connect(controller, &HubConnectionManager::itemCreated, &m_canvas, &CanvasManager::onPersistenceItemCreated);
        connect(controller, &HubConnectionManager::itemUpdated, &m_canvas, &CanvasManager::onPersistenceItemUpdated);
        connect(controller, &HubConnectionManager::itemDeleted, &m_canvas, &CanvasManager::onPersistenceItemDeleted);
        connect(controller, &HubConnectionManager::undoRedoStatus, &m_canvas, &CanvasManager::onUndoRedoStatus);
        connect(controller, &HubConnectionManager::servicesConnectionError, &m_canvas, &CanvasManager::onServiceConnectionError);
        connect(&m_list, &WorkspacesListControl::workspaceNameChanged, &m_canvas, &CanvasManager::onWorkspaceNameChanged);
        connect(&m_list, &WorkspacesListControl::workspaceSaved, &m_canvas, &CanvasManager::onWorkspaceSaved);
        connect(&m_list, &WorkspacesListControl::workspaceDeleted, &m_canvas, &CanvasManager::onWorkspaceDeleted);
        connect(&m_list, &WorkspacesListControl::hubJoined, &m_canvas, &CanvasManager::onHubJoined);
        connect(&m_list, &WorkspacesListControl::hubLeft, &m_canvas, &CanvasManager::onHubLeft);

        // What the main window and the workspace screen do.
        connect(controller, &HubConnectionManager::loginOk, controller, &HubConnectionManager::xmppConnect);
        connect(controller, &HubConnectionManager::loginError, this, [this] { _signInLater(); });
        connect(controller, &HubConnectionManager::loginFullDone, this, &SyncHub::_onSignedIn);
        connect(controller, &HubConnectionManager::servicesConnectionError, this, &SyncHub::_onLost);
        connect(controller, &HubConnectionManager::joinRequest, this, [this](const QString& hubId, const QString& hubName) {
            m_controller->acceptJoin(hubId, hubName, m_workspace);
        });
        connect(controller, &HubConnectionManager::workspaceOpen, this, &SyncHub::_onInWorkspace);
        connect(controller, &HubConnectionManager::workspaceJoined, this, &SyncHub::_onInWorkspace);
        connect(controller, &HubConnectionManager::workspaceInformationRetrieved, this, &SyncHub::_onWorkspaceRead);
        connect(controller, &HubConnectionManager::boardClosed, this, &SyncHub::_onBoardClosed);
        connect(controller, &HubConnectionManager::boardOpened, this, &SyncHub::_onBoardOpened);
        connect(controller, &HubConnectionManager::boardDeleted, this, &SyncHub::_onBoardDeleted);
        connect(controller, &HubConnectionManager::boardCannotBeDeleted, this, [this](const QString&, const QString& boardId) {
            if (m_deleting.contains(boardId))
                _write({ { "skipped", "deleteBoard" }, { "reason", "the service kept the board" }, { "board", boardId } },
                       m_deleting.take(boardId));
        });
        connect(controller, &HubConnectionManager::boardCreated, this, [this](const QString&, const Plovant::HubBoardInfo& board) {
            _write({ { "made", "addBoard" }, { "board", board.uuid() }, { "title", board.title() }, { "at", now() } },
                   m_addingBoards.isEmpty() ? -1 : m_addingBoards.dequeue());
        });
        connect(controller, &HubConnectionManager::boardNameExists, this, [this] {
            _write({ { "skipped", "addBoard" }, { "reason", "a board of that title exists" } },
                   m_addingBoards.isEmpty() ? -1 : m_addingBoards.dequeue());
        });
        // An entry that did not happen (refused, the owner's hub not found or not answering in time,
        // an error) is tried again, as a person presses join again.
        connect(controller, &HubConnectionManager::joinRefused, this, [this] { _enterLater(); });
        connect(controller, &HubConnectionManager::joinHubIdNotExist, this, [this] { _enterLater(); });
        connect(controller, &HubConnectionManager::joinHubIdDisconnected, this, [this] { _enterLater(); });
        connect(controller, &HubConnectionManager::joinWorkspaceError, this, [this] { _enterLater(); });
        connect(controller, &HubConnectionManager::openWorkspaceError, this, [this] { _enterLater(); });
        if (timings)
            _reportTimings();
        connect(&m_canvas, &CanvasManager::progressBarFinished, this, [this] {
            if (WhiteboardCanvas* whiteboard = m_canvas.whiteboard()) {
                writeEvent({ { "mark", "loaded" }, { "board", m_opened }, { "shapes", whiteboard->getShapesNumber() } });
                // The screen once the load has wholly ended (its shapes shown), before the next
                // command: taken from the event loop, queued ahead of that command.
                if (std::exchange(m_loadAsked, false)) {
                    const QString board = m_opened;
                    m_loaded = board;
                    QTimer::singleShot(0, this, [this, board] { _screen("loaded", board); });
                }
            }
            _pumpLater();
        });
        // What waits for a board is looked at now and then: a command given up, a board shown.
        auto* pump = new QTimer(this);
        connect(pump, &QTimer::timeout, this, &SyncHub::_pump);
        pump->start(250);
    }

    // Quit: the canvas manager's end (it is the last member, and goes first) still has the
    // persistence to store with. Otherwise the input closed and the hub just goes.
    ~SyncHub() override
    {
        if (!m_quitting)
            m_canvas.setPersistence(nullptr);
    }

    void signIn() { m_controller->login(); }

    bool handle(const QJsonObject& command)
    {
        const QString op = command.value("op").toString();
        if (op == "dump")
            return _dump(), true;
        if (op == "deadline") {
            m_persistence.setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, command.value("ms").toInt());
            return true;
        }
        if (op == "retryDelay") {
            m_canvas.setRetryDelay(command.value("ms").toInt());
            return true;
        }
        if (op == "open") {
            m_workspace = command.value("workspace").toString();
            m_owner = true;
            _enter();
            return true;
        }
        if (op == "join") {
            m_ownerHub = command.value("hub").toString();
            m_owner = false;
            _enter();
            return true;
        }
        static const QSet<QString> queued { "draw", "picture", "move", "drag", "group", "delete", "eraseGroup", "restyle",
                                            "stroke", "text", "edit", "select", "undo", "redo", "switch", "deleteBoard",
                                            "addBoard", "leave", "idle", "quit" };
        if (!queued.contains(op))
            return false;
        m_queue.enqueue({ command, QDateTime::currentMSecsSinceEpoch() });
        _pumpLater();
        return true;
    }

private:
    struct Pending
    {
        QJsonObject command;
        qint64 since;
    };

    // What waits is done from the event loop, never inside the emission of a signal of the canvas
    // or its manager that told of an end: the next command may take the board down under it.
    void _pumpLater() { QTimer::singleShot(0, this, &SyncHub::_pump); }

    // Does what waits, in order, while nothing holds it back.
    void _pump()
    {
        while (!m_queue.isEmpty() && !m_gesture && !m_away) {
            const Pending& head = m_queue.head();
            const QString op = head.command.value("op").toString();
            if (needsBoard(op) && !_loadedWhiteboard()) {
                if (QDateTime::currentMSecsSinceEpoch() - head.since < boardWaitMs)
                    return;
                _write({ { "skipped", op }, { "reason", "no board shown" } }, head.command.value("seq").toInt(-1));
                m_queue.dequeue();
                continue;
            }
            _run(m_queue.dequeue().command);
        }
    }

    void _run(const QJsonObject& command)
    {
        const QString op = command.value("op").toString();
        m_seq = command.value("seq").toInt(-1);
        if (op == "idle") {
            writeEvent({ { "idle", true } });
            return;
        }
        if (op == "quit") {
            _made({ { "made", op } });
            m_quitting = true;
            QCoreApplication::quit();
            return;
        }
        if (op == "switch") {
            // The board as the person leaves it, once its load has ended and before a switch is
            // under way: what a reload would mend is still to be seen.
            if (!m_closing && m_loaded == m_opened && command.value("board").toString() != m_opened)
                _screen("leaving", m_opened);
            if (_switch(command.value("board").toString()))
                _made({ { "made", op }, { "to", command.value("board").toString() } });
            else
                _skip(op, "no such board");
            return;
        }
        WhiteboardCanvas* whiteboard = _loadedWhiteboard();
        if (op == "draw") {
            const int n = command.value("n").toInt();
            const QString id = QStringLiteral("{%1-0000-4000-8000-%2}").arg(m_index, 8, 16, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'));
            ShapeModel* model = ShapeFactory::getInstance().create(
                QJsonObject { { "uuid", id }, { "type", 2 },
                              { "position", QJsonObject { { "x", command.value("x").toDouble() }, { "y", command.value("y").toDouble() } } },
                              { "size", QJsonObject { { "width", 60 }, { "height", 40 } } } });
            whiteboard->addShapeFromModel(model, true, true);
            _made({ { "made", op }, { "shape", id } });
            return;
        }
        if (op == "picture") {
            m_pictureSeqs.enqueue(m_seq);
            m_cancelNextPicture = command.value("cancelAfterUpload").toBool();
            whiteboard->addImage(QUrl::fromLocalFile(_pictureFile(command.value("n").toInt())),
                                 QPointF(command.value("x").toDouble(), command.value("y").toDouble()));
            return;
        }
        if (op == "undo" || op == "redo") {
            op == "undo" ? m_canvas.undo() : m_canvas.redo();
            _made({ { "made", op } });
            return;
        }
        if (op == "stroke")
            return _stroke(*whiteboard, command);
        if (op == "text") {
            const QPointF at(command.value("x").toDouble(), command.value("y").toDouble());
            _startGesture();
            m_hand.text(*whiteboard, at, command.value("text").toString(), qMax(30, command.value("ms").toInt()),
                        [this](const QJsonObject& result) { _gestureEnded(result); });
            return;
        }
        if (op == "deleteBoard") {
            const QString board = command.value("board").toString();
            m_deleting.insert(board, m_seq);
            m_controller->deleteBoard(m_workspace, board);
            return;
        }
        if (op == "addBoard") {
            m_addingBoards.enqueue(m_seq);
            m_controller->addBoard(m_workspace, command.value("title").toString());
            return;
        }
        if (op == "leave") {
            _leave(command.value("away").toInt());
            return;
        }
        if (op == "group" || op == "eraseGroup")
            return _group(*whiteboard, command);

        // The rest takes one shape.
        const bool band = op == "drag" || op == "restyle" || op == "select";
        IShape* shape = nullptr;
        if (command.contains("shape")) {
            shape = whiteboard->getShape(QUuid(command.value("shape").toString()));
            // The engine's move takes any shape but one another hub holds; the hand takes only what
            // a person can.
            if (shape && shape->currentState() == MoxelTypes::Locked && op != "delete")
                return _skip(op, "held by another hub");
            if (shape && op != "delete" && op != "move" && !BoardHand::takeable(*whiteboard).contains(shape))
                return _skip(op, "not to be taken now");
        } else {
            QList<IShape*> shapes;
            if (op == "delete") {
                for (IShape* listed : whiteboard->shapes())
                    if (listed && listed->model() && !listed->isRemoved() && listed->isVisible())
                        shapes.append(listed);
            } else {
                shapes = band ? BoardHand::bandable(*whiteboard) : BoardHand::takeable(*whiteboard);
            }
            if (op == "edit")
                shapes.erase(std::remove_if(shapes.begin(), shapes.end(), [](IShape* s) { return s->type() != MoxelTypes::Text; }),
                             shapes.end());
            if (!shapes.isEmpty())
                shape = shapes.at(qAbs(command.value("pick").toInt()) % shapes.size());
        }
        if (!shape)
            return _skip(op, op == "edit" ? "no text box" : "nothing to take");
        if (op == "move") {
            const QPointF position(command.value("x").toDouble(), command.value("y").toDouble());
            shape->model()->setPosition(position);
            whiteboard->engine()->reportShapeTransformed(shape->model()->uuid(), ShapeTransform(position, 0, 1), true);
            _made({ { "made", op }, { "shape", QString::fromUtf8(shape->id()) }, { "external", QString::fromUtf8(shape->externalId()) },
                    { "x", position.x() }, { "y", position.y() } });
            return;
        }
        if (op == "delete") {
            _erase(*whiteboard, { shape }, [whiteboard, shape] { whiteboard->deleteItem(shape, true); });
            return;
        }
        if (op == "edit") {
            _startGesture();
            m_hand.edit(*whiteboard, shape, command.value("text").toString(), qMax(30, command.value("ms").toInt()),
                        [this](const QJsonObject& result) { _gestureEnded(result); });
            return;
        }
        // The band pressed on the shape's middle selects it alone.
        const QPointF middle = BoardHand::middleOf(*whiteboard, shape);
        const QList<IShape*> caught = BoardHand::band(*whiteboard, QRectF(middle - QPointF(1, 1), QSizeF(2, 2)));
        if (caught.size() != 1 || caught.first() != shape) {
            BoardHand::clearSelection(*whiteboard);
            return _skip(op, "the band did not catch the shape alone");
        }
        if (op == "restyle") {
            const bool changed = BoardHand::restyle(*whiteboard, shape, colorOf(command.value("lineColor")), command.value("lineWidth").toInt(),
                                                    colorOf(command.value("brushColor")));
            QJsonObject made { { "made", op }, { "shape", QString::fromUtf8(shape->id()) }, { "external", QString::fromUtf8(shape->externalId()) } };
            const QJsonObject style = BoardHand::styleOf(shape);
            for (auto it = style.begin(); it != style.end(); ++it)
                made.insert(it.key(), it.value());
            BoardHand::clearSelection(*whiteboard);
            if (!changed)
                return _skip(op, "the shape had that style");
            _made(made);
            return;
        }
        if (op == "select")
            return _select(*whiteboard, shape, command);
        if (op == "drag") {
            _startGesture();
            m_hand.drag(*whiteboard, shape, QPointF(command.value("x").toDouble(), command.value("y").toDouble()),
                        qMax(20, command.value("ms").toInt()), _switchStep(command), [this](const QJsonObject& result) { _gestureEnded(result); });
            return;
        }
    }

    // A drag's step that switches the board while the shape is held, when the command asks.
    BoardHand::Step _switchStep(const QJsonObject& command)
    {
        if (!command.contains("switchTo"))
            return {};
        const QString board = command.value("switchTo").toString();
        const int at = command.value("switchAt").toInt(2);
        return [this, board, at](int step) {
            // A tap on the thumbnail of the board on show switches nothing: the hand goes on.
            if (step != at || board == m_opened)
                return true;
            _write({ { "heldAcross", board }, { "from", m_opened }, { "at", now() } }, m_gestureSeq);
            _switch(board);
            return false;
        };
    }

    void _stroke(WhiteboardCanvas& whiteboard, const QJsonObject& command)
    {
        const QPointF from(command.value("x").toDouble(), command.value("y").toDouble());
        const QPointF to = from + QPointF(command.value("dx").toDouble(), command.value("dy").toDouble());
        BoardHand::Step step;
        const bool leaving = command.contains("leaveAt");
        const int away = command.value("away").toInt();
        auto left = std::make_shared<bool>(false);
        if (leaving) {
            const int at = command.value("leaveAt").toInt();
            step = [this, at, away, left](int n) {
                if (n != at)
                    return true;
                *left = true;
                _leave(away);
                return false;
            };
        }
        _startGesture();
        const QString board = m_opened;
        m_hand.stroke(whiteboard, from, to, qMax(40, command.value("ms").toInt()), command.value("steps").toInt(10), step,
                      [this, board, leaving, away, left](const QJsonObject& result) {
                          QJsonObject event = result;
                          event.insert("board", board);
                          _gestureEnded(event);
                          // The board went before the step of the leave: the person leaves all
                          // the same, unless the connections went with it.
                          if (leaving && !*left && !m_lost && !m_away)
                              _leave(away);
                      });
    }

    // The band around the picked shape and the nearest other one; its group dragged, or erased.
    void _group(WhiteboardCanvas& whiteboard, const QJsonObject& command)
    {
        const QString op = command.value("op").toString();
        QList<IShape*> shapes = BoardHand::bandable(whiteboard);
        // Shapes the band is not to be drawn around (another group's): it may still catch them.
        const QJsonArray avoid = command.value("avoid").toArray();
        shapes.erase(std::remove_if(shapes.begin(), shapes.end(),
                                    [&avoid](IShape* shape) { return avoid.contains(QString::fromUtf8(shape->id())); }),
                     shapes.end());
        if (shapes.size() < 2)
            return _skip(op, "fewer than two shapes to take");
        IShape* first = shapes.at(qAbs(command.value("pick").toInt()) % shapes.size());
        IShape* nearest = nullptr;
        double distance = 0;
        const QPointF middle = BoardHand::middleOf(whiteboard, first);
        for (IShape* other : shapes) {
            const QPointF d = BoardHand::middleOf(whiteboard, other) - middle;
            if (other != first && (!nearest || d.manhattanLength() < distance)) {
                nearest = other;
                distance = d.manhattanLength();
            }
        }
        const QRectF around = first->sceneRect().united(nearest->sceneRect()).adjusted(-2, -2, 2, 2);
        const QList<IShape*> caught = BoardHand::band(whiteboard, around);
        auto* tool = qobject_cast<MoveTool*>(whiteboard.currentTool());
        GroupedShape* group = tool ? tool->group() : nullptr;
        if (caught.size() < 2 || !group) {
            BoardHand::clearSelection(whiteboard);
            return _skip(op, "the band caught fewer than two shapes");
        }
        if (op == "eraseGroup") {
            _erase(whiteboard, caught, [&whiteboard] { whiteboard.cleanSelection(); });
            BoardHand::clearSelection(whiteboard);
            return;
        }
        _startGesture();
        const QPointF target = group->position() + QPointF(command.value("dx").toDouble(), command.value("dy").toDouble());
        m_hand.drag(whiteboard, group, target, qMax(20, command.value("ms").toInt()), _switchStep(command),
                    [this](const QJsonObject& result) { _gestureEnded(result); });
    }

    // An erasure of the shapes through erase, and what the canvas did with each.
    void _erase(WhiteboardCanvas& whiteboard, const QList<IShape*>& shapes, const std::function<void()>& erase)
    {
        struct Asked
        {
            QPointer<IShape> shape;
            QString id;
            QString external;
            bool held;
        };
        QList<Asked> asked;
        for (IShape* shape : shapes)
            asked.append({ shape, QString::fromUtf8(shape->id()), QString::fromUtf8(shape->externalId()),
                           shape->currentState() == MoxelTypes::Locked });
        erase();
        for (const Asked& shape : asked) {
            QString result = QStringLiteral("made");
            if (shape.shape && whiteboard.holds(shape.shape) && !shape.shape->isRemoved())
                result = shape.held ? QStringLiteral("held by another hub") : QStringLiteral("kept");
            _write({ { "erase", shape.id }, { "external", shape.external }, { "board", m_opened }, { "result", result }, { "at", now() } },
                   m_seq);
        }
    }

    // The selection stays on the shape for a while (other hubs may change it meanwhile), then goes,
    // with a new style or without.
    void _select(WhiteboardCanvas& whiteboard, IShape* shape, const QJsonObject& command)
    {
        const QString id = QString::fromUtf8(shape->id());
        _startGesture();
        _write({ { "selecting", id }, { "board", m_opened }, { "at", now() } }, m_gestureSeq);
        QPointer<WhiteboardCanvas> canvas(&whiteboard);
        QPointer<IShape> held(shape);
        QTimer::singleShot(qMax(20, command.value("ms").toInt()), this, [this, canvas, held, id, command] {
            // A board left takes the shape off the canvas.
            if (!canvas || !held || !canvas->holds(held)) {
                _gestureEnded({ { "skipped", "select" }, { "reason", "the shape went while selected" } });
                return;
            }
            QJsonObject made { { "made", "select" }, { "shape", id }, { "external", QString::fromUtf8(held->externalId()) },
                               { "then", command.value("then").toString("release") } };
            if (command.value("then").toString() == "restyle") {
                const bool changed = BoardHand::restyle(*canvas, held, colorOf(command.value("lineColor")),
                                                        command.value("lineWidth").toInt(), colorOf(command.value("brushColor")));
                const QJsonObject style = BoardHand::styleOf(held);
                for (auto it = style.begin(); it != style.end(); ++it)
                    made.insert(it.key(), it.value());
                made.insert("restyled", changed);
            }
            BoardHand::clearSelection(*canvas);
            _gestureEnded(made);
        });
    }

    void _startGesture()
    {
        m_gesture = true;
        m_gestureSeq = m_seq;
        m_gestureBoard = m_opened;
    }

    // Said at once; the hand leaves the selection, and what waits goes on, from the event loop.
    void _gestureEnded(QJsonObject result)
    {
        // Made on the board it began on: a switch asked for meanwhile shows no board here until
        // the next one opens, while the whiteboard still holds that one and the shape.
        if (result.contains("made") && !result.contains("board"))
            result.insert("board", m_gestureBoard);
        if (result.contains("made"))
            _made(result, m_gestureSeq);
        else
            _write(result, m_gestureSeq);
        m_gestureSeq = -1;
        QTimer::singleShot(0, this, [this] {
            if (WhiteboardCanvas* whiteboard = m_canvas.whiteboard())
                BoardHand::clearSelection(*whiteboard);
            m_gesture = false;
            _pump();
        });
    }

    // An event of the command numbered seq (its "seq"; none for -1).
    static void _write(QJsonObject event, int seq)
    {
        if (seq >= 0)
            event.insert("seq", seq);
        writeEvent(event);
    }

    void _skip(const QString& op, const char* reason) { _write({ { "skipped", op }, { "reason", QString::fromUtf8(reason) } }, m_seq); }

    void _made(QJsonObject made) { _made(std::move(made), m_seq); }

    void _made(QJsonObject made, int seq)
    {
        if (!made.contains("board"))
            made.insert("board", m_opened);
        if (!made.contains("at"))
            made.insert("at", now());
        if (m_timings)
            made.insert("ns", double(SignalRecorder::monotonicNs()));
        _write(made, seq);
    }

    // A small PNG of its own for picture n, written once.
    QString _pictureFile(int n)
    {
        const QString path = m_pictureFolder.filePath(QStringLiteral("picture-%1-%2.png").arg(m_index).arg(n));
        if (!QFile::exists(path)) {
            QImage image(48 + n % 32, 32 + n % 16, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((n * 37 + m_index * 90) % 360, 200, 220));
            // A mark of its own in a corner, so that no two pictures have the same pixels.
            for (int x = 0; x < 8; ++x)
                image.setPixel(x, 0, qRgb(m_index * 60, n % 256, (n / 256) % 256));
            image.save(path, "PNG");
        }
        return path;
    }

    // Connected after the canvas manager: each is said once the manager has taken the event.
    void _reportTimings()
    {
        m_timings = true;
        auto shapeOf = [](const QString& content) {
            return QJsonDocument::fromJson(content.toUtf8()).object().value("uuid").toString();
        };
        connect(m_controller.get(), &HubConnectionManager::itemCreated, this,
                [shapeOf](const QString&, const QString& item, qlonglong, const QString& content) {
                    writeEvent({ { "heard", "created" }, { "shape", shapeOf(content) }, { "item", item }, { "at", now() },
                                 { "ns", double(SignalRecorder::monotonicNs()) } });
                });
        connect(m_controller.get(), &HubConnectionManager::itemUpdated, this,
                [shapeOf](const QString&, const QString& item, qlonglong, qlonglong version, const QString& content) {
                    writeEvent({ { "heard", "updated" }, { "shape", shapeOf(content) }, { "item", item },
                                 { "version", double(version) }, { "at", now() }, { "ns", double(SignalRecorder::monotonicNs()) } });
                });
        connect(m_controller.get(), &HubConnectionManager::itemDeleted, this, [](const QString&, const QStringList& items) {
            for (const QString& item : items)
                writeEvent({ { "heard", "deleted" }, { "item", item }, { "at", now() }, { "ns", double(SignalRecorder::monotonicNs()) } });
        });
    }

    // The whiteboard once its board has loaded; null while none is shown.
    WhiteboardCanvas* _loadedWhiteboard() const
    {
        WhiteboardCanvas* whiteboard = m_canvas.whiteboard();
        return whiteboard && !whiteboard->isLoading() && !m_opened.isEmpty() && !m_away ? whiteboard : nullptr;
    }

    void _dump()
    {
        QJsonObject dump;
        WhiteboardCanvas* whiteboard = _loadedWhiteboard();
        if (whiteboard)
            dump = BoardDump::of(*whiteboard);
        HubWorkspaceModel* workspace = m_list.activeWorkspace();
        QJsonArray boards;
        if (workspace)
            for (int position = 1; position <= workspace->numberOfBoards(); ++position)
                if (HubBoardModel* board = workspace->boardList()->boardAtPosition(position))
                    boards.append(board->uuid());
        dump.insert("board", whiteboard ? m_opened : QString());
        dump.insert("active", workspace && workspace->activeBoard() ? workspace->activeBoard()->uuid() : QString());
        dump.insert("boards", boards);
        dump.insert("away", m_away);
        dump.insert("lost", m_lost);
        dump.insert("gesture", m_gesture);
        dump.insert("queued", m_queue.size());
        dump.insert("loading", m_canvas.isLoadingBoard());
        dump.insert("retries", m_canvas.retryCount());
        dump.insert("pendingUpdates", m_canvas.pendingUpdateCount());
        dump.insert("pendingDeletions", m_canvas.pendingDeletionCount());
        QJsonArray waiting;
        for (const QUuid& shape : m_canvas.waitingShapes())
            waiting.append(shape.toString());
        dump.insert("waiting", waiting);
        dump.insert("unsaved", m_canvas.unsaved());
        dump.insert("writes", m_canvas.writeCount());
        dump.insert("reads", m_canvas.readsPending());
        dump.insert("undoWaiting", m_canvas.undoWaiting());
        if (WhiteboardCanvas* shown = m_canvas.whiteboard()) {
            dump.insert("pendingPictures", shown->pendingPictureCount());
            dump.insert("actionInProgress", shown->actionInProgress());
        }
        writeEvent({ { "dump", dump } });
    }

    // What the hub shows of the board as it stands (when it still shows that board), with the
    // writes it has under way.
    void _screen(const char* when, const QString& board)
    {
        WhiteboardCanvas* whiteboard = _loadedWhiteboard();
        if (!whiteboard || board.isEmpty() || board != m_opened)
            return;
        writeEvent({ { "screen", QString::fromLatin1(when) },
                     { "board", board },
                     { "at", now() },
                     { "unsaved", m_canvas.unsaved() },
                     { "retries", m_canvas.retryCount() },
                     { "dump", BoardDump::of(*whiteboard) } });
    }

    void _signInLater()
    {
        QTimer::singleShot(1000, this, [this] { m_controller->login(); });
    }

    void _onSignedIn()
    {
        writeEvent({ { "mark", "signedIn" } });
        if (m_lost) {
            m_lost = false;
            _enter();
        }
    }

    // The connections went: the board goes (the canvas manager takes it down), the workspace is
    // closed here, and once signed in again the hub goes back into it.
    void _onLost()
    {
        writeEvent({ { "mark", "lost" } });
        m_lost = true;
        m_opened.clear();
        m_closing = false;
        m_canvas.closeCanvas(m_canvas.currentCanvasId());
        if (!m_workspace.isEmpty())
            m_controller->closeWorkspace(m_workspace);
        QTimer::singleShot(300, this, [this] { m_controller->login(); });
    }

    // The screen's leave: the hub server first, then the board; back in after away ms.
    void _leave(int away)
    {
        _write({ { "mark", "left" }, { "board", m_opened }, { "at", now() } }, m_gesture ? m_gestureSeq : m_seq);
        m_away = true;
        m_opened.clear();
        m_closing = false;
        const QString id = m_canvas.currentCanvasId();
        m_controller->closeWorkspace(m_workspace);
        m_canvas.closeCanvas(id);
        QTimer::singleShot(qMax(0, away), this, [this] { _enter(); });
    }

    void _enterLater()
    {
        QTimer::singleShot(500, this, [this] {
            if (!m_lost)
                _enter();
        });
    }

    void _enter()
    {
        if (m_owner)
            m_controller->openWorkspace(m_workspace);
        else
            m_controller->joinToHub(m_ownerHub);
    }

    void _onInWorkspace(const QString& workspaceId)
    {
        m_away = false;
        m_workspace = workspaceId;
        m_controller->requestWorkspaceInformation(workspaceId);
    }

    void _onWorkspaceRead(const QString& workspaceId)
    {
        HubWorkspaceModel* workspace = m_list.activeWorkspace();
        if (!workspace || workspace->uuid() != workspaceId)
            return;
        if (workspace != m_followed) {
            // The screen acts once a change of the active board has wholly arrived.
            m_followed = workspace;
            connect(workspace, &HubWorkspaceModel::activeBoardNumberChanged, this, [this] {
                QTimer::singleShot(0, this, [this] { _followActiveBoard(); });
            });
        }
        // Back in the workspace (after a loss or a leave) the person goes back to the board they
        // chose last, when it is still there.
        const HubBoardModel* wanted = workspace->boardList()->boardById(m_wanted);
        if (wanted)
            workspace->setActiveBoardNumber(wanted->position());
        else if (workspace->activeBoardNumber() < 1)
            workspace->setActiveBoardNumber(1);
        m_opened.clear();
        m_closing = false;
        if (HubBoardModel* board = workspace->activeBoard()) {
            // The board shown at the first entry is the one the person is on until they switch:
            // back in, they go back to it, whichever board the workspace has made active since.
            if (m_wanted.isEmpty())
                m_wanted = board->uuid();
            m_controller->openBoard(workspaceId, board->uuid());
        }
    }

    // The switch: the active board becomes that one. False when the workspace has no such board.
    bool _switch(const QString& boardId)
    {
        HubWorkspaceModel* workspace = m_list.activeWorkspace();
        const HubBoardModel* board = workspace ? workspace->boardList()->boardById(boardId) : nullptr;
        if (!board)
            return false;
        m_wanted = boardId;
        workspace->setActiveBoardNumber(board->position());
        _followActiveBoard();
        return true;
    }

    // The screen's answer to a new active board: the open board is closed with the hub server
    // first (unless it is gone), then the active one opened. A switch asked while one runs changes
    // where it ends.
    void _followActiveBoard()
    {
        HubWorkspaceModel* workspace = m_list.activeWorkspace();
        if (!workspace || !workspace->activeBoard() || m_away || m_lost)
            return;
        if (!m_opened.isEmpty() && !workspace->hasBoard(m_opened)) {
            m_opened.clear();
            m_closing = false;
        }
        const QString active = workspace->activeBoard()->uuid();
        if (m_opened.isEmpty() || m_closing || active == m_opened)
            return;
        m_closing = true;
        m_controller->closeBoard(m_workspace, m_opened);
    }

    void _onBoardClosed()
    {
        m_closing = false;
        m_opened.clear();
        HubWorkspaceModel* workspace = m_list.activeWorkspace();
        if (workspace && workspace->activeBoard() && !m_away)
            m_controller->openBoard(m_workspace, workspace->activeBoard()->uuid());
    }

    void _onBoardOpened(const QString&, const QString& boardId)
    {
        HubWorkspaceModel* workspace = m_list.activeWorkspace();
        if (!workspace || !workspace->activeBoard() || m_away)
            return;
        // Another board was asked for meanwhile: this one is closed again, and no board is shown
        // until that one opens (the whiteboard still holds the board before).
        if (workspace->activeBoard()->uuid() != boardId) {
            m_opened.clear();
            m_closing = true;
            m_controller->closeBoard(m_workspace, boardId);
            return;
        }
        m_opened = boardId;
        m_loadAsked = true;
        m_loaded.clear();
        m_canvas.changeToActiveBoard(workspace);
    }

    // A board deleted, here or by another hub. The open one gives way: the workspace has made
    // another one active, which opens without a close of the one gone.
    void _onBoardDeleted(const QString&, const QString& boardId)
    {
        if (m_deleting.contains(boardId))
            _made({ { "made", "deleteBoard" }, { "board", boardId } }, m_deleting.take(boardId));
        if (boardId != m_opened)
            return;
        m_opened.clear();
        m_closing = false;
        HubWorkspaceModel* workspace = m_list.activeWorkspace();
        const QString active = workspace && workspace->activeBoard() ? workspace->activeBoard()->uuid() : QString();
        writeEvent({ { "mark", "boardGone" }, { "board", boardId }, { "to", active }, { "at", now() } });
        if (!active.isEmpty())
            m_wanted = active;
        if (!active.isEmpty() && !m_away && !m_lost)
            m_controller->openBoard(m_workspace, active);
    }

    DriverHub& m_hub;
    const int m_index;
    FakeCallBridge m_bridge;
    std::unique_ptr<HubConnectionManager> m_controller;
    PlovantPersintenceAPI m_persistence;
    WorkspacesListControl m_list;
    SocketIOClient m_realTime;
    PictureDownloader m_pictures;
    QTemporaryDir m_pictureFolder;
    BoardHand m_hand;
    QPointer<HubWorkspaceModel> m_followed;
    QString m_workspace;
    QString m_ownerHub;
    QString m_opened;
    QString m_wanted;
    // The boards this hub asked to delete, with their commands' numbers; the numbers of the
    // additions of boards and of pictures under way, in order.
    QHash<QString, int> m_deleting;
    QQueue<int> m_addingBoards;
    QQueue<int> m_pictureSeqs;
    // The pictures whose Cancel is to be pressed once uploaded, with their commands' numbers; the
    // next picture made is one.
    QHash<QByteArray, int> m_cancelAfterUpload;
    bool m_cancelNextPicture = false;
    bool m_quitting = false;
    // The number of the command being done, and of the one whose gesture runs.
    int m_seq = -1;
    int m_gestureSeq = -1;
    QString m_gestureBoard;
    bool m_owner = false;
    bool m_closing = false;
    bool m_lost = false;
    bool m_away = false;
    bool m_timings = false;
    bool m_gesture = false;
    // A board's load was asked for, and its end is still to be shown; the board whose load ended last.
    bool m_loadAsked = false;
    QString m_loaded;
    QQueue<Pending> m_queue;
    // Last, so that it goes first: its end (a quit's) still has every member it or its receivers use.
    CanvasManager m_canvas;
};

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({ { "settings", "settings file", "file" }, { "data", "data folder", "folder" }, { "index", "hub index", "n" },
                        { "timings", "reports when changes are made and heard" } });
    parser.process(application);

    DriverHub hub(parser.value("settings"), parser.value("data"));
    SyncHub sync(hub, parser.value("index").toInt(), parser.isSet("timings"));
    readStandardInputLines([&sync](const QByteArray& line) {
        const QJsonObject command = QJsonDocument::fromJson(line).object();
        if (!sync.handle(command))
            writeEvent({ { "refused", QString::fromUtf8(line) } });
    });
    std::fputs("READY\n", stdout);
    std::fflush(stdout);
    sync.signIn();
    return QGuiApplication::exec();
}
