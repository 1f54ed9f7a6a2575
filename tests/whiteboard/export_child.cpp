// One export in a process whose files may not grow beyond a given size, as on a full disk: every
// write past it fails with EFBIG instead of killing the process.
//
//   export_child <bytes> png <target> <width> <height>   the test board as a PNG picture
//   export_child <bytes> pdf <target> [picture...]       the pictures, one a page, or the test board
//   export_child <bytes> snapshot <target> <width> <height>  the test board written as the canvas
//                                                          writes its snapshot
//
// <bytes> "none" sets no limit.
// It prints one line, "completed <path>", "failed <reason>" or "canceled", and exits with 0 once
// the exporter has reported.
#include "tests/whiteboard/ExportBoard.h"
#include "whiteboard/export/ExportRun.h"
#include "whiteboard/export/ImageExporter.h"
#include "whiteboard/export/PDFExporter.h"

#include <QGuiApplication>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

bool limitFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = bytes;
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void report(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

template<typename Exporter>
void reportEnd(Exporter* exporter)
{
    QObject::connect(exporter, &Exporter::completed, [](const QString& path) { report("completed " + path); });
    QObject::connect(exporter, &Exporter::failed, [exporter] { report("failed " + exporter->errorString()); });
    QObject::connect(exporter, &Exporter::canceled, [] { report(QStringLiteral("canceled")); });
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool limited = arguments.value(1) != QLatin1String("none");
    bool sized = !limited;
    const qulonglong bytes = limited ? arguments.value(1).toULongLong(&sized) : 0;
    const QString kind = arguments.value(2);
    const QUrl target = QUrl::fromLocalFile(arguments.value(3));
    const bool sizedKind = kind == "png" || kind == "snapshot";
    if (!sized || arguments.size() < 4 || (sizedKind && arguments.size() != 6) || (!sizedKind && kind != "pdf")) {
        std::fprintf(stderr, "usage: export_child <bytes>|none png|snapshot <target> <width> <height> | <bytes> pdf <target> [picture...]\n");
        return 2;
    }

    ImageExporter png;
    PDFExporter pdf;
    // Only the export's own files meet the limit.
    if (limited && !limitFileSize(rlim_t(bytes))) {
        std::perror("setrlimit");
        return 2;
    }
    if (kind == "snapshot") {
        const QImage image = ExportBoard::board().render(QSize(arguments.at(4).toInt(), arguments.at(5).toInt()));
        const QString error = savePngFile(target.toLocalFile(), image);
        report(error.isEmpty() ? "completed " + target.toLocalFile() : "failed " + error);
        return 0;
    }
    if (kind == "png") {
        reportEnd(&png);
        png.setBoard(ExportBoard::board());
        png.setTargetSize(QSize(arguments.at(4).toInt(), arguments.at(5).toInt()));
        png.run(false, target);
    } else {
        reportEnd(&pdf);
        const QStringList pictures = arguments.mid(4);
        if (pictures.isEmpty())
            pdf.runBoards(target, { ExportBoard::board() });
        else
            pdf.run(false, target, pictures);
    }
    return app.exec();
}
