#pragma once

#include "ShapeModel.h"

// A picture: the local file that holds it and, once it is stored in the service, the address
// it is downloaded from. Its JSON carries the address when there is one, else the local path.
class ImageModel : public ShapeModel
{
    Q_OBJECT

public:
    // A path to a picture file gives the model the picture's pixel size and marks it loaded.
    explicit ImageModel(const QString& path, QObject* parent = nullptr);
    explicit ImageModel(QObject* parent = nullptr);

    QString path() const { return m_path; }
    QString url() const { return m_url; }
    bool isLoaded() const { return m_loaded; }

    // Pictures are placed, not drawn.
    void addPoint(const QPointF& point) override;
    void toJson(QJsonObject& json) const override;
    bool fromJson(const QJsonObject& json) override;

private:
    void _placeDefaults();

    QString m_path;
    QString m_url;
    bool m_loaded = false;
};
