#pragma once

#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/ShapeData.h"
#include "whiteboard/shapes/ShapeProperties.h"

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <QVariantMap>

// The data of one shape on a board and its shape JSON, the content of a board item in the cloud
// service. A model lives on the GUI thread and is owned by the item that shows it; it paints
// nothing. Every setter emits its change signal synchronously; reading JSON emits nothing, and
// emitAllChanged tells everything at once afterwards.
class ShapeModel : public QObject
{
    Q_OBJECT

public:
    explicit ShapeModel(QObject* parent = nullptr);

    // The braced text form: "{" + 8-4-4-4-12 lower-case hex digits + "}".
    QByteArray id() const;
    void setId(const QByteArray& id);
    QUuid uuid() const { return m_id; }

    // The cloud service's id of the stored item; not part of the JSON.
    QByteArray externalId() const { return m_externalId; }
    void setExternalId(const QByteArray& externalId) { m_externalId = externalId; }

    int type() const { return m_type; }
    // Emits typeChanged even when the type stays the same.
    void setType(int type);

    QPointF position() const { return m_position; }
    void setPosition(const QPointF& position);
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& size);

    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& color);
    QColor brushColor() const { return m_brushColor; }
    void setBrushColor(const QColor& color);
    // Never below 0; the stored value may be -1 and the JSON carries it as such.
    int lineWidth() const;
    void setLineWidth(int width);
    ShapeProperties properties() const;

    int currentState() const { return m_currentState; }
    void setCurrentState(int state);

    double rotation() const { return m_rotation; }
    void setRotation(double degrees);
    double scale() const { return m_scale; }

    double creationDate() const { return m_creationDate; }
    void setCreationDate(double milliseconds);
    qint64 modificationDate() const { return m_modificationDate; }
    void setModificationDate(qint64 milliseconds);

    double uploadingPercent() const { return m_uploadingPercent; }
    void setUploadingPercent(double percent);
    double downloadingPercent() const { return m_downloadingPercent; }
    void setDownloadingPercent(double percent);

    // Position, then rotation, then (only for a scale other than 1) setScale.
    void setTransform(const QPointF& position, double rotation, double scale, bool keepPosition);

    virtual void addPoint(const QPointF& point) = 0;
    // No model smooths its points.
    virtual void smoothing(double factor, int stretchSize, int backwardMatch);
    virtual void toJson(QJsonObject& json) const;
    // Reads what this or another hub wrote. Returns false, with a warning, for an item that is
    // out of the accepted ranges (ShapeJson.h); the model is then left as it was and the caller
    // drops it. Missing keys and values of another type take their defaults.
    virtual bool fromJson(const QJsonObject& json);
    // The same from the values of a shape JSON object, as ShapeJsonReader reads them from text;
    // every model reads its own keys here.
    virtual bool fromShapeData(const ShapeData& data);
    virtual void emitAllChanged();
    virtual QString text() const;
    // Replaces the stored scale by factor and scales line width and size, about the centre
    // unless keepPosition. A factor outside the accepted scales is refused with a warning.
    virtual void setScale(double factor, bool keepPosition);
    // The common keys with Qt values, plus "shapeProps" (a ShapeProperties) and "currentState".
    virtual void toVariantMap(QVariantMap& map) const;
    // A missing key keeps the current value; *ok, when given, becomes true.
    virtual void fromVariantMap(const QVariantMap& map, bool* ok);

signals:
    void positionChanged();
    void sizeChanged();
    void typeChanged();
    void currentStateChanged();
    void lineColorChanged();
    void brushColorChanged();
    void lineWidthChanged();
    void rotationChanged();
    void creationDateChanged();
    void modificationDateChanged();
    void uploadingPercentChanged();
    void downloadingPercentChanged();

protected:
    // The ShapeModel steps of setScale; false when the factor was refused, so that a subclass
    // leaves its own geometry alone too.
    bool _scaleShape(double factor, bool keepPosition);
    // fromShapeData of a shape that shows a file (a picture, a document): the file's path and url
    // are taken too, after the rest; a path or url over the length limit refuses the shape.
    bool _fromShapeDataWithFile(const ShapeData& data, QString* path, QString* url);

private:
    QUuid m_id;
    QByteArray m_externalId;
    int m_type = MoxelTypes::None;
    QPointF m_position;
    QSizeF m_size;
    QColor m_lineColor;
    QColor m_brushColor;
    int m_lineWidth;
    int m_currentState = MoxelTypes::Drawing;
    double m_rotation = 0;
    double m_scale = 1.0;
    double m_creationDate;
    qint64 m_modificationDate;
    double m_uploadingPercent = 0;
    double m_downloadingPercent = 0;
};
