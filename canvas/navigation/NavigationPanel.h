#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QString>

class IShape;
class ImageExporter;
class MoxelApiListenerImpl;
class VisibleAreaItem;
class WhiteboardCanvas;

// A small picture of the whole open board with a frame over the part shown on screen. The
// canvas manager makes one per opened board and registers its listener with the board's canvas,
// so that every change of the board's content renders a new picture (ImageExporter, at the
// panel's size). The canvas screen writes the frame's place and size in panel coordinates.
//
// Pictures are PNG files in the program's private temporary folder; the panel removes the one it
// no longer shows, and only files of its own in that folder. An export still running when the
// panel goes is cancelled and its file removed. GUI thread only.
class NavigationPanel : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QPointF visibleAreaPos READ visibleAreaPos WRITE setVisibleAreaPos NOTIFY visibleAreaChanged)
    Q_PROPERTY(QSizeF visibleAreaSize READ visibleAreaSize WRITE setVisibleAreaSize NOTIFY visibleAreaChanged)

public:
    // The file names of the panel's pictures begin with this.
    static const QString pictureNamePrefix;

    // canvas: the board's canvas, not owned; the panel has no parent item until QML gives it one.
    explicit NavigationPanel(WhiteboardCanvas* canvas);
    ~NavigationPanel() override;

    MoxelApiListenerImpl* listener() const { return m_listener; }

    // Renders a new picture of the board, unless the board is still loading. A request while a
    // picture is being made is kept, and one more picture follows that one; so is one while the
    // panel has no size yet, until it gets one.
    Q_INVOKABLE void refreshImage();

    QPointF visibleAreaPos() const;
    // Both setters announce every write, also of an unchanged value.
    void setVisibleAreaPos(const QPointF& pos);
    QSizeF visibleAreaSize() const;
    void setVisibleAreaSize(const QSizeF& size);

    // What the panel shows and does, for the screens and the tests.
    bool isExporting() const { return m_exporter != nullptr; }
    IShape* picture() const { return m_picture; }
    QString picturePath() const { return m_picturePath; }
    VisibleAreaItem* visibleAreaItem() const { return m_visibleArea; }

signals:
    void visibleAreaChanged();
    // A new picture is shown.
    void pictureChanged();

protected:
    // A picture is made at the panel's size: a new size asks for a new picture.
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void _startExport();
    void _exportCompleted(const QString& filePath);
    void _exportEnded();
    void _releaseExporter();
    // Removes a picture file of the panel's own in the private temporary folder; anything else
    // is left where it is.
    static void _removePictureFile(const QString& path);

    MoxelApiListenerImpl* m_listener;
    QPointer<WhiteboardCanvas> m_canvas;
    VisibleAreaItem* m_visibleArea;
    ImageExporter* m_exporter = nullptr;
    // The file the running export writes.
    QString m_exportTarget;
    bool m_refreshPending = false;
    IShape* m_picture = nullptr;
    QString m_picturePath;
};
