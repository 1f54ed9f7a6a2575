#pragma once

#include "whiteboard/export/BoardSnapshot.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

class ImageExporter;
class PDFExporter;
class WhiteboardCanvas;

// The canvas's way out to files: the board as a PDF or a PNG, the window's snapshot, and the
// desktop capture that comes back onto the board. One PDF and one image export run at a time;
// their exporters are children of the canvas, so that a running export is cancelled and waited for
// when the canvas goes. The canvas's slots and signals of these exports stay the canvas's.
class CanvasExports
{
public:
    explicit CanvasExports(WhiteboardCanvas& canvas);

    // What the exporters draw: a copy of the board's shapes, taken here on the GUI thread.
    BoardSnapshot boardSnapshot() const;
    void saveSnapshot(const QUrl& target);
    void saveAsPDF(const QUrl& target, const QStringList& source);
    void cancelExportToPDF();
    // The PDF export ended (completed, failed or cancelled): its exporter goes.
    void releasePdfExporter();
    void saveAsImage(const QSize& targetSize, const QString& identifier, const QUrl& target);
    void attachDesktopScreenshot();
    // The desktop capture's end: a captured file is placed on the board, centred in view.
    void desktopCaptured(bool result, const QString& filePath);
    // Ends the capture thread and waits for it (the canvas goes).
    void stopDesktopCapture();

    PDFExporter* pdfExporter() const { return m_pdfExporter; }
    ImageExporter* imageExporter() const { return m_imageExporter; }

private:
    void _takeSnapshot(const QString& path);
    void _finishImageExport(const QString& filePath, const QString& identifier);

    WhiteboardCanvas& m_canvas;
    QThread m_screenshotThread;
    QPointer<PDFExporter> m_pdfExporter;
    QPointer<ImageExporter> m_imageExporter;
};
