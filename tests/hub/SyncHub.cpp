// The hub of sync_hub_driver as start-up wires it, its queue of commands with the dispatch of each
// command, and the events it writes.

#include "tests/hub/SyncHub.h"

#include "canvas/models/HubBoardModel.h"
#include "canvas/models/HubBoardModelList.h"
#include "canvas/models/HubWorkspaceModel.h"
#include "canvas/navigation/NavigationPanel.h"
#include "hub/HubConnectionManager.h"
#include "tests/hub/BoardDump.h"
#include "tests/hub/DriverHub.h"
#include "tests/hub/SignalRecorder.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/api/MoxelAPIImpl.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ImageCache.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace synchub {

void writeEvent(const QJsonObject& event)
{
    DriverHub::writeEvent(event);
}

double now()
{
    // Wall-clock milliseconds, which a double holds exactly.
    return double(QDateTime::currentMSecsSinceEpoch());
}

QColor colorOf(const QJsonValue& value)
{
    // The number is an unsigned ARGB value and goes through 64 bits because an opaque colour does
    // not fit a signed int: 4294901760 is 0xFFFF0000, opaque red. Anything but a number gives an
    // invalid colour.
    return value.isDouble() ? QColor::fromRgba(QRgb(quint32(qint64(value.toDouble())))) : QColor();
}

} // namespace synchub

using synchub::colorOf;
using synchub::now;
using synchub::writeEvent;

namespace {

// Commands that change the open board, and so wait until one is shown.
bool needsBoard(const QString& op)
{
    // Of the queued commands only switch, idle and quit are not here: they run with no board
    // shown.
    static const QSet<QString> ops { "draw", "picture", "move", "drag", "group", "delete", "eraseGroup", "restyle", "stroke",
                                     "text", "edit", "select", "undo", "redo", "deleteBoard", "addBoard", "leave" };
    return ops.contains(op);
}

} // namespace

// Builds the hub's parts and wires them before any command is handled. The canvas is connected to
// the controller's signals ahead of this class's own handlers, and Qt calls the slots of one
// signal in the order they were connected, so the order of the blocks below matters.
SyncHub::SyncHub(DriverHub& hub, int index, bool timings)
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
    // A picture whose upload failed is given up without a write: the board's toolbar shows the
    // upload's own error dialog.
    connect(&m_canvas, &CanvasManager::uploadImageFailed, this,
            [this] { writeEvent({ { "notStored", "Upload error" }, { "at", now() } }); });
    connect(&m_canvas, &CanvasManager::writeFailed, this, [this](const QString& id) {
        writeEvent({ { "givenUp", id }, { "board", m_opened }, { "at", now() } });
    });
    // A picture whose Cancel is to be pressed after its upload: pressed on the next turn once
    // the upload's answer is in, as a person's tap comes after the screen showed it.
    connect(&m_persistence, &PersistenceAPI::imageUploaded, this, [this](const QByteArray& id) {
        if (!m_cancelAfterUpload.contains(id))
            return;
        // Taken out as it is read, so a further upload signal for the same picture does not cancel
        // it twice.
        const int seq = m_cancelAfterUpload.take(id);
        QTimer::singleShot(0, this, [this, id, seq] {
            m_canvas.cancelUpload(id);
            _made({ { "made", "cancelPicture" }, { "shape", QString::fromUtf8(id) } }, seq);
        });
    });
    m_canvas.setPictureDownloader(&m_pictures);
    // Every board gets a whiteboard with an engine of its own, so the size, the surfaces and the
    // shapeCreated connection are set up again for each.
    connect(&m_canvas, &CanvasManager::whiteboardCreated, this, [this](WhiteboardCanvas* whiteboard) {
        if (!whiteboard)
            return;
        // The screen shows the board in a window of this size (pictures are fitted to it) and
        // keeps drawing surfaces ready for pen strokes.
        whiteboard->setVisibleAreaSize(QSizeF(1920, 1080));
        whiteboard->createCanvasSurface(4);
        // A picture added here is reported once the whiteboard has made its shape.
        connect(whiteboard->engine(), &MoxelAPIImpl::shapeCreated, this, [this](AddShapeResult result, bool notify) {
            // Other shapes, and pictures made without notify, must not use up a number that waits
            // for a picture command.
            if (!notify || !result.model || result.model->type() != MoxelTypes::Image)
                return;
            // Shapes are matched to picture commands in the order the commands ran; -1 means no
            // command is waiting and the event goes out without a seq.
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
    // The canvas was connected to this signal above, so it has heard of the lost connection before
    // _onLost runs.
    connect(controller, &HubConnectionManager::servicesConnectionError, this, &SyncHub::_onLost);
    connect(controller, &HubConnectionManager::joinRequest, this, [this](const QString& hubId, const QString& hubName) {
        // Each request is accepted at once, with no person asked.
        m_controller->acceptJoin(hubId, hubName, m_workspace);
    });
    connect(controller, &HubConnectionManager::workspaceOpen, this, &SyncHub::_onInWorkspace);
    connect(controller, &HubConnectionManager::workspaceJoined, this, &SyncHub::_onInWorkspace);
    connect(controller, &HubConnectionManager::workspaceInformationRetrieved, this, &SyncHub::_onWorkspaceRead);
    connect(controller, &HubConnectionManager::boardClosed, this, &SyncHub::_onBoardClosed);
    connect(controller, &HubConnectionManager::boardOpened, this, &SyncHub::_onBoardOpened);
    connect(controller, &HubConnectionManager::boardDeleted, this, &SyncHub::_onBoardDeleted);
    connect(controller, &HubConnectionManager::boardCannotBeDeleted, this, [this](const QString&, const QString& boardId) {
        // Only a deletion this driver asked for is reported; taking the entry out ends the wait
        // for its answer.
        if (m_deleting.contains(boardId))
            _write({ { "skipped", "deleteBoard" }, { "reason", "the service kept the board" }, { "board", boardId } },
                   m_deleting.take(boardId));
    });
    // The service's answers carry no seq. This signal and boardNameExists below draw from the same
    // queue, so each answer goes to the oldest addBoard still waiting, and an answer with none
    // waiting is written without a seq.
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
    // Called after the canvas was connected to the item signals, so a "heard" event is written
    // once the canvas has had its turn with the change.
    if (timings)
        _reportTimings();
    connect(&m_canvas, &CanvasManager::progressBarFinished, this, [this] {
        if (WhiteboardCanvas* whiteboard = m_canvas.whiteboard()) {
            writeEvent({ { "mark", "loaded" }, { "board", m_opened }, { "shapes", whiteboard->getShapesNumber() } });
            // The screen once the load has wholly ended (its shapes shown), before the next
            // command: taken from the event loop, queued ahead of that command.
            if (std::exchange(m_loadAsked, false)) {
                // Copied because m_opened may have changed by the time the timer fires; _screen
                // then sees the difference and writes nothing.
                const QString board = m_opened;
                // Remembered so that a later switch knows the load of this board has ended and may
                // write the "leaving" screen.
                m_loaded = board;
                QTimer::singleShot(0, this, [this, board] { _screen("loaded", board); });
            }
        }
        _pumpLater();
    });
    // What waits for a board is looked at now and then: a command given up, a board shown.
    auto* pump = new QTimer(this);
    connect(pump, &QTimer::timeout, this, &SyncHub::_pump);
    // Without this timer a command waiting for a board would be given up only when something else
    // happened to start the queue; with it, that comes about 250 ms after boardWaitMs at the
    // latest while the event loop runs.
    pump->start(250);
}

SyncHub::~SyncHub()
{
    // The canvas holds a pointer to m_persistence. Unless a quit command ended the run, it is
    // detached before the members are destroyed; after a quit it is left attached.
    if (!m_quitting)
        m_canvas.setPersistence(nullptr);
}

// Takes one command and returns false for an op it does not know. Dump, deadline, retryDelay, open
// and join act at once, even while a gesture or an absence holds up the queue; all others are
// queued and run later in the order they came.
bool SyncHub::handle(const QJsonObject& command)
{
    const QString op = command.value("op").toString();
    if (op == "dump")
        return _dump(), true;
    if (op == "deadline") {
        // Only the second timeout is changed; the upload's is set back to its default each time.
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
    // A new queued command needs its name here and a branch in _run, and also its name in
    // needsBoard if it uses the whiteboard: _run relies on that check for a pointer that is not
    // null.
    static const QSet<QString> queued { "draw", "picture", "move", "drag", "group", "delete", "eraseGroup", "restyle",
                                        "stroke", "text", "edit", "select", "undo", "redo", "switch", "deleteBoard",
                                        "addBoard", "leave", "idle", "quit" };
    if (!queued.contains(op))
        return false;
    // The wait for a board is counted from arrival, not from when the command reaches the head, so
    // commands sent together run out of time together.
    m_queue.enqueue({ command, QDateTime::currentMSecsSinceEpoch() });
    _pumpLater();
    return true;
}

void SyncHub::_pumpLater()
{
    // Run from the event loop, so a command never starts inside the signal handler or the handle()
    // call that asked for it. Asking several times does no harm: a pump that finds nothing to do
    // just returns.
    QTimer::singleShot(0, this, &SyncHub::_pump);
}

// Runs commands from the head until the queue is empty, a gesture starts or the hub is away. Those
// conditions are tested again before each command, because the one just run may have started a
// gesture or left the workspace.
void SyncHub::_pump()
{
    while (!m_queue.isEmpty() && !m_gesture && !m_away) {
        const Pending& head = m_queue.head();
        const QString op = head.command.value("op").toString();
        if (needsBoard(op) && !_loadedWhiteboard()) {
            // The command stays at the head and holds back those behind it, even ones that need no
            // board, so that the order is kept; the timer looks again.
            if (QDateTime::currentMSecsSinceEpoch() - head.since < boardWaitMs)
                return;
            _write({ { "skipped", op }, { "reason", "no board shown" } }, head.command.value("seq").toInt(-1));
            // Only now, since head refers into the queue and its seq was read just above.
            m_queue.dequeue();
            continue;
        }
        // Taken out before it runs, so that a pump started from within the command cannot run it a
        // second time.
        _run(m_queue.dequeue().command);
    }
}

// Carries out one command and reports it as made or skipped. Some are answered later: gestures
// when the hand is done, pictures when their shape is made, and addBoard and deleteBoard when the
// controller signals. These keep their seq elsewhere, since m_seq belongs to whichever command ran
// last.
void SyncHub::_run(const QJsonObject& command)
{
    const QString op = command.value("op").toString();
    m_seq = command.value("seq").toInt(-1);
    // Written once everything queued before it has been started and no gesture is under way, so it
    // marks that point for the reader of the events.
    if (op == "idle") {
        writeEvent({ { "idle", true } });
        return;
    }
    if (op == "quit") {
        _made({ { "made", op } });
        // Tells the destructor to leave the canvas attached to its persistence.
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
    // Not null for the commands that use it: _pump has made the same check just before, for each
    // op in needsBoard.
    WhiteboardCanvas* whiteboard = _loadedWhiteboard();
    if (op == "draw") {
        const int n = command.value("n").toInt();
        // The hub's index in eight hex digits, then n in twelve decimal ones: index 2 and n 37
        // give {00000002-0000-4000-8000-000000000037}. Hubs with different indexes so never make
        // the same id, but the same n used twice on one hub does.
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
        // The seq and the cancel flag are set before addImage, so they are in place however soon
        // the shape is made; the shapeCreated handler reports the picture, not this branch.
        m_pictureSeqs.enqueue(m_seq);
        m_cancelNextPicture = command.value("cancelAfterUpload").toBool();
        whiteboard->addImage(QUrl::fromLocalFile(_pictureFile(command.value("n").toInt())),
                             QPointF(command.value("x").toDouble(), command.value("y").toDouble()));
        return;
    }
    if (op == "undo" || op == "redo") {
        op == "undo" ? m_canvas.undo() : m_canvas.redo();
        // Says that the step was asked for, not that there was anything to undo or redo.
        _made({ { "made", op } });
        return;
    }
    if (op == "stroke")
        return _stroke(*whiteboard, command);
    if (op == "text") {
        const QPointF at(command.value("x").toDouble(), command.value("y").toDouble());
        // Holds the queue until _gestureEnded, so no other command touches the board while the
        // hand is typing.
        _startGesture();
        m_hand.text(*whiteboard, at, command.value("text").toString(), qMax(30, command.value("ms").toInt()),
                    [this](const QJsonObject& result) { _gestureEnded(result); });
        return;
    }
    if (op == "deleteBoard") {
        const QString board = command.value("board").toString();
        // Kept by board id until the controller says whether the board was deleted or kept;
        // recorded before the call so that a quick answer finds it.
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
    // Either the shape the command names, or one picked by number among those the command could
    // take. If neither gives one, the command is skipped.
    IShape* shape = nullptr;
    if (command.contains("shape")) {
        shape = whiteboard->getShape(QUuid(command.value("shape").toString()));
        // The engine's move takes any shape but one another hub holds; the hand takes only what
        // a person can.
        if (shape && shape->currentState() == MoxelTypes::Locked && op != "delete")
            return _skip(op, "held by another hub");
        // Move goes through the engine and delete through the whiteboard, so neither needs a shape
        // that the hand could take.
        if (shape && op != "delete" && op != "move" && !BoardHand::takeable(*whiteboard).contains(shape))
            return _skip(op, "not to be taken now");
    } else {
        QList<IShape*> shapes;
        // A deletion chooses among all shapes that are present, visible and not already removed,
        // not only those the hand can take.
        if (op == "delete") {
            for (IShape* listed : whiteboard->shapes())
                if (listed && listed->model() && !listed->isRemoved() && listed->isVisible())
                    shapes.append(listed);
        } else {
            shapes = band ? BoardHand::bandable(*whiteboard) : BoardHand::takeable(*whiteboard);
        }
        // The pick then counts among the text boxes alone.
        if (op == "edit")
            shapes.erase(std::remove_if(shapes.begin(), shapes.end(), [](IShape* s) { return s->type() != MoxelTypes::Text; }),
                         shapes.end());
        // Wraps any number into the list: with three shapes, a pick of 7 or of -7 takes the one at
        // index 1. The same pick can mean another shape once the list has changed.
        if (!shapes.isEmpty())
            shape = shapes.at(qAbs(command.value("pick").toInt()) % shapes.size());
    }
    if (!shape)
        return _skip(op, op == "edit" ? "no text box" : "nothing to take");
    if (op == "move") {
        const QPointF position(command.value("x").toDouble(), command.value("y").toDouble());
        // The move is a single step with no gesture: the model gets its position first, then the
        // engine is told of it, so the command can be reported at once.
        shape->model()->setPosition(position);
        whiteboard->engine()->reportShapeTransformed(shape->model()->uuid(), ShapeTransform(position, 0, 1), true);
        _made({ { "made", op }, { "shape", QString::fromUtf8(shape->id()) }, { "external", QString::fromUtf8(shape->externalId()) },
                { "x", position.x() }, { "y", position.y() } });
        return;
    }
    if (op == "delete") {
        // The deletion itself is passed as a function that holds plain pointers, so it must run
        // while the whiteboard and the shape still exist.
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
    // Two units each way around the middle: for a middle at (100, 50) the band runs from (99, 49)
    // to (101, 51). Another shape lying over that point is caught too, and the command is then
    // skipped.
    const QList<IShape*> caught = BoardHand::band(*whiteboard, QRectF(middle - QPointF(1, 1), QSizeF(2, 2)));
    if (caught.size() != 1 || caught.first() != shape) {
        // What the band caught must not stay selected for the next command.
        BoardHand::clearSelection(*whiteboard);
        return _skip(op, "the band did not catch the shape alone");
    }
    if (op == "restyle") {
        const bool changed = BoardHand::restyle(*whiteboard, shape, colorOf(command.value("lineColor")), command.value("lineWidth").toInt(),
                                                colorOf(command.value("brushColor")));
        QJsonObject made { { "made", op }, { "shape", QString::fromUtf8(shape->id()) }, { "external", QString::fromUtf8(shape->externalId()) } };
        // Read back from the shape after the change, so the event tells the style it really has
        // rather than the one asked for.
        const QJsonObject style = BoardHand::styleOf(shape);
        for (auto it = style.begin(); it != style.end(); ++it)
            made.insert(it.key(), it.value());
        // Done before either way out, so the selection is gone whether or not the style changed.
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
        // The time has a floor of 20 ms, which is also what a command without "ms" gets. The queue
        // stays held until the result comes back.
        m_hand.drag(*whiteboard, shape, QPointF(command.value("x").toDouble(), command.value("y").toDouble()),
                    qMax(20, command.value("ms").toInt()), _switchStep(command), [this](const QJsonObject& result) { _gestureEnded(result); });
        return;
    }
}

void SyncHub::_write(QJsonObject event, int seq)
{
    // A negative seq means that no command is to be named, and the field is left out.
    if (seq >= 0)
        event.insert("seq", seq);
    writeEvent(event);
}

void SyncHub::_skip(const QString& op, const char* reason)
{
    // Uses the seq of the command now running, so it is only for skips decided within _run; a
    // later answer passes its own seq to _write.
    _write({ { "skipped", op }, { "reason", QString::fromUtf8(reason) } }, m_seq);
}

void SyncHub::_made(QJsonObject made)
{
    _made(std::move(made), m_seq);
}

void SyncHub::_made(QJsonObject made, int seq)
{
    // Board and time are filled in only where the caller gave none, so an event can carry those of
    // an earlier moment.
    if (!made.contains("board"))
        made.insert("board", m_opened);
    if (!made.contains("at"))
        made.insert("at", now());
    if (m_timings)
        made.insert("ns", double(SignalRecorder::monotonicNs()));
    _write(made, seq);
}

void SyncHub::_reportTimings()
{
    m_timings = true;
    auto shapeOf = [](const QString& content) {
        // The content is JSON text that names its shape in "uuid"; text that does not parse gives
        // an empty name.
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
    // One signal can carry several items and brings no content, so each item gets an event of its
    // own with its id and no shape.
    connect(m_controller.get(), &HubConnectionManager::itemDeleted, this, [](const QString&, const QStringList& items) {
        for (const QString& item : items)
            writeEvent({ { "heard", "deleted" }, { "item", item }, { "at", now() }, { "ns", double(SignalRecorder::monotonicNs()) } });
    });
}

// The whiteboard only when commands may act on it: it exists, its load has ended, a board is open
// and the hub is not away. In any other case it is null, which _pump takes as a reason to wait and
// _screen as a reason to write nothing.
WhiteboardCanvas* SyncHub::_loadedWhiteboard() const
{
    WhiteboardCanvas* whiteboard = m_canvas.whiteboard();
    return whiteboard && !whiteboard->isLoading() && !m_opened.isEmpty() && !m_away ? whiteboard : nullptr;
}

void SyncHub::_dump()
{
    // The board's own dump comes first and the hub's fields are added to it, so a field of the
    // same name would be replaced by the hub's.
    QJsonObject dump;
    WhiteboardCanvas* whiteboard = _loadedWhiteboard();
    if (whiteboard)
        dump = BoardDump::of(*whiteboard);
    HubWorkspaceModel* workspace = m_list.activeWorkspace();
    QJsonArray boards;
    // Positions count from 1, and one with no board is passed over.
    if (workspace)
        for (int position = 1; position <= workspace->numberOfBoards(); ++position)
            if (HubBoardModel* board = workspace->boardList()->boardAtPosition(position))
                boards.append(board->uuid());
    // Empty while a board is loading, whereas "active" comes from the workspace's list and can
    // already name it.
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
    // Asks the canvas directly, so these two are there during a load as well; with no whiteboard
    // they are left out.
    if (WhiteboardCanvas* shown = m_canvas.whiteboard()) {
        dump.insert("pendingPictures", shown->pendingPictureCount());
        dump.insert("actionInProgress", shown->actionInProgress());
    }
    writeEvent({ { "dump", dump } });
}

void SyncHub::_screen(const char* when, const QString& board)
{
    WhiteboardCanvas* whiteboard = _loadedWhiteboard();
    // The call may come from a timer set earlier, so the board is checked again: if the person has
    // moved on or a new load has begun, nothing is written.
    if (!whiteboard || board.isEmpty() || board != m_opened)
        return;
    // The unsaved state and the retries go with the picture of the board, so that a reader can
    // tell a change still on its way from one that was lost.
    writeEvent({ { "screen", QString::fromLatin1(when) },
                 { "board", board },
                 { "at", now() },
                 { "unsaved", m_canvas.unsaved() },
                 { "retries", m_canvas.retryCount() },
                 { "dump", BoardDump::of(*whiteboard) } });
}
