// A hub that keeps its boards in step with the workspace, without its screens: the hub controller,
// the workspace list, the cloud persistence and the canvas manager with its whiteboard, wired as
// the start-up code wires them, and the few steps the workspace screen takes itself (read the
// workspace, open the active board with the hub server, load it into the whiteboard; a board switch
// closes the open one first). Changes are made as the user's tools report them to the engine.
//
//   sync_hub_driver --settings <file> --data <folder> --index <n>
//
// Commands, one JSON object a line on the standard input (it ends when the input closes):
//   {"op": "open", "workspace": w}          opens the workspace as its owner
//   {"op": "join", "hub": id}               asks that hub to let it in, and opens what it is let into
//   {"op": "draw", "n": k, "x": x, "y": y}  draws rectangle k (its shape id names this hub and k)
//   {"op": "picture", "n": k, "x": x, "y": y}   adds picture k from a file, as the user does (it is
//                                           uploaded, then stored; other hubs download it)
//   {"op": "deadline", "ms": t}             an item addition gives up after t ms (and is tried again)
//   {"op": "move", "pick": r, "x": x, "y": y}   moves the r-th shape (by id, modulo their number),
//                                           or the shape named by "shape" (its id), unless another
//                                           hub holds it
//   {"op": "drag", "pick": r, "x": x, "y": y, "ms": t}   drags the r-th shape (or the one named by
//                                           "shape") to (x, y) as the user does with the move tool:
//                                           a band pressed on it selects it, then its gesture area
//                                           holds it and moves it in steps over t ms, the event loop
//                                           running in between, and lets it go there. Commands that
//                                           come meanwhile wait for the release.
//   {"op": "delete", "pick": r}             erases the r-th shape, or the one named by "shape"
//   {"op": "undo"}, {"op": "redo"}
//   {"op": "switch", "board": p}            shows the board at position p (from 1)
//   {"op": "dump"}                          writes the open board as it is shown
// Lines it writes: "READY", then "EVENT " and a JSON object: {"mark": "signedIn"}, {"mark":
// "loaded", "board", "shapes"} when a board has been loaded, {"mark": "lost"} when the service
// connections were lost (it signs in again and goes back to its workspace by itself), {"skipped":
// op} for a change it could not make (no board shown, nothing to move), {"dump": {"board",
// "shapes": [{"id", "external", "x", "y"}]}}, {"made": op, "shape": id, "board"} when it makes a
// change (a picture once it is on the board, before it is stored); a drag says {"dragging": shape,
// "at": wall-clock ms} once the shape is held, and is made with the position it was let go at
// ("x", "y") and when ("at"), or {"skipped": "drag"} when the band caught no single shape or the
// shape went meanwhile.
// Joins asked of it are accepted at once.
// --timings: also "ns" in each "made" and {"heard": "created"|"updated"|"deleted", "shape" (but
// for a deletion), "item", "ns"} once the canvas manager has taken an item event, an update with
// its "version" (the service's modification time); ns is the monotonic clock, the same in every
// process of the machine. A dump gives each shape's "version" and "state" too.

#include "canvas/CanvasManager.h"
#include "canvas/models/HubBoardModel.h"
#include "canvas/navigation/NavigationPanel.h"
#include "canvas/models/HubWorkspaceModel.h"
#include "canvas/persistence/PlovantPersintenceAPI.h"
#include "canvas/realtime/SocketIOClient.h"
#include "hub/HubConnectionManager.h"
#include "hub/WorkspacesListControl.h"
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

#include <QCommandLineParser>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQueue>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

void writeEvent(const QJsonObject& event)
{
    DriverHub::writeEvent(event);
}

class SyncHub : public QObject
{
public:
    SyncHub(DriverHub& hub, int index, bool timings)
        : m_hub(hub)
        , m_index(index)
        , m_controller(hub.makeController(&m_bridge))
        , m_persistence(&hub.api())
        , m_list(nullptr, m_controller.get(), &m_persistence)
        , m_realTime(SocketIOClient::Settings::fromConfiguration(hub.settings()))
        , m_canvas(hub.settings(), &m_realTime)
        , m_pictures(Plovant::ClientSettings::fromConfiguration(hub.settings()), &ImageCache::instance())
    {
        HubConnectionManager* controller = m_controller.get();
        SocketIOClient* realTime = &m_realTime;
        controller->addApiTokenHolder([realTime](const QString& token) { realTime->setApiToken(token); });
        m_list.setOwnHubId(hub.settings().hubId());
        m_canvas.setPersistence(&m_persistence);
        m_canvas.setRetryDelay(200);
        m_canvas.setPictureDownloader(&m_pictures);
        // A picture added here is reported once the whiteboard has made its shape.
        connect(&m_canvas, &CanvasManager::whiteboardCreated, this, [this](WhiteboardCanvas* whiteboard) {
            if (!whiteboard)
                return;
            // The screen shows the board in a window of this size: pictures are fitted to it.
            whiteboard->setVisibleAreaSize(QSizeF(1920, 1080));
            connect(whiteboard->engine(), &MoxelAPIImpl::shapeCreated, this, [this](AddShapeResult result, bool notify) {
                if (notify && result.model && result.model->type() == MoxelTypes::Image)
                    _made(QStringLiteral("picture"), QString::fromUtf8(result.model->id()));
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
        connect(controller, &HubConnectionManager::joinRefused, this, [this] { QTimer::singleShot(500, this, [this] { _enter(); }); });
        if (timings)
            _reportTimings();
        connect(&m_canvas, &CanvasManager::progressBarFinished, this, [this] {
            if (WhiteboardCanvas* whiteboard = m_canvas.whiteboard())
                writeEvent({ { "mark", "loaded" }, { "board", m_opened }, { "shapes", whiteboard->getShapesNumber() } });
        });
    }

    ~SyncHub() override { m_canvas.setPersistence(nullptr); }

    void signIn() { m_controller->login(); }

    bool handle(const QJsonObject& command)
    {
        // The user's hand is on a shape: what comes meanwhile waits for the release.
        if (m_dragging) {
            m_waiting.enqueue(command);
            return true;
        }
        const QString op = command.value("op").toString();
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
        if (op == "switch")
            return _switch(command.value("board").toInt()), true;
        if (op == "dump")
            return _dump(), true;
        if (op == "deadline") {
            m_persistence.setTimeouts(PlovantPersintenceAPI::defaultUploadTimeoutMs, command.value("ms").toInt());
            return true;
        }
        WhiteboardCanvas* whiteboard = _loadedWhiteboard();
        if (!whiteboard) {
            writeEvent({ { "skipped", op } });
            return true;
        }
        if (op == "draw") {
            const int n = command.value("n").toInt();
            const QString id = QStringLiteral("{%1-0000-4000-8000-%2}").arg(m_index, 8, 16, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'));
            ShapeModel* model = ShapeFactory::getInstance().create(
                QJsonObject { { "uuid", id }, { "type", 2 },
                              { "position", QJsonObject { { "x", command.value("x").toDouble() }, { "y", command.value("y").toDouble() } } },
                              { "size", QJsonObject { { "width", 60 }, { "height", 40 } } } });
            whiteboard->addShapeFromModel(model, true, true);
            _made(op, id);
            return true;
        }
        if (op == "picture") {
            whiteboard->addImage(QUrl::fromLocalFile(_pictureFile(command.value("n").toInt())),
                                 QPointF(command.value("x").toDouble(), command.value("y").toDouble()));
            return true;
        }
        if (op == "undo" || op == "redo") {
            op == "undo" ? m_canvas.undo() : m_canvas.redo();
            return true;
        }
        IShape* shape = command.contains("shape") ? whiteboard->getShape(QUuid(command.value("shape").toString()))
                                                  : _pick(whiteboard, command.value("pick").toInt());
        if (!shape) {
            writeEvent({ { "skipped", op } });
            return true;
        }
        if (op == "move") {
            // A shape another hub holds takes no gesture here.
            if (shape->currentState() == MoxelTypes::Locked) {
                writeEvent({ { "skipped", op } });
                return true;
            }
            const QPointF position(command.value("x").toDouble(), command.value("y").toDouble());
            shape->model()->setPosition(position);
            whiteboard->engine()->reportShapeTransformed(shape->model()->uuid(), ShapeTransform(position, 0, 1), true);
            _made(op, QString::fromUtf8(shape->model()->id()));
            return true;
        }
        if (op == "drag") {
            _drag(whiteboard, shape, QPointF(command.value("x").toDouble(), command.value("y").toDouble()),
                  qMax(20, command.value("ms").toInt()));
            return true;
        }
        if (op == "delete") {
            const QString id = QString::fromUtf8(shape->model()->id());
            whiteboard->deleteItemByUuid(shape->model()->uuid(), true);
            _made(op, id);
            return true;
        }
        return false;
    }

private:
    void _made(const QString& op, const QString& shape)
    {
        QJsonObject made { { "made", op }, { "shape", shape }, { "board", m_opened } };
        if (m_timings)
            made.insert("ns", double(SignalRecorder::monotonicNs()));
        writeEvent(made);
    }

    // The move tool's band, pressed and let go on the shape's middle, selects it alone; then what
    // the shape's gesture area does: the press holds and locks it, each step moves it and tells the
    // other hubs live, the release lets it go where it is, its position stored.
    void _drag(WhiteboardCanvas* whiteboard, IShape* shape, const QPointF& target, int ms)
    {
        whiteboard->setCurrentShape(MoxelTypes::Move);
        auto* tool = qobject_cast<MoveTool*>(whiteboard->currentTool());
        const QPointF middle = shape->mapToItem(whiteboard, QPointF(shape->width() / 2, shape->height() / 2));
        auto mouse = [whiteboard](QEvent::Type type, const QPointF& at) {
            QMouseEvent event(type, at, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
            QCoreApplication::sendEvent(whiteboard, &event);
        };
        mouse(QEvent::MouseButtonPress, middle - QPointF(1, 1));
        mouse(QEvent::MouseMove, middle + QPointF(1, 1));
        mouse(QEvent::MouseButtonRelease, middle + QPointF(1, 1));
        whiteboard->longPressTimer()->stop();
        if (!tool || tool->single() != shape) {
            if (tool)
                tool->clearSelection();
            writeEvent({ { "skipped", "drag" } });
            return;
        }
        const QString id = QString::fromUtf8(shape->model()->id());
        shape->setCurrentState(MoxelTypes::Selected);
        whiteboard->shapeClicked(shape);
        whiteboard->lock(shape);
        writeEvent({ { "dragging", id }, { "at", double(QDateTime::currentMSecsSinceEpoch()) } });
        m_dragging = true;
        // A drag that ends early starts what waited, perhaps the next drag: this one's steps still
        // to come are then no longer its own.
        const int drag = ++m_drags;
        QPointer<WhiteboardCanvas> canvas(whiteboard);
        QPointer<IShape> held(shape);
        const QPointF from = shape->position();
        const int steps = 4;
        for (int step = 1; step <= steps; ++step)
            QTimer::singleShot(ms * step / steps, this, [this, canvas, held, from, target, step, id, drag] {
                if (!m_dragging || drag != m_drags)
                    return;
                if (!canvas || !held || held->isRemoved()) {
                    // The board or the shape went under the hand (a switch, a loss, another hub's
                    // deletion): the gesture ends with nothing to let go.
                    if (canvas && held) {
                        held->setCurrentState(MoxelTypes::Drawed);
                        canvas->shapeReleased(held);
                        canvas->unlock(held);
                    }
                    _endDrag();
                    writeEvent({ { "skipped", "drag" } });
                    return;
                }
                const QPointF next = from + (target - from) * step / steps;
                const QPointF before = held->position();
                held->setX(next.x());
                held->setY(next.y());
                canvas->updatePosition(held, int(next.x() - before.x()), int(next.y() - before.y()));
                if (step < steps)
                    return;
                held->setCurrentState(MoxelTypes::Drawed);
                canvas->shapeReleased(held);
                canvas->endUpdatePosition(held);
                held->dragFinished(held->position());
                canvas->unlock(held);
                qInfo() << "drag of" << id << "as" << held->externalId() << "let go at" << held->position() << "state"
                        << held->currentState() << "model at" << (held->model() ? held->model()->position() : QPointF());
                QJsonObject made { { "made", "drag" }, { "shape", id }, { "board", m_opened }, { "x", held->position().x() },
                                   { "y", held->position().y() }, { "at", double(QDateTime::currentMSecsSinceEpoch()) } };
                if (m_timings)
                    made.insert("ns", double(SignalRecorder::monotonicNs()));
                writeEvent(made);
                _endDrag();
            });
    }

    // The hand is off (the shape stays the move tool's selection, as on the screen, until the next
    // band): what waited is done.
    void _endDrag()
    {
        m_dragging = false;
        while (!m_dragging && !m_waiting.isEmpty()) {
            const QJsonObject command = m_waiting.dequeue();
            if (!handle(command))
                writeEvent({ { "refused", QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)) } });
        }
    }

    // A small PNG of its own for picture n, written once.
    QString _pictureFile(int n)
    {
        const QString path = m_pictureFolder.filePath(QStringLiteral("picture-%1-%2.png").arg(m_index).arg(n));
        if (!QFile::exists(path)) {
            QImage image(48 + n % 32, 32 + n % 16, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((n * 37 + m_index * 90) % 360, 200, 220));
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
                    writeEvent({ { "heard", "created" }, { "shape", shapeOf(content) }, { "item", item },
                                 { "ns", double(SignalRecorder::monotonicNs()) } });
                });
        connect(m_controller.get(), &HubConnectionManager::itemUpdated, this,
                [shapeOf](const QString&, const QString& item, qlonglong, qlonglong version, const QString& content) {
                    writeEvent({ { "heard", "updated" }, { "shape", shapeOf(content) }, { "item", item },
                                 { "version", double(version) }, { "ns", double(SignalRecorder::monotonicNs()) } });
                });
        connect(m_controller.get(), &HubConnectionManager::itemDeleted, this, [](const QString&, const QStringList& items) {
            for (const QString& item : items)
                writeEvent({ { "heard", "deleted" }, { "item", item }, { "ns", double(SignalRecorder::monotonicNs()) } });
        });
    }

    // The whiteboard once its board has loaded; null while none is shown.
    WhiteboardCanvas* _loadedWhiteboard() const
    {
        WhiteboardCanvas* whiteboard = m_canvas.whiteboard();
        return whiteboard && !whiteboard->isLoading() && !m_opened.isEmpty() ? whiteboard : nullptr;
    }

    static QList<IShape*> _shown(WhiteboardCanvas* whiteboard)
    {
        QList<IShape*> shown;
        for (IShape* shape : whiteboard->shapes())
            if (shape && !shape->isRemoved() && !qobject_cast<GroupedShape*>(shape) && shape->model())
                shown.append(shape);
        return shown;
    }

    static IShape* _pick(WhiteboardCanvas* whiteboard, int pick)
    {
        const QList<IShape*> shown = _shown(whiteboard);
        return shown.isEmpty() ? nullptr : shown.at(qAbs(pick) % shown.size());
    }

    void _dump()
    {
        QJsonArray shapes;
        if (WhiteboardCanvas* whiteboard = _loadedWhiteboard()) {
            for (IShape* shape : _shown(whiteboard)) {
                const ShapeModel* model = shape->model();
                shapes.append(QJsonObject { { "id", QString::fromUtf8(model->id()) },
                                            { "external", QString::fromUtf8(shape->externalId()) },
                                            { "x", model->position().x() },
                                            { "y", model->position().y() },
                                            { "version", model->modificationDate() },
                                            { "state", int(shape->currentState()) } });
            }
        }
        writeEvent({ { "dump", QJsonObject { { "board", _loadedWhiteboard() ? m_opened : QString() }, { "shapes", shapes } } } });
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

    void _enter()
    {
        if (m_owner)
            m_controller->openWorkspace(m_workspace);
        else
            m_controller->joinToHub(m_ownerHub);
    }

    void _onInWorkspace(const QString& workspaceId)
    {
        m_workspace = workspaceId;
        m_controller->requestWorkspaceInformation(workspaceId);
    }

    void _onWorkspaceRead(const QString& workspaceId)
    {
        HubWorkspaceModel* workspace = m_list.activeWorkspace();
        if (!workspace || workspace->uuid() != workspaceId)
            return;
        if (workspace->activeBoardNumber() < 1)
            workspace->setActiveBoardNumber(m_wanted > 0 ? m_wanted : 1);
        m_opened.clear();
        if (HubBoardModel* board = workspace->activeBoard())
            m_controller->openBoard(workspaceId, board->uuid());
    }

    // The screen's board switch: the open board is closed with the hub server first, then the
    // active one opened. A switch asked while one runs changes where it ends.
    void _switch(int position)
    {
        m_wanted = position;
        HubWorkspaceModel* workspace = m_list.activeWorkspace();
        if (!workspace || position < 1 || position > workspace->numberOfBoards())
            return;
        workspace->setActiveBoardNumber(position);
        if (m_opened.isEmpty() || m_closing || !workspace->activeBoard() || workspace->activeBoard()->uuid() == m_opened)
            return;
        m_closing = true;
        m_controller->closeBoard(m_workspace, m_opened);
    }

    void _onBoardClosed()
    {
        m_closing = false;
        m_opened.clear();
        HubWorkspaceModel* workspace = m_list.activeWorkspace();
        if (workspace && workspace->activeBoard())
            m_controller->openBoard(m_workspace, workspace->activeBoard()->uuid());
    }

    void _onBoardOpened(const QString&, const QString& boardId)
    {
        HubWorkspaceModel* workspace = m_list.activeWorkspace();
        if (!workspace || !workspace->activeBoard())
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
        m_canvas.changeToActiveBoard(workspace);
    }

    DriverHub& m_hub;
    const int m_index;
    FakeCallBridge m_bridge;
    std::unique_ptr<HubConnectionManager> m_controller;
    PlovantPersintenceAPI m_persistence;
    WorkspacesListControl m_list;
    SocketIOClient m_realTime;
    CanvasManager m_canvas;
    PictureDownloader m_pictures;
    QTemporaryDir m_pictureFolder;
    QString m_workspace;
    QString m_ownerHub;
    QString m_opened;
    int m_wanted = 1;
    bool m_owner = false;
    bool m_closing = false;
    bool m_lost = false;
    bool m_timings = false;
    bool m_dragging = false;
    int m_drags = 0;
    QQueue<QJsonObject> m_waiting;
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
