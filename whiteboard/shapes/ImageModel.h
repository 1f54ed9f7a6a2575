#pragma once

#include "whiteboard/shapes/ShapeModel.h"
#include "whiteboard/shapes/ShapeServices.h"

#include <QSize>

class QImageReader;
class WorkerExecutor;

// A picture: the local file that holds it and, once it is stored in the service, the address
// it is downloaded from. Its JSON carries the address when there is one, else the local path.
class ImageModel : public ShapeModel
{
    Q_OBJECT

public:
    // A path to a picture file gives the model the picture's pixel size and marks it loaded.
    // Without services the model uses the process-wide ones.
    explicit ImageModel(const QString& path, QObject* parent = nullptr);
    explicit ImageModel(QObject* parent = nullptr);
    ImageModel(const ShapeServices& services, const QString& path, QObject* parent = nullptr);
    explicit ImageModel(const ShapeServices& services, QObject* parent = nullptr);
    // Drops a decoding that has not started, waits for one that has, and emits imageDeleted.
    ~ImageModel() override;

    QString path() const { return m_path; }
    QString url() const { return m_url; }
    // Records the pair in the picture cache when the model has a local file.
    void setUrl(const QString& url);
    // False from load until imageLoaded.
    bool isLoaded() const { return m_loaded; }
    // The decoded file that the painter draws; empty until a picture decoded.
    QString picture() const { return m_picture; }

    // Reads the picture at path on a borrowed worker thread; imageLoaded follows on the model's
    // thread, with the picture's pixel size set when it decoded. An empty path is loaded at once.
    void load(const QString& path);

    // The largest picture decoded, judged on the size its header declares before anything is
    // decoded: 16384 pixels a side and 64 Mi pixels in all (256 MiB as 32-bit pixels). Pictures
    // come from other hubs; a few bytes of compressed data can declare billions of pixels.
    static constexpr int maxPictureSide = 16384;
    static constexpr qint64 maxPicturePixels = 64LL * 1024 * 1024;
    // The pixel size the file's header declares when it is a regular file holding a picture
    // within those limits; otherwise an invalid size, and why in *problem.
    static QSize acceptablePictureSize(const QString& path, QString* problem = nullptr);
    // The pixel size the header declares, whatever it is; invalid for anything but a picture.
    static QSize declaredPictureSize(const QString& path);
    // Pictures are raster only: PNG, JPEG, GIF or BMP, told by the file's first bytes, never by
    // its name. Qt reads other formats too, among them SVG drawings, which draw whatever file or
    // pipe of this hub they name and unpack pictures of any size; those are never read. The
    // format the content names ("png", "jpeg", "gif", "bmp"), or empty.
    static QByteArray pictureFormat(const QString& path);
    // Opens reader on path for that format alone (no other reader is tried); a path of any other
    // content leaves the reader with nothing it can read.
    static void openPicture(QImageReader& reader, const QString& path);

    // Pictures are placed, not drawn.
    void addPoint(const QPointF& point) override;
    void toJson(QJsonObject& json) const override;
    bool fromShapeData(const ShapeData& data) override;

signals:
    void imageLoaded();
    void imageDeleted();

private:
    void _placeDefaults();
    // Runs on the model's thread once the worker has read the file of load number serial.
    void _loadFinished(quint64 serial, const QString& path, const QSize& pixels);
    Q_INVOKABLE void emitImageLoaded();

    ShapeServices m_services;
    QString m_path;
    QString m_url;
    QString m_picture;
    bool m_loaded = false;
    WorkerExecutor* m_worker = nullptr;
    quint64 m_loadSerial = 0;
    int m_pendingLoads = 0;
};
