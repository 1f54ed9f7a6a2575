#pragma once

#include "tests/common/TestEnvironment.h"
#include "whiteboard/realtime/MoxelAPIRealTimeListener.h"
#include "whiteboard/realtime/RealTimeCommand.h"
#include "whiteboard/realtime/RealTimeCommandTarget.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>

// The live commands behind the golden files of tests/whiteboard/data/realtime, an independent
// writer of the same commands through Qt's JSON classes, a canvas that writes down what the
// listener asks of it, and a listener that keeps what it sends.
namespace RealTimeTest {

inline const QString strokeId = QStringLiteral("{7d0e0a52-3f1b-4c58-9b1e-1c2d3e4f5a60}");
inline const QString textId = QStringLiteral("{2b7c1f04-5d6e-4f70-8a91-b2c3d4e5f607}");
inline const QString rectangleId = QStringLiteral("{c0ffee00-1234-4abc-8def-00112233aabb}");
inline const QString pictureId = QStringLiteral("{9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d}");
inline const QString documentId = QStringLiteral("{0d0c0b0a-0908-4706-8504-030201000f0e}");
inline const QStringList selection = { QStringLiteral("{11111111-2222-4333-8444-555555555555}"),
                                       QStringLiteral("{66666666-7777-4888-9999-aaaaaaaaaaaa}"),
                                       QStringLiteral("{bbbbbbbb-cccc-4ddd-aeee-ffffffffffff}") };

inline QList<QUuid> selectionUuids()
{
    QList<QUuid> ids;
    for (const QString& id : selection)
        ids.append(QUuid(id));
    return ids;
}
inline const QString externalId = QStringLiteral("5c1e9a3e-7b2d-4f18-a0c4-6d5e4f3a2b1c");

inline QString dataFolder()
{
    return sourceTree() + QStringLiteral("/tests/whiteboard/data/realtime");
}

inline RealTimeCommand command(RealTimeAction action, const QString& uuid, int type = 0)
{
    RealTimeCommand result = RealTimeCommand::make(action, uuid);
    result.type = type;
    return result;
}

inline RealTimeCommand withPosition(RealTimeCommand c, double x, double y)
{
    c.position = QPointF(x, y);
    return c;
}

inline RealTimeCommand onSelection(RealTimeAction action, int type = 0)
{
    RealTimeCommand result = RealTimeCommand::make(action);
    result.ids = selection;
    result.type = type;
    return result;
}

inline RealTimeCommand transformation(RealTimeAction action, float rotation, float scale)
{
    RealTimeCommand result = command(action, rectangleId, MoxelTypes::Rectangle);
    result.rotation = double(rotation);
    result.scale = double(scale);
    return result;
}

inline RealTimeCommand content(RealTimeAction action, const QString& uuid, const QString& url, double width, double height)
{
    RealTimeCommand result = withPosition(command(action, uuid), 300.5, -120);
    result.url = url;
    result.size = QSizeF(width, height);
    result.creationTs = 1700000000123;
    result.externalId = externalId;
    return result;
}

// Each golden file's command, by file name (without ".json"), as the canvas sends them.
inline QMap<QString, RealTimeCommand> goldenCommands()
{
    using A = RealTimeAction;
    QMap<QString, RealTimeCommand> commands;
    RealTimeCommand start = withPosition(command(A::ShapeStart, strokeId, MoxelTypes::Pen), 120.5, 340.25);
    start.lineColor = qint32(0xff0000ffu);
    start.lineWidth = 4;
    start.brushColor = 0;
    commands.insert("00-shape-start", start);
    RealTimeCommand highlight = withPosition(command(A::ShapeStart, strokeId, MoxelTypes::Highlight), 0, 0);
    highlight.lineColor = qint32(0x64ffff00u);
    highlight.lineWidth = 30;
    highlight.brushColor = qint32(0xffffffffu);
    commands.insert("00-shape-start-highlight", highlight);
    commands.insert("01-shape-update", withPosition(command(A::ShapeUpdate, strokeId, MoxelTypes::Pen), 121.75, 338.125));
    commands.insert("01-shape-update-full-precision",
                    withPosition(command(A::ShapeUpdate, strokeId, MoxelTypes::Pen), 0.1 + 0.2, -1234567.000001));
    commands.insert("02-shape-end", withPosition(command(A::ShapeEnd, strokeId, MoxelTypes::Pen), 130, 330));
    // Naming the hub that drew it and the board it was drawn on.
    RealTimeCommand named = withPosition(command(A::ShapeEnd, strokeId, MoxelTypes::Pen), 130, 330);
    named.origin = QStringLiteral("hub-4c2f");
    named.board = QStringLiteral("9a2b7c1f-04d6-4e70-8a91-b2c3d4e5f60a");
    commands.insert("02-shape-end-named", named);
    commands.insert("03-position", withPosition(command(A::Position, textId, MoxelTypes::Text), 10.7, -3.9));
    commands.insert("04-position-multiple", withPosition(onSelection(A::PositionMultiple, MoxelTypes::GroupedShape), 4.5, -2));
    commands.insert("05-end-position", withPosition(command(A::EndPosition, textId, MoxelTypes::Text), 250, 125.5));
    commands.insert("06-end-position-multiple", onSelection(A::EndPositionMultiple, MoxelTypes::GroupedShape));
    RealTimeCommand size = command(A::Size, textId, MoxelTypes::Text);
    size.size = QSizeF(100.3, 48);
    commands.insert("07-size", size);
    commands.insert("08-transformation", transformation(A::Transformation, 30.1f, 1.25f));
    commands.insert("09-end-transformation", transformation(A::EndTransformation, -45.5f, 0.8f));
    RealTimeCommand text = command(A::Text, textId, MoxelTypes::Text);
    text.text = QStringLiteral("<p>Grüße, 你好, \"quoted\" \\ back\tslash é 🎉</p>");
    commands.insert("10-text", text);
    RealTimeCommand awkward = command(A::Text, textId, MoxelTypes::PostIt);
    awkward.text = QString::fromUtf16(u"\u0001\u001f\u007f/\u2028\r\n\b\f") + QChar(0xd800) + QStringLiteral("end");
    commands.insert("10-text-control-characters", awkward);
    commands.insert("11-lock", command(A::Lock, textId));
    commands.insert("12-lock-multiple", onSelection(A::LockMultiple));
    commands.insert("13-unlock", command(A::Unlock, textId));
    commands.insert("14-unlock-multiple", onSelection(A::UnlockMultiple));
    commands.insert("15-delete", command(A::Delete, textId));
    commands.insert("16-image-added",
                    content(A::ImageAdded, pictureId, QStringLiteral("https://service.test/files/picture.png?sig=a%2Fb"), 640, 480));
    commands.insert("17-office-document-added",
                    content(A::OfficeDocumentAdded, documentId, QStringLiteral("https://service.test/documents/42/view"), 800, 600));
    RealTimeCommand external = command(A::ExternalId, rectangleId);
    external.externalId = externalId;
    commands.insert("18-external-id", external);
    commands.insert("19-shape-reset", command(A::ShapeReset, strokeId, MoxelTypes::Pen));
    return commands;
}

// The command as Qt's JSON classes write it, the keys of each action taken one by one from the
// table of actions.
inline QJsonObject qtReference(const RealTimeCommand& c)
{
    using A = RealTimeAction;
    QJsonObject o;
    o.insert("action", int(c.action));
    if (RealTimeCommand::namesSelection(c.action))
        o.insert("uuid", QJsonArray::fromStringList(c.ids));
    else
        o.insert("uuid", c.uuid);
    const auto point = [&] {
        o.insert("x", c.position.x());
        o.insert("y", c.position.y());
    };
    switch (c.action) {
    case A::ShapeStart:
        o.insert("type", c.type);
        point();
        o.insert("line-color", c.lineColor);
        o.insert("line-width", c.lineWidth);
        o.insert("brush-color", c.brushColor);
        break;
    case A::ShapeUpdate:
    case A::ShapeEnd:
    case A::Position:
    case A::PositionMultiple:
    case A::EndPosition:
        o.insert("type", c.type);
        point();
        break;
    case A::EndPositionMultiple:
    case A::ShapeReset:
        o.insert("type", c.type);
        break;
    case A::Size:
        o.insert("type", c.type);
        o.insert("width", c.size.width());
        o.insert("height", c.size.height());
        break;
    case A::Transformation:
    case A::EndTransformation:
        o.insert("type", c.type);
        o.insert("rotate", c.rotation);
        o.insert("scale", c.scale);
        break;
    case A::Text:
        o.insert("type", c.type);
        o.insert("text", c.text);
        break;
    case A::Lock:
    case A::LockMultiple:
    case A::Unlock:
    case A::UnlockMultiple:
    case A::Delete:
        break;
    case A::ImageAdded:
    case A::OfficeDocumentAdded:
        point();
        o.insert("url", c.url);
        o.insert("width", c.size.width());
        o.insert("height", c.size.height());
        o.insert("creationTs", c.creationTs);
        o.insert("external-uuid", c.externalId);
        break;
    case A::ExternalId:
        o.insert("external-uuid", c.externalId);
        break;
    }
    if (!c.origin.isEmpty())
        o.insert("hub", c.origin);
    if (!c.board.isEmpty())
        o.insert("board", c.board);
    return o;
}

inline QString number(double value)
{
    return QString::number(value, 'g', 17);
}

inline QString point(const QPointF& p)
{
    return QStringLiteral("(%1,%2)").arg(number(p.x()), number(p.y()));
}

inline QString colour(const QColor& c)
{
    return c.name(QColor::HexArgb);
}

// A canvas that writes down each call, one line per call, and keeps shape models by id for the
// items of the cloud service.
class RecordingCanvas : public QObject, public RealTimeCommandTarget
{
public:
    QStringList calls;
    bool loading = false;
    // Whether live drawings are opened (the canvas refuses some, pictures for one), and those
    // open now.
    bool opensDrawings = true;
    QSet<QString> openDrawings;
    // Called with each line as it is written down (benchmarks time the arrival).
    std::function<void(const QString&)> onCall;
    std::map<QUuid, std::unique_ptr<ShapeModel>> models;

    void clear() { calls.clear(); }

    bool isLoading() const override { return loading; }
    bool startDrawing(const QString& id, MoxelTypes::ShapeType type, const QPointF& position, const QColor& lineColor,
                      int lineWidth, const QColor& brushColor, const QString& = QString()) override
    {
        record(QStringList { "startDrawing", id, QString::number(type), point(position), colour(lineColor),
                             QString::number(lineWidth), colour(brushColor) });
        if (opensDrawings)
            openDrawings.insert(id);
        return opensDrawings;
    }
    void updateDrawing(const QString& id, MoxelTypes::ShapeType type, const QPointF& position) override
    {
        record({ "updateDrawing", id, QString::number(type), point(position) });
    }
    void endDrawing(const QString& id, MoxelTypes::ShapeType type, const QPointF& position, bool notify) override
    {
        // The drawing hub stores its shape: an end that would store it here too is marked.
        QStringList parts { "endDrawing", id, QString::number(type), point(position) };
        if (notify)
            parts << "notify";
        record(parts);
        openDrawings.remove(id);
    }
    void resetDrawing(const QString& id, MoxelTypes::ShapeType type) override
    {
        record({ "resetDrawing", id, QString::number(type) });
        openDrawings.remove(id);
    }
    bool isDrawingOpen(const QString& id) const override { return openDrawings.contains(id); }
    void applyPosition(const QString& id, MoxelTypes::ShapeType type, const QPointF& position) override
    {
        record({ "applyPosition", id, QString::number(type), point(position) });
    }
    void applyPositionMultiple(const QStringList& ids, MoxelTypes::ShapeType type, const QPointF& offset) override
    {
        record({ "applyPositionMultiple", ids.join('|'), QString::number(type), point(offset) });
    }
    void applyEndPosition(const QString& id, MoxelTypes::ShapeType type, const QPointF& position) override
    {
        record({ "applyEndPosition", id, QString::number(type), point(position) });
    }
    void applyEndPositionMultiple(const QStringList& ids, MoxelTypes::ShapeType type) override
    {
        record({ "applyEndPositionMultiple", ids.join('|'), QString::number(type) });
    }
    void applySize(const QString& id, MoxelTypes::ShapeType type, const QSizeF& size) override
    {
        record({ "applySize", id, QString::number(type), number(size.width()), number(size.height()) });
    }
    void applyTransformation(const QString& id, MoxelTypes::ShapeType type, float rotation, float scale) override
    {
        record({ "applyTransformation", id, QString::number(type), number(double(rotation)), number(double(scale)) });
    }
    void applyEndTransformation(const QString& id, MoxelTypes::ShapeType type, float rotation, float scale) override
    {
        record({ "applyEndTransformation", id, QString::number(type), number(double(rotation)), number(double(scale)) });
    }
    void applyText(const QString& id, MoxelTypes::ShapeType type, const QString& text) override
    {
        record({ "applyText", id, QString::number(type), text });
    }
    void applyLock(const QString& id) override { record({ "applyLock", id }); }
    void applyLockMultiple(const QStringList& ids) override { record({ "applyLockMultiple", ids.join('|') }); }
    void applyUnlock(const QString& id) override { record({ "applyUnlock", id }); }
    void applyUnlockMultiple(const QStringList& ids) override { record({ "applyUnlockMultiple", ids.join('|') }); }
    void applyDelete(const QUuid& id, bool notify) override
    {
        record({ "applyDelete", id.toString(), notify ? "notify" : "silent" });
    }
    void addImage(const QString& id, const QUrl& url, const QPointF& position, const QSizeF& size,
                  const QString& externalId, qint64 creationTs) override
    {
        record({ "addImage", id, url.toString(), point(position), number(size.width()), number(size.height()), externalId,
                 QString::number(creationTs) });
    }
    void addOfficeDocument(const QString& id, const QUrl& url, const QPointF& position, const QSizeF& size,
                           const QString& externalId, qint64 creationTs) override
    {
        record({ "addOfficeDocument", id, url.toString(), point(position), number(size.width()), number(size.height()),
                 externalId, QString::number(creationTs) });
    }
    void applyExternalId(const QString& id, const QString& externalId) override
    {
        record({ "applyExternalId", id, externalId });
    }
    ShapeModel* getShapeModel(const QUuid& id) const override
    {
        const auto found = models.find(id);
        return found == models.end() ? nullptr : found->second.get();
    }
    void addShapeFromModel(ShapeModel* model, bool notify, bool visible) override
    {
        record({ "addShapeFromModel", QString::fromUtf8(model->id()), notify ? "notify" : "silent",
                 visible ? "visible" : "hidden" });
        models[model->uuid()].reset(model);
    }
    void applyShapeModel(ShapeModel* model) override
    {
        record({ "applyShapeModel", QString::fromUtf8(model->id()) });
        models[model->uuid()].reset(model);
    }

private:
    void record(const QStringList& parts)
    {
        const QString line = parts.join(' ');
        calls.append(line);
        if (onCall)
            onCall(line);
    }
};

// Keeps what it would send.
class CapturingListener : public MoxelAPIRealTimeListener
{
public:
    using MoxelAPIRealTimeListener::MoxelAPIRealTimeListener;
    QStringList sent;
    void sendRealTimeCommand(QString command) override { sent.append(command); }
};

} // namespace RealTimeTest
