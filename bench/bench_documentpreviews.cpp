// Opening the previews of a 20-page document as the document panel does, against the cloud
// stand-in through the real hub controller: the preview info with the first page, then each next
// page asked for once the one before is there (the preview's arrow pressed at once). Prints the
// time until the first page is shown, until all 20 are, and the GUI thread's longest stall.

#include "bench/BenchSupport.h"
#include "hub/DocumentModel.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "tests/common/TestEnvironment.h"
#include "tests/hub/HubPeers.h"
#include "tests/hub/TestHub.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Brings up local peers, signs a hub in against them and creates one workspace, then in each round
// uploads a fresh document and walks through its pages. Each step blocks in runUntil or a signal
// spy's wait, which run the event loop so that replies can arrive, and the next step starts only
// when its condition holds. A failed step returns 1 at once, and since figures are printed only
// after the last round, an incomplete run prints none.
constexpr int pageCount = 20;
constexpr int rounds = 3;

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QCoreApplication application(argc, argv);
    HubPeers peers;
    QString error;
    if (!peers.start(&error)) {
        std::fprintf(stderr, "bench_documentpreviews: %s\n", qPrintable(error));
        return 1;
    }
    const TestHubAccount account = peers.addHub(QStringLiteral("4001"), QStringLiteral("Alpha"));
    // The number of preview pages comes from this setting, not from the uploaded file, which holds
    // just a header and a comment line.
    peers.cloud().control("POST", "/config", QJsonObject { { "previewPages", pageCount } });
    // Declared after the peers, so it is destroyed before them, while they still exist.
    TestHub hub(peers, account);
    // The spy is connected before login() so that the signal cannot be missed.
    QSignalSpy signedIn(hub.controller.get(), &HubConnectionManager::loginOk);
    hub.controller->login();
    if (!signedIn.wait(15000)) {
        std::fprintf(stderr, "bench_documentpreviews: no sign-in\n");
        return 1;
    }
    QString workspaceId;
    QObject::connect(hub.api->createWorkspace("Bench", "previews", 1920, 1080), &Plovant::CreateWorkspaceResponse::workspaceCreated,
                     [&](const Plovant::HubWorkspaceInfo& info) { workspaceId = info.uuid(); });
    if (!BenchSupport::runUntil([&] { return !workspaceId.isEmpty(); }, 15000)) {
        std::fprintf(stderr, "bench_documentpreviews: no workspace\n");
        return 1;
    }

    QTemporaryDir folder;
    QElapsedTimer clock;
    clock.start();
    BenchSupport::StallMeter stalls(clock);
    QVector<double> firstPages;
    QVector<double> allPages;
    QVector<double> worstStalls;
    for (int round = 0; round < rounds; ++round) {
        // A name of its own for each round, as the document is looked up by name below and must
        // not match the one of an earlier round.
        const QString name = QStringLiteral("report-%1.pdf").arg(round);
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4\n% a document of the benchmark\n") <= 0)
            return 1;
        file.close();
        hub.controller->uploadDocument(folder.path(), name, workspaceId);
        DocumentModel* document = nullptr;
        if (!BenchSupport::runUntil([&] {
                document = hub.documents->documentByName(name);
                return document && document->state() == DocumentModel::DOCUMENT_STATE_UPLOADED;
            })) {
            std::fprintf(stderr, "bench_documentpreviews: the upload did not end\n");
            return 1;
        }
        // From here the document is looked up by this id at each use, so no model pointer is kept
        // across runs of the event loop.
        const QString uid = document->fileUid();
        // A page counts as shown once its local path is filled in; the size test comes first
        // because at() needs a valid index.
        const auto pageShown = [&](int page) {
            DocumentModel* shown = hub.documents->documentByFileUid(uid);
            return shown && shown->pagesLocalPath().size() > page && !shown->pagesLocalPath().at(page).isEmpty();
        };

        stalls.start();
        const qint64 start = clock.nsecsElapsed();
        hub.controller->filePreviewInfo(workspaceId, uid, 0);
        if (!BenchSupport::runUntil([&] { return pageShown(0); })) {
            std::fprintf(stderr, "bench_documentpreviews: the first page did not come\n");
            return 1;
        }
        firstPages.append((clock.nsecsElapsed() - start) / 1e6);
        for (int page = 1; page < pageCount; ++page) {
            DocumentModel* shown = hub.documents->documentByFileUid(uid);
            // Page n needs at least n + 1 addresses, so page 19, the last, needs 20.
            if (!shown || shown->pagesUrl().size() <= page) {
                std::fprintf(stderr, "bench_documentpreviews: no address of page %d\n", page);
                return 1;
            }
            shown->setPreviewCurrentPage(page);
            hub.controller->pagePreview(uid, page, shown->pagesUrl().at(page));
            if (!BenchSupport::runUntil([&] { return pageShown(page); })) {
                std::fprintf(stderr, "bench_documentpreviews: page %d did not come\n", page);
                return 1;
            }
        }
        // Counted from the same start as the first page's time, so it includes it: a first page at
        // 200 ms and 19 more taking 50 ms each give 1150 ms.
        allPages.append((clock.nsecsElapsed() - start) / 1e6);
        worstStalls.append(stalls.stop() / 1e6);
    }

    BenchSupport::print("document_previews_20_pages_first_page_p50", BenchSupport::percentile(firstPages, 0.5), "ms");
    BenchSupport::print("document_previews_20_pages_all_p50", BenchSupport::percentile(allPages, 0.5), "ms");
    BenchSupport::print("document_previews_20_pages_all_max", BenchSupport::percentile(allPages, 1.0), "ms");
    BenchSupport::print("document_previews_gui_stall_max", BenchSupport::percentile(worstStalls, 1.0), "ms");
    return 0;
}
