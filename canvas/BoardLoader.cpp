#include "canvas/BoardLoader.h"

#include "app/Logging.h"
#include "canvas/BoardPersistence.h"
#include "canvas/BoardSessions.h"
#include "canvas/BoardSharedModel.h"
#include "canvas/ItemsDisposal.h"
#include "canvas/LocalChanges.h"
#include "canvas/WhiteboardTarget.h"
#include "canvas/persistence/PersistenceAPI.h"
#include "canvas/persistence/SharedModel.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/items/ShapeSynchronizer.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/MoxelTypes.h"

#include <QPointer>
#include <QTimer>

BoardLoader::BoardLoader(BoardSessions& sessions, const WhiteboardTarget& target, const BoardSharedModel& sharedModel,
                         const BoardPersistence& persistence, LocalChanges& localChanges)
    : m_sessions(sessions)
    , m_target(target)
    , m_shared(sharedModel)
    , m_store(persistence)
    , m_localChanges(localChanges)
    , m_feedTimer(new QTimer(this))
    , m_deadlineTimer(new QTimer(this))
{
    // Items are handed over from the event loop, a batch per turn, so input and painting go on.
    m_feedTimer->setInterval(0);
    connect(m_feedTimer, &QTimer::timeout, this, &BoardLoader::_feedBatch);
    m_deadlineTimer->setSingleShot(true);
    connect(m_deadlineTimer, &QTimer::timeout, this, &BoardLoader::_deadline);
}

BoardLoader::~BoardLoader()
{
    for (CanvasItem* item : qAsConst(m_queue))
        delete (item ? item->model() : nullptr);
}

void BoardLoader::request(const BoardKey& board, bool show)
{
    PersistenceAPI* persistence = m_store.persistence();
    if (!persistence) {
        LOG_WARN << "No persistence to load board" << board.second << "from";
        return;
    }
    m_sessions.file(persistence->retrieveCanvas(board.first, board.second),
                    show ? BoardSessions::Asked::Load : BoardSessions::Asked::Records);
    _showState();
}

bool BoardLoader::holdsChanges() const
{
    const BoardSession* session = m_sessions.current();
    return m_loading || (session && m_sessions.isPending(session->loadRequest()));
}

void BoardLoader::itemsRetrieved(quint64 request, const BoardKey& board, CanvasItemsMap items)
{
    // A look-up of a creation that may have been stored after its deadline.
    if (m_localChanges.lookUpAnswered(request, board, items))
        return;
    // The answer is the service's word on the board's records, whatever becomes of it.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        if (it.value() && it.value()->model())
            m_localChanges.settling().heard(it.key(), board, it.value()->externalId(), qint64(it.value()->model()->creationDate()));
    m_localChanges.dropErased(board, items);
    // A change made here that waited for a record this answer names goes now.
    m_localChanges.recordsRead(board, items);
    const bool asked = m_sessions.isPending(request);
    const BoardSessions::Fate fate = m_sessions.answered(request);
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    SharedModel* sharedModel = m_shared.sharedModel();
    if (!whiteboard || !sharedModel || fate != BoardSessions::Fate::Current) {
        if (!whiteboard)
            LOG_WARN << "Items of board" << board.second << "dropped: no whiteboard";
        else if (!asked)
            LOG_WARN << "Items of board" << board.second << "arrived unasked";
        else if (fate == BoardSessions::Fate::None)
            LOG_INFO << "Items of board" << board.second << "read for its records only";
        else if (fate == BoardSessions::Fate::Superseded)
            LOG_INFO << "Items of board" << board.second << "dropped: it was asked for again since";
        else
            LOG_INFO << "Items of board" << board.second << "arrived after that visit of it ended";
        ItemsDisposal::dispose(items);
        return;
    }
    _reset();
    const int total = items.size();
    // The load is set up before anyone hears of it: what they do in reply finds it running.
    m_loading = true;
    _showState();
    m_total = total;
    m_loaded = 0;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (!it.value() || !it.value()->model())
            continue;
        m_queue.append(it.value());
        m_expected.insert(it.key());
    }
    if (!m_expected.isEmpty()) {
        connect(sharedModel, &SharedModel::itemAdded, this, [this](CanvasItem* item) {
            if (item)
                _countLoaded(item->uuid());
        });
        connect(sharedModel, &SharedModel::itemDeleted, this, [this](const QUuid& id) { _countLoaded(id); });
        // A picture whose download failed never arrives: its end counts it.
        connect(whiteboard, &WhiteboardCanvas::loadImageFinished, this,
                [this](const QByteArray& id) { _countLoaded(QUuid(id)); });
        if (m_timeoutMs > 0)
            m_deadlineTimer->start(m_timeoutMs);
        m_feedTimer->start();
    }
    QPointer<BoardLoader> alive(this);
    emit started();
    if (!alive || !m_loading)
        return;
    emit progress(1, total);
    if (m_loading && m_expected.isEmpty())
        _finish(false);
}

void BoardLoader::_feedBatch()
{
    QPointer<WhiteboardCanvas> whiteboard = m_target.whiteboard();
    if (!whiteboard || !m_shared.sharedModel() || !m_loading) {
        m_feedTimer->stop();
        return;
    }
    int fed = 0;
    // The batch's new shapes, tessellated together on the workers before the next frame.
    QList<QPointer<IShape>> made;
    const auto tessellate = [&made] {
        QList<IShape*> shapes;
        shapes.reserve(made.size());
        for (const QPointer<IShape>& shape : qAsConst(made))
            if (shape)
                shapes.append(shape);
        ShapeSynchronizer::synchronizeAll(shapes);
    };
    while (!m_queue.isEmpty() && fed < batchSize) {
        CanvasItem* item = m_queue.takeFirst();
        ShapeModel* model = item->model();
        const QUuid id = item->uuid();
        ++fed;
        // Already on the board (another hub's announcement came first): that one stands.
        if (m_shared.sharedModel()->contains(id) || whiteboard->getShape(id)) {
            if (!item->externalId().isEmpty())
                emit otherRecordLoaded(id, item->externalId(), qlonglong(model->creationDate()));
            delete model;
            _countLoaded(id);
            if (!m_loading)
                return;
            continue;
        }
        // The whiteboard owns the model from here (it reports it to the manager, which stores a
        // new item over it in the shared model); this item goes with its model. A stored picture
        // is fetched first: it arrives, or its loadImageFinished counts it as done.
        auto* picture = qobject_cast<ImageModel*>(model);
        if (picture && model->type() == MoxelTypes::Image && !picture->url().isEmpty()) {
            whiteboard->addImageByModelWithUrl(picture, false, false);
            if (!whiteboard || !m_loading)
                return;
            continue;
        }
        whiteboard->addShapeFromModel(model, false, false);
        if (!whiteboard || !m_loading) {
            tessellate();
            return;
        }
        if (IShape* shape = whiteboard->getShape(id))
            made.append(shape);
        // A shape the whiteboard could not make counts as done: it will never arrive.
        if (m_expected.contains(id) && !m_shared.sharedModel()->contains(id)) {
            LOG_WARN << "Item" << id << "could not be shown";
            _countLoaded(id);
            if (!m_loading) {
                tessellate();
                return;
            }
        }
    }
    tessellate();
    if (m_queue.isEmpty())
        m_feedTimer->stop();
}

void BoardLoader::_countLoaded(const QUuid& id)
{
    if (!m_loading || !m_expected.remove(id))
        return;
    ++m_loaded;
    emit progress(m_loaded, m_total);
    if (m_expected.isEmpty())
        _finish(false);
}

void BoardLoader::_deadline()
{
    if (!m_loading)
        return;
    // Items already handed to the whiteboard that never arrived are waited for no longer; those
    // still queued are fed all the same.
    QSet<QUuid> queued;
    for (CanvasItem* item : qAsConst(m_queue))
        queued.insert(item->uuid());
    const int missing = (m_expected - queued).size();
    m_expected.intersect(queued);
    if (missing > 0)
        LOG_WARN << "Board" << m_sessions.openBoard().second << "load deadline passed with" << missing
                 << "items missing";
    if (m_expected.isEmpty())
        _finish(true);
}

void BoardLoader::_finish(bool timedOut)
{
    if (!m_loading)
        return;
    if (timedOut)
        LOG_WARN << "Board" << m_sessions.openBoard().second << "load ended by its deadline";
    _reset();
    emit ended();
}

void BoardLoader::stop()
{
    _reset();
}

void BoardLoader::_reset()
{
    m_feedTimer->stop();
    m_deadlineTimer->stop();
    if (SharedModel* sharedModel = m_shared.sharedModel()) {
        disconnect(sharedModel, &SharedModel::itemAdded, this, nullptr);
        disconnect(sharedModel, &SharedModel::itemDeleted, this, nullptr);
    }
    if (WhiteboardCanvas* whiteboard = m_target.whiteboard())
        disconnect(whiteboard, &WhiteboardCanvas::loadImageFinished, this, nullptr);
    ItemsDisposal::dispose(m_queue);
    m_queue.clear();
    m_expected.clear();
    m_loading = false;
    _showState();
}

void BoardLoader::_showState()
{
    if (WhiteboardCanvas* whiteboard = m_target.whiteboard())
        whiteboard->setLoading(holdsChanges());
}
