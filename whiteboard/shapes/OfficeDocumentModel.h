#pragma once

#include "whiteboard/shapes/ShapeModel.h"

// An office document on the board: a frame in which the document viewer shows the document at
// url; path is the local file it came from.
class OfficeDocumentModel : public ShapeModel
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)

public:
    // 800 x 600 at (0, 0).
    explicit OfficeDocumentModel(QObject* parent = nullptr);

    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    QString url() const { return m_url; }
    void setUrl(const QString& url);

    // Documents are placed, not drawn.
    void addPoint(const QPointF& point) override;
    void toJson(QJsonObject& json) const override;
    bool fromShapeData(const ShapeData& data) override;

signals:
    void urlChanged();

private:
    QString m_path;
    QString m_url;
};
