// The cloud persistence against the cloud stand-in (tests/peers/cloud): items stored with their
// content, picture and document uploads, board loads, undo, redo and locks, and every failure
// (an error answer, a stalled request, a closed canvas) reported by its error signal.

#include "canvas/models/CanvasItem.h"
#include "canvas/models/CanvasModel.h"
#include "canvas/persistence/PlovantPersintenceAPI.h"
#include "network/rest/records/BoardItemCreationResponse.h"
#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/responses/AddItemResponse.h"
#include "network/rest/responses/DeleteItemResponse.h"
#include "network/rest/responses/GetBoardResponse.h"
#include "network/rest/responses/GetWorkspaceResponse.h"
#include "tests/common/OutputCapture.h"
#include "tests/common/TestEnvironment.h"
#include "tests/network/RestTestSupport.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaMethod>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Plovant;

namespace {

const QByteArray kShape = "{00000000-0000-4000-8000-000000000001}";

// The persistence's signals in the order they came, each with its arguments.
class SignalLog : public QObject
{
    Q_OBJECT

public:
    // Subscribes to every signal through the meta-object, so one that a test does not expect still
    // shows up in names and breaks an exact comparison. Counting from QObject's own method count
    // skips destroyed() and objectNameChanged().
    explicit SignalLog(PersistenceAPI* persistence)
    {
        const QMetaObject* type = persistence->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < type->methodCount(); ++i) {
            const QMetaMethod method = type->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // The "2" is the prefix that the SIGNAL() macro puts before a signature, which
            // QSignalSpy requires in its text form.
            auto spy = std::make_unique<QSignalSpy>(persistence, ("2" + method.methodSignature()).constData());
            // The spy is connected before record(), and Qt calls slots in the order of connection.
            // When a name appears in the log, the arguments of that emission are therefore already
            // stored and first() can be read.
            connect(persistence, method, this, metaObject()->method(metaObject()->indexOfSlot("record()")));
            m_spies.emplace(method.name(), std::move(spy));
        }
    }

    QList<QByteArray> names;

    // The arguments of the first emission of the signal.
    QVariantList first(const QByteArray& name) const
    {
        // A signal that has not come gives an empty list, on which at() would assert. The tests
        // therefore wait for the signal first, or read with value(), which gives an invalid
        // variant instead.
        auto found = m_spies.find(name);
        return found != m_spies.end() && found->second->count() > 0 ? found->second->first() : QVariantList();
    }
    int count(const QByteArray& name) const { return int(std::count(names.begin(), names.end(), name)); }
    // Looks through the whole log, so it returns at once if the signal came earlier. To wait for a
    // second emission, a test clears names or polls count(). qWait() keeps the event loop running,
    // without which no answer would arrive.
    bool waitFor(const QByteArray& name, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!names.contains(name) && clock.elapsed() < timeoutMs)
            QTest::qWait(10);
        return names.contains(name);
    }

public slots:
    // sender() and senderSignalIndex() are valid only while a signal is calling this slot, so it
    // cannot be called directly.
    void record() { names.append(sender()->metaObject()->method(senderSignalIndex()).name()); }

private:
    std::map<QByteArray, std::unique_ptr<QSignalSpy>> m_spies;
};

// A status of 0 is left out of the rule, as for a stalled request, which gets no answer to carry
// one.
QJsonObject rule(const QByteArray& method, const QString& pathPrefix, const QString& action, int status = 0)
{
    QJsonObject object { { "method", QString::fromLatin1(method) }, { "pathPrefix", pathPrefix }, { "action", action } };
    if (status)
        object.insert("status", status);
    return object;
}

} // namespace

class TestCloudPersistence : public QObject
{
    Q_OBJECT

private:
    // Declared first so that it is destroyed last: the persistence works on the API client that
    // the fixture owns.
    RestFixture m_fixture;
    QString m_workspace;
    QString m_board;
    std::unique_ptr<PlovantPersintenceAPI> m_persistence;
    std::unique_ptr<SignalLog> m_log;
    std::unique_ptr<CanvasModel> m_canvas;
    QTemporaryDir m_files;

    PlovantAPI& api() { return m_fixture.api(); }
    CloudStandIn& standIn() { return m_fixture.standIn(); }
    QString boardPath() const { return "/sec/hub/workspaces/" + m_workspace + "/boards/" + m_board; }

    // A new item of the open board over a rectangle model.
    CanvasItem* rectangle(const QByteArray& id = kShape, const QByteArray& externalId = QByteArray())
    {
        const QString json = QStringLiteral(R"({"uuid":"%1","type":2,"position":{"x":5,"y":6},"size":{"width":7,"height":8}})")
                                 .arg(QString::fromUtf8(id));
        ShapeModel* model = ShapeFactory::getInstance().create(QJsonDocument::fromJson(json.toUtf8()).object());
        // The canvas becomes the model's parent, so what a test builds here is freed with m_canvas
        // in cleanup(). Items that come from a board load have no such parent and are deleted by
        // the tests themselves.
        model->setParent(m_canvas.get());
        model->setExternalId(externalId);
        auto* item = new CanvasItem(model);
        // Adding the item stamps it with the workspace and board ids, which the persistence needs
        // for the request path and which toContent() writes into the text.
        m_canvas->addItem(item);
        return item;
    }

    CanvasItem* picture()
    {
        QImage image(700, 700, QImage::Format_RGB32);
        auto* random = QRandomGenerator::global();
        // Random pixels hardly compress, so the PNG stays near the raw 700 x 700 x 3 bytes, about
        // 1.4 MB, and its upload is long enough to report progress.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, random->generate());
        const QString path = m_files.filePath(QStringLiteral("noise.png"));
        image.save(path);
        auto* model = new ImageModel(path, m_canvas.get());
        model->setId("{00000000-0000-4000-8000-000000000008}");
        auto* item = new CanvasItem(model);
        m_canvas->addItem(item);
        return item;
    }

    CanvasItem* document()
    {
        const QString path = m_files.filePath(QStringLiteral("Plan.docx"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The bytes are no real document; the upload needs only a file with content. It is closed
        // before its path is handed on, so that everything is on disk when it is read.
        file.write(QByteArray(5000, 'd'));
        file.close();
        auto* model = new OfficeDocumentModel(m_canvas.get());
        model->setId("{00000000-0000-4000-8000-000000000017}");
        model->setType(MoxelTypes::OfficeDocument);
        model->setPath(path);
        auto* item = new CanvasItem(model);
        m_canvas->addItem(item);
        return item;
    }

    // An item stored at the service directly; its service id.
    QByteArray storedItem(const QByteArray& id = kShape)
    {
        // Goes through the client and not the persistence, so nothing appears in m_log. The shape
        // also joins m_canvas as a side effect. The request list is cleared afterwards, so a
        // test's count covers its own requests.
        const Answer answer = answerOf(api().addItem(m_workspace, m_board, rectangle(id)->toContent()));
        standIn().clearRequests();
        return answer.argument(1).value<BoardItemCreationResponse>().uuid().toUtf8();
    }

    QMap<QString, QString> storedContents()
    {
        QMap<QString, QString> items;
        const Answer answer = answerOf(api().getBoard(m_workspace, m_board));
        for (const BoardItem& item : answer.argument(0).value<HubBoardInfo>().items())
            items.insert(item.uuid(), item.content());
        return items;
    }

    // Loads the board while recording every message and whether the GUI thread logged it, until
    // `signal` comes. The reading warnings (those holding `marker`) are counted; the first one
    // logged on the GUI thread goes to *onGuiThread. -1 when the signal does not come. When none
    // is counted, *seen says what came instead: the signals, or the messages.
    int loadLoggingReadWarnings(const char* signal, const QString& marker, QString* onGuiThread, QString* seen)
    {
        // A message handler is a plain function pointer, so the lambda can capture nothing and
        // reaches its data through statics. The mutex is needed because the workers log from their
        // own threads.
        static QMutex mutex;
        static QList<QPair<QString, bool>> messages; // text, logged on the GUI thread
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            QMutexLocker lock(&mutex);
            messages.append({ text, QThread::currentThread() == qApp->thread() });
        });
        m_persistence->retrieveCanvas(m_workspace.toUtf8(), m_board.toUtf8());
        const bool arrived = m_log->waitFor(signal);
        // The former handler is put back before any return, also when the signal did not come;
        // otherwise the messages of later tests would go on landing in this list.
        qInstallMessageHandler(previous);
        QMutexLocker lock(&mutex);
        if (!arrived) {
            *seen = QStringLiteral("no %1 within 10 s; signals: %2").arg(signal, QString::fromLatin1(m_log->names.join(' ')));
            return -1;
        }
        int readingWarnings = 0;
        for (const auto& message : qAsConst(messages)) {
            if (!message.first.contains(marker))
                continue;
            // The count is what gives the check its value: if no reading warning was logged at
            // all, nothing would show which thread did the reading. The callers therefore require
            // more than zero, which also rejects the -1.
            ++readingWarnings;
            if (message.second && onGuiThread->isEmpty())
                *onGuiThread = message.first;
        }
        if (readingWarnings == 0)
            for (const auto& message : qAsConst(messages))
                *seen += QStringLiteral("\n  logged: ") + message.first;
        return readingWarnings;
    }

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }

    void init()
    {
        m_fixture.reset();
        const HubWorkspaceInfo workspace = m_fixture.createWorkspace();
        m_workspace = workspace.uuid();
        // A new workspace already has a board, and the first one is used. value(0) gives an empty
        // record instead of asserting if there is none.
        m_board = workspace.boards().value(0).uuid();
        m_persistence = std::make_unique<PlovantPersintenceAPI>(&api());
        m_log = std::make_unique<SignalLog>(m_persistence.get());
        m_canvas = std::make_unique<CanvasModel>();
        m_canvas->setWorkspaceId(m_workspace.toUtf8());
        m_canvas->setBoardId(m_board.toUtf8());
    }

    void cleanup()
    {
        // The log goes before the persistence, so signals emitted while that is destroyed are not
        // recorded, and the canvas goes last because the persistence may still refer to its items.
        // Clearing the script keeps a rule from reaching the next test.
        m_log.reset();
        m_persistence.reset();
        m_canvas.reset();
        standIn().clearScript();
    }

    void createdItemIsStoredWithItsIdsFirst()
    {
        CanvasItem* item = rectangle();
        m_persistence->createItem(item);
        QVERIFY(m_log->waitFor("itemCreated"));
        QCOMPARE(m_log->names, QList<QByteArray>({ "itemCreated" }));
        const QVariantList created = m_log->first("itemCreated");
        QCOMPARE(created.at(0).toByteArray(), kShape);
        const QString serviceId = created.at(1).toString();
        QVERIFY(created.at(2).toLongLong() > 0);
        // Counted before storedContents(), which adds a request of its own.
        QCOMPARE(standIn().requests().size(), 1);
        QCOMPARE(storedContents().value(serviceId), item->toContent());
        QVERIFY(item->toContent().startsWith("{\"canvasid\":\"" + m_workspace + "\",\"boardid\":\"" + m_board + "\","));
    }

    void pictureIsUploadedThenStored()
    {
        CanvasItem* item = picture();
        QSignalSpy progress(m_persistence.get(), &PersistenceAPI::imageUploadProgress);
        m_persistence->createItem(item);
        QVERIFY(m_log->waitFor("itemCreated"));
        QList<QByteArray> answers = m_log->names;
        // The number of progress signals depends on how the upload is split up, so they are taken
        // out before the order of the remaining ones is compared.
        answers.removeAll("imageUploadProgress");
        QCOMPARE(answers, QList<QByteArray>({ "imageUploaded", "itemCreated" }));
        QVERIFY(!progress.isEmpty());
        for (const QList<QVariant>& step : progress) {
            const double percent = step.at(1).toDouble();
            // Progress comes in whole percents from 1 to 100, and the last step must be 100.
            QVERIFY(percent > 0 && percent <= 100 && percent == std::floor(percent));
        }
        QCOMPARE(progress.last().at(1).toDouble(), 100.0);

        const QString url = m_log->first("imageUploaded").at(1).toString();
        const QJsonObject stored = QJsonDocument::fromJson(storedContents().value(m_log->first("itemCreated").at(1).toString()).toUtf8()).object();
        QCOMPARE(stored.value("url").toString(), url);
        // The stored content refers to the uploaded file by its url; the local path is emptied
        // because it means nothing on another hub.
        QCOMPARE(stored.value("path").toString(), QString());
        QCOMPARE(stored.value("type").toInt(), 8);
    }

    void documentIsUploadedThenStored()
    {
        m_persistence->createItem(document());
        QVERIFY(m_log->waitFor("itemCreated"));
        // The exact list also shows that a document upload emits no progress signal, unlike a
        // picture's.
        QCOMPARE(m_log->names, QList<QByteArray>({ "officeDocumentUploaded", "itemCreated" }));
        const QJsonObject stored = QJsonDocument::fromJson(storedContents().value(m_log->first("itemCreated").at(1).toString()).toUtf8()).object();
        QCOMPARE(stored.value("url").toString(), m_log->first("officeDocumentUploaded").at(1).toString());
        QCOMPARE(stored.value("path").toString(), QString());
    }

    void boardLoadReportsAvailabilityThenItems()
    {
        storedItem();
        storedItem("{00000000-0000-4000-8000-000000000002}");
        m_persistence->retrieveCanvas(m_workspace.toUtf8(), m_board.toUtf8());
        QVERIFY(m_log->waitFor("loadingCanvasItemsRetrieved"));
        // Whether undo and redo are possible is announced before the items, so a receiver knows it
        // by the time the board is filled.
        QCOMPARE(m_log->names, QList<QByteArray>({ "undoRedoEnabled", "loadingCanvasItemsRetrieved" }));
        const CanvasItemsMap items = m_log->first("loadingCanvasItemsRetrieved").at(2).value<CanvasItemsMap>();
        QCOMPARE(items.size(), 2);
        for (CanvasItem* item : items) {
            QVERIFY(!item->externalId().isEmpty());
            // The loaded items belong to whoever receives the signal; here each is freed through
            // its model.
            delete item->model();
        }
    }

    // A read for some shapes gives their items alone, answered as a whole load is; the board's
    // other items (a shape stored twice among them, and one that is no shape of this program) are
    // never built: no twin is reported.
    void readForSomeShapesGivesTheirItemsAlone()
    {
        const QByteArray wanted = storedItem("{00000000-0000-4000-8000-000000000002}");
        storedItem();
        storedItem("{00000000-0000-4000-8000-000000000003}");
        const QByteArray unwanted = storedItem("{00000000-0000-4000-8000-000000000003}");
        answerOf(api().addItem(m_workspace, m_board, QStringLiteral(R"({"uuid":"{00000000-0000-4000-8000-000000000009}","type":99})")));
        standIn().clearRequests();
        // Shape 2 is stored and shape 7 is not. The missing one causes no error; it is simply
        // absent from the answer.
        const QSet<QUuid> shapes { QUuid("{00000000-0000-4000-8000-000000000002}"), QUuid("{00000000-0000-4000-8000-000000000007}") };
        QSignalSpy twice(m_persistence.get(), &PersistenceAPI::itemStoredTwice);
        const quint64 request = m_persistence->retrieveShapes(m_workspace.toUtf8(), m_board.toUtf8(), shapes);
        QVERIFY(request > 0);
        QVERIFY(m_log->waitFor("loadingCanvasItemsRetrieved"));
        QCOMPARE(m_log->names, QList<QByteArray>({ "undoRedoEnabled", "loadingCanvasItemsRetrieved" }));
        const QVariantList answer = m_log->first("loadingCanvasItemsRetrieved");
        QCOMPARE(answer.at(3).value<quint64>(), request);
        const CanvasItemsMap items = answer.at(2).value<CanvasItemsMap>();
        QCOMPARE(items.keys(), QList<QUuid>({ QUuid("{00000000-0000-4000-8000-000000000002}") }));
        QCOMPARE(items.first()->externalId(), wanted);
        delete items.first()->model();
        QCOMPARE(twice.count(), 0);
        // Proves that the second copy of shape 3 was really stored; otherwise the zero count of
        // twins above would hold for want of a twin.
        QVERIFY(!unwanted.isEmpty());
        // Nothing named: nothing is asked.
        QCOMPARE(m_persistence->retrieveShapes(m_workspace.toUtf8(), m_board.toUtf8(), {}), quint64(0));
    }

    // The items' shape JSON is read on the workers, never on the GUI thread; what is read keeps
    // the service's id and times, and an item that is no shape of this program is left out.
    void boardItemsAreReadOnTheWorkers()
    {
        const QByteArray good = storedItem();
        const QString unknown = QStringLiteral(R"({"uuid":"{00000000-0000-4000-8000-000000000009}","type":99})");
        answerOf(api().addItem(m_workspace, m_board, unknown));
        standIn().clearRequests();
        QString onGuiThread, seen;
        // The item of type 99 is the probe. Reading it logs a warning that contains " 99", and the
        // thread of that warning is the thread on which the items were read.
        QVERIFY2(loadLoggingReadWarnings("loadingCanvasItemsRetrieved", QStringLiteral(" 99"), &onGuiThread, &seen) > 0,
                 qPrintable(seen));
        QVERIFY2(onGuiThread.isEmpty(), qPrintable("read on the GUI thread: " + onGuiThread));
        const CanvasItemsMap items = m_log->first("loadingCanvasItemsRetrieved").at(2).value<CanvasItemsMap>();
        QCOMPARE(items.size(), 1);
        CanvasItem* item = items.first();
        QCOMPARE(item->uuid(), QUuid(kShape));
        QCOMPARE(item->externalId(), good);
        QVERIFY(item->model()->creationDate() > 0);
        QVERIFY(item->model()->modificationDate() > 0);
        // The model was built on a worker, so it must have been moved to the GUI thread, since a
        // QObject gets its events in the thread it belongs to.
        QCOMPARE(item->model()->thread(), qApp->thread());
        delete item->model();
    }

    // The board's answer itself is read on the workers too: an item the answer gives broken is
    // left out, and an answer that is no board ends the load with its error (600); the warnings
    // of that reading never come from the GUI thread.
    void boardAnswerIsReadOnTheWorkers_data()
    {
        QTest::addColumn<bool>("isBoard"); // else the load fails
        QTest::newRow("an item without its content") << true;
        QTest::newRow("an answer that is no board") << false;
    }

    void boardAnswerIsReadOnTheWorkers()
    {
        QFETCH(bool, isBoard);
        const QJsonObject good { { "uuid", "item-1" }, { "content", rectangle()->toContent() },
                                 { "creationTs", 1 }, { "lastModificationTs", 2 } };
        const QJsonObject noContent { { "uuid", "item-2" }, { "creationTs", 1 }, { "lastModificationTs", 2 } };
        // The failing body is a JSON string and not an object. The good board carries one complete
        // item and one without "content", so its reading logs a warning too and the thread can be
        // told in both cases.
        const QJsonValue body = !isBoard
            ? QJsonValue("<html>The service is busy</html>")
            : QJsonObject { { "uuid", m_board }, { "title", "Board" }, { "description", "" }, { "creationTs", 1 },
                            { "lastModificationTs", 1 }, { "pageOrder", 0 }, { "thumbnailInfo", QJsonValue() },
                            { "items", QJsonArray { good, noContent } },
                            { "undoRedoStatus", QJsonObject { { "undoEnabled", true }, { "redoEnabled", false } } } };
        // The status is 200 in both cases, so a failure comes from reading the body and not from
        // the HTTP answer.
        standIn().script(answerRule("GET", qPrintable(boardPath()), 200, body));
        QString onGuiThread, seen;
        QVERIFY2(loadLoggingReadWarnings(isBoard ? "loadingCanvasItemsRetrieved" : "retrieveCanvasError",
                                         QStringLiteral("::parseFromJson"), &onGuiThread, &seen) > 0,
                 qPrintable(seen));
        QVERIFY2(onGuiThread.isEmpty(), qPrintable("read on the GUI thread: " + onGuiThread));
        if (!isBoard) {
            // A load that fails in reading sends the error alone: undo and redo availability is
            // not announced first.
            QCOMPARE(m_log->names, QList<QByteArray>({ "retrieveCanvasError" }));
            QCOMPARE(m_log->first("retrieveCanvasError").at(0).toByteArray(), m_board.toUtf8());
            QCOMPARE(m_log->first("retrieveCanvasError").at(1).toInt(), 600);
            return;
        }
        QCOMPARE(m_log->names, QList<QByteArray>({ "undoRedoEnabled", "loadingCanvasItemsRetrieved" }));
        // Both name the request they answer.
        const quint64 request = m_log->first("undoRedoEnabled").value(4).value<quint64>();
        // value(4) gives an invalid variant if the argument is missing, which converts to 0 and
        // fails here instead of asserting.
        QVERIFY(request > 0);
        QCOMPARE(m_log->first("undoRedoEnabled"), QVariantList({ m_workspace.toUtf8(), m_board.toUtf8(), true, false, request }));
        QCOMPARE(m_log->first("loadingCanvasItemsRetrieved").mid(0, 2), QVariantList({ m_workspace.toUtf8(), m_board.toUtf8() }));
        QCOMPARE(m_log->first("loadingCanvasItemsRetrieved").value(3).value<quint64>(), request);
        const CanvasItemsMap read = m_log->first("loadingCanvasItemsRetrieved").at(2).value<CanvasItemsMap>();
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first()->externalId(), QByteArray("item-1"));
        delete read.first()->model();
    }

    void updatesAndDeletionsAreAnswered()
    {
        const QByteArray first = storedItem();
        const QByteArray second = storedItem("{00000000-0000-4000-8000-000000000002}");
        m_persistence->updateItem(rectangle(kShape, first));
        QVERIFY(m_log->waitFor("itemUpdated"));
        QCOMPARE(m_log->first("itemUpdated").at(0).toByteArray(), first);

        // Starts the log afresh, so the two deletions below are counted without the update before
        // them.
        m_log->names.clear();
        // An empty update and a bulk deletion with nothing but an empty id send no request. The
        // three requests counted below are the update, the single deletion and the bulk deletion.
        m_persistence->updateItems({});
        m_persistence->deleteItems(m_workspace.toUtf8(), m_board, { QString() });
        m_persistence->deleteItem(m_workspace.toUtf8(), m_board.toUtf8(), first);
        m_persistence->deleteItems(m_workspace.toUtf8(), m_board, { QString::fromUtf8(second) });
        QTRY_COMPARE(m_log->count("itemDeleted"), 2);
        QCOMPARE(standIn().requests().size(), 3);
        QVERIFY(storedContents().isEmpty());
    }

    // Writes of an item the service no longer holds (another hub deleted it): an update, alone or in
    // a bulk update, says the item is gone, not that it failed; a deletion, alone or in a bulk
    // deletion, is done.
    void writesOfAGoneItem()
    {
        const QByteArray gone = storedItem();
        answerOf(api().deleteItem(m_workspace, m_board, QString::fromUtf8(gone)));
        standIn().clearRequests();
        m_persistence->updateItem(rectangle(kShape, gone));
        QVERIFY(m_log->waitFor("itemGone"));
        QCOMPARE(m_log->first("itemGone").at(0).toByteArray(), gone);
        m_persistence->deleteItem(m_workspace.toUtf8(), m_board.toUtf8(), gone);
        QVERIFY(m_log->waitFor("itemDeleted"));
        QCOMPARE(m_log->first("itemDeleted").at(0).toByteArray(), gone);
        m_persistence->deleteItems(m_workspace.toUtf8(), m_board, { QString::fromUtf8(gone) });
        // waitFor() would return at once here because the first itemDeleted is still in the log,
        // so the second is awaited by count.
        QTRY_COMPARE(m_log->count("itemDeleted"), 2);
        m_persistence->updateItems({ rectangle(kShape, gone) });
        QTRY_COMPARE(m_log->count("itemGone"), 2);
        QCOMPARE(m_log->first("itemGone").at(0).toByteArray(), gone);
        QCOMPARE(m_log->names, QList<QByteArray>({ "itemGone", "itemDeleted", "itemDeleted", "itemGone" }));
        // One request for each of the four writes: an answer that the item is gone is not tried
        // again.
        QCOMPARE(standIn().requests().size(), 4);
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path"); // after the board's path; "upload" and "editable" for the uploads
        QTest::addColumn<QByteArray>("error");
        QTest::addColumn<QByteArray>("success"); // the signal that must not come
        QTest::newRow("board load") << "load" << QByteArray("GET") << QString() << QByteArray("retrieveCanvasError") << QByteArray("loadingCanvasItemsRetrieved");
        QTest::newRow("item addition") << "create" << QByteArray("POST") << "/items" << QByteArray("createItemError") << QByteArray("itemCreated");
        QTest::newRow("item update") << "update" << QByteArray("PUT") << "/items/" << QByteArray("updateItemError") << QByteArray("itemUpdated");
        QTest::newRow("bulk update") << "updateItems" << QByteArray("PUT") << "/items/bulk" << QByteArray("updateItemError") << QByteArray("itemUpdated");
        QTest::newRow("deletion") << "delete" << QByteArray("DELETE") << "/items/" << QByteArray("deleteItemError") << QByteArray("itemDeleted");
        QTest::newRow("bulk deletion") << "deleteItems" << QByteArray("DELETE") << "/items/bulk" << QByteArray("deleteItemError") << QByteArray("itemDeleted");
        QTest::newRow("picture upload") << "picture" << QByteArray("POST") << "upload" << QByteArray("imageUploadFailed") << QByteArray("itemCreated");
        // A failed document upload is reported as a failed creation, while a picture has
        // imageUploadFailed for it.
        QTest::newRow("document upload") << "document" << QByteArray("POST") << "editable" << QByteArray("createItemError") << QByteArray("itemCreated");
    }

    void failuresAreReported()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, error);
        QFETCH(QByteArray, success);
        // Stored before the script is set, or the rule that fails POSTs to the items would hit
        // this preparation too.
        const QByteArray externalId = storedItem();
        const QString prefix = path == "upload"     ? QStringLiteral("/sec/hub/files/upload")
                               : path == "editable" ? "/sec/hub/workspaces/" + m_workspace + "/files/editable"
                                                    : boardPath() + path;

        // An error answer, then a request that never answers and is given up.
        for (const QString& action : { QStringLiteral("respond"), QStringLiteral("stall") }) {
            m_log->names.clear();
            standIn().clearScript();
            standIn().script(rule(method, prefix, action, 500));
            // For an error answer the deadline is set far away so that it cannot fire before the
            // answer; for a stall it is 400 ms, so that the persistence gives up quickly.
            const int deadline = action == "stall" ? 400 : 20000;
            m_persistence->setTimeouts(deadline, deadline);
            // The stall is the last round, so leaving the loop skips just that one. Item creation
            // and both uploads go through it; the load, the updates and the deletions do not.
            if (action == "stall" && (operation == "load" || operation.startsWith("update") || operation.startsWith("delete")))
                break; // no deadline of the persistence's own: the client's request time-out covers them
            const QByteArray ws = m_workspace.toUtf8();
            if (operation == "load")
                m_persistence->retrieveCanvas(ws, m_board.toUtf8());
            else if (operation == "create")
                m_persistence->createItem(rectangle("{00000000-0000-4000-8000-000000000003}"));
            else if (operation == "update")
                m_persistence->updateItem(rectangle(kShape, externalId));
            else if (operation == "updateItems")
                m_persistence->updateItems({ rectangle(kShape, externalId) });
            else if (operation == "delete")
                m_persistence->deleteItem(ws, m_board.toUtf8(), externalId);
            else if (operation == "deleteItems")
                m_persistence->deleteItems(ws, m_board, { QString::fromUtf8(externalId) });
            else if (operation == "picture")
                m_persistence->createItem(picture());
            else
                m_persistence->createItem(document());
            QVERIFY2(m_log->waitFor(error), qPrintable(action));
            QVERIFY(standIn().waitForMarker());
            // Counted after the marker, so that a second error or a late success would show. A
            // failure must be reported once, and its request must no longer count as in progress.
            QCOMPARE(m_log->count(error), 1);
            QCOMPARE(m_log->count(success), 0);
            QCOMPARE(m_persistence->requestsInProgress(), 0);
            if (operation == "load")
                QCOMPARE(m_log->first(error).at(1).toInt(), 500);
        }
    }

    void closingAbortsOnlyTheCanvasOwnRequests()
    {
        standIn().script(rule("POST", boardPath() + "/items", "stall"));
        standIn().script(rule("POST", "/sec/hub/files/upload", "stall"));
        standIn().script(rule("GET", "/sec/hub/workspaces/" + m_workspace, "stall"));
        m_persistence->createItem(rectangle());
        m_persistence->createItem(picture());
        // Another part of the program with a request on the same client.
        QPointer<GetWorkspaceResponse> others = api().getWorkspace(m_workspace);
        QVERIFY(standIn().waitForRequests(3));
        QCOMPARE(m_persistence->requestsInProgress(), 2);

        m_persistence->closeCanvas("another canvas");
        QCOMPARE(m_persistence->requestsInProgress(), 2);
        m_persistence->closeCanvas(m_workspace.toUtf8());
        // Checked with no wait in between: closeCanvas() reports the aborted requests before it
        // returns.
        QCOMPARE(m_log->count("createItemError"), 1);
        QCOMPARE(m_log->count("imageUploadFailed"), 1);
        QCOMPARE(m_persistence->requestsInProgress(), 0);
        // The QPointer would be null if closing had deleted the other response, and the client
        // still has that one request pending. abortAll() then ends it, so it does not linger into
        // the next test.
        QVERIFY(others);
        QCOMPARE(api().pendingCount(), 1);
        api().abortAll();
    }

    void cancelledUploadReportsNothing()
    {
        standIn().script(rule("POST", "/sec/hub/files/upload", "stall"));
        CanvasItem* item = picture();
        m_persistence->createItem(item);
        QVERIFY(standIn().waitForRequests(1));
        m_persistence->cancelUpload(item->id());
        // The second call finds no upload any more and must do no harm. A cancelled upload is the
        // user's wish and not a failure, so no signal is expected for it.
        m_persistence->cancelUpload(item->id());
        QVERIFY(standIn().waitForMarker());
        QCOMPARE(m_log->count("imageUploadFailed"), 0);
        QCOMPARE(m_log->count("imageUploaded"), 0);
        QCOMPARE(m_persistence->requestsInProgress(), 0);
    }

    void undoAndRedo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("undo");
        QTest::addColumn<QByteArray>("redo");
        // The status decides which signal comes: 204 means done, 412 that there was nothing to
        // undo or redo, and 500 stands for the failures.
        QTest::newRow("done") << 204 << QByteArray("undoActionPerformed") << QByteArray("redoActionPerformed");
        QTest::newRow("nothing to do") << 412 << QByteArray("noUndoCommands") << QByteArray("noRedoCommands");
        QTest::newRow("failed") << 500 << QByteArray("undoError") << QByteArray("redoError");
    }

    void undoAndRedo()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, undo);
        QFETCH(QByteArray, redo);
        standIn().script(rule("POST", boardPath() + "/undo", "respond", status));
        standIn().script(rule("POST", boardPath() + "/redo", "respond", status));
        const quint64 undone = m_persistence->undo(m_workspace.toUtf8(), m_board.toUtf8());
        QVERIFY(m_log->waitFor(undo));
        // Redo is asked for after the answer to undo has come, which fixes the order of the names
        // below. Its request number must be the greater one, and it is the signal's sole argument.
        const quint64 redone = m_persistence->redo(m_workspace.toUtf8(), m_board.toUtf8());
        QVERIFY(m_log->waitFor(redo));
        QCOMPARE(m_log->names, QList<QByteArray>({ undo, redo }));
        // Each answer names its request.
        QVERIFY(undone > 0 && redone > undone);
        QCOMPARE(m_log->first(undo), QVariantList({ undone }));
        QCOMPARE(m_log->first(redo), QVariantList({ redone }));
    }

    void locksAreCounted()
    {
        const QByteArray ws = m_workspace.toUtf8();
        const QByteArray board = m_board.toUtf8();
        // The count goes 1, 2, 1, 0. Only the steps from 0 to 1 and from 1 to 0 reach the service
        // and return true, so four calls make two requests; the marker gives a surplus request
        // time to show.
        QCOMPARE(m_persistence->lock(ws, board), true);
        QCOMPARE(m_persistence->lock(ws, board), false);
        QCOMPARE(m_persistence->unlock(ws, board), false);
        QCOMPARE(m_persistence->unlock(ws, board), true);
        QVERIFY(standIn().waitForRequests(2));
        QVERIFY(standIn().waitForMarker());
        QCOMPARE(standIn().requests().size(), 2);
    }

    void workspaceCreationGivesItsModel()
    {
        CanvasModel asked;
        asked.setName(QStringLiteral("New workspace"));
        asked.setWidth(3840);
        asked.setHeight(2160);
        m_persistence->createCanvas(&asked);
        QVERIFY(m_log->waitFor("canvasCreated"));
        QCOMPARE(m_log->names, QList<QByteArray>({ "workspaceCreated", "canvasCreated" }));
        // The signal hands over a new model that the receiver must delete; it is not the one
        // passed to createCanvas(), which lives on the stack here.
        std::unique_ptr<CanvasModel> created(m_log->first("canvasCreated").at(0).value<CanvasModel*>());
        QCOMPARE(created->name(), QStringLiteral("New workspace"));
        QVERIFY(!created->workspaceId().isEmpty());
    }

    void authenticationDataIsNeverLogged()
    {
        MessageCapture warnings;
        m_persistence->setAuthenticationData("not json secret-token-123");
        m_persistence->setResourceClientData(R"({"key":"k","other":"secret-token-456"})");
        m_persistence->setAuthenticationData(R"({"key":"k","value":"secret-token-789"})");
        // The first text is no JSON and the second lacks "value", so each causes a warning; the
        // third is complete and causes none. The warnings may name the method and the problem but
        // must not quote the data.
        QCOMPARE(warnings.messages().size(), 2);
        QVERIFY(warnings.contains("PlovantPersintenceAPI::setAuthenticationData"));
        QVERIFY(warnings.contains("Bad json received"));
        QVERIFY(!warnings.messages().join('\n').contains("secret-token"));
    }

    void theSharedClientStaysItsOwners()
    {
        PlovantPersintenceAPI other(&api());
        PlovantAPI replacement(cloudClientSettings(standIn()));
        other.setPlovantAPI(&replacement);
        // Deferred deletions run from the event loop. They are forced here so that, if replacing
        // the client had scheduled the shared one for deletion, it would be gone before the next
        // line uses it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(answerOf(api().getBoard(m_workspace, m_board)).signal, QByteArray("boardRetrieved"));
    }
};

TESSARY_TEST_MAIN(TestCloudPersistence, QGuiApplication)
#include "tst_cloudpersistence.moc"
