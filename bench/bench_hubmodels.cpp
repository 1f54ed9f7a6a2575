// The hub's list models on the GUI thread: 1,000 workspaces built from their records and listed
// behind the screens' sorted and filtered view, sorted by each of the screens' orders and
// filtered by a search text; 1,000 documents inserted into the document list behind its sorted
// view, as the controller adds them while uploads run. Medians of five rounds, in milliseconds of
// wall time on the GUI thread (the models do all their work there); the loads also as the GUI
// thread's processor time, which other programs on a shared machine disturb less.

#include "bench/BenchSupport.h"
#include "hub/DocumentModelList.h"
#include "hub/DocumentSortProxyModel.h"
#include "hub/HubWorkspaceModelList.h"
#include "hub/WorkspacesFilterProxyModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr int kWorkspaces = 1000;
constexpr int kDocuments = 1000;
constexpr int kRounds = 5;
const QString ownHub = QStringLiteral("1001");

double elapsedMs(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The calling thread's processor time.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void flushDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A workspace as the list control builds it from a record: its values, two hubs present and
// three boards.
void buildWorkspace(HubWorkspaceModel& model, int n)
{
    model.setUuid(QStringLiteral("{6c1f2a8e-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
    model.setDraft(n % 10 == 0);
    model.setTittle(QStringLiteral("%1 workspace %2").arg(n % 3 == 0 ? "Quarterly" : n % 3 == 1 ? "design" : "Retro").arg(n));
    model.setDescription(QStringLiteral("Board of the team, number %1").arg(n));
    model.setCreationTs(1700000000000LL + qint64(n) * 7919 % 100000 * 1000);
    model.setLastModificationTs(1700000000000LL + qint64(n) * 104729 % 1000000 * 1000);
    model.setWidth(3840);
    model.setHeight(2160);
    model.setOwnerId(n % 4 == 0 ? ownHub : QStringLiteral("2002"));
    model.setOwnerName(QStringLiteral("Room"));
    model.setOwnerUserId(QStringLiteral("user"));
    for (int hub = 0; hub < 2; ++hub) {
        HubPresence presence;
        presence.setHubId(QString::number(3000 + (n + hub) % 50));
        presence.setHubName(QStringLiteral("Room %1").arg(hub));
        model.updatePresence(presence.hubId(), presence);
    }
    for (int page = 1; page <= 3; ++page) {
        HubBoardModel board;
        board.setUuid(QStringLiteral("board-%1-%2").arg(n).arg(page));
        board.setName(QStringLiteral("Board %1").arg(page));
        board.setPosition(page);
        model.addBoard(&board);
    }
}

void benchWorkspaces()
{
    QVector<double> load, loadCpu, listed, sortTitle, sortCreated, filter, clearFilter;
    for (int round = 0; round < kRounds; ++round) {
        HubWorkspaceModelList list;
        WorkspacesFilterProxyModel proxy(ownHub);
        // As the workspace list control sets it up: newest modification first.
        proxy.setSourceModel(&list);
        proxy.setFilterRole(HubWorkspaceModelList::TitleRole);
        proxy.setSortRole(HubWorkspaceModelList::LastModificationTsRole);
        proxy.setSortOrder(true);

        QElapsedTimer timer;
        QElapsedTimer adding;
        qint64 addingNs = 0;
        const double cpuStart = threadCpuMs();
        timer.start();
        for (int n = 0; n < kWorkspaces; ++n) {
            HubWorkspaceModel record;
            buildWorkspace(record, n);
            adding.start();
            list.addWorkspace(record);
            addingNs += adding.nsecsElapsed();
        }
        flushDeletions();
        load.append(elapsedMs(timer));
        loadCpu.append(threadCpuMs() - cpuStart);
        listed.append(addingNs / 1e6);

        timer.restart();
        proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
        proxy.setSortRole(HubWorkspaceModelList::TitleRole);
        proxy.setSortOrder(false);
        sortTitle.append(elapsedMs(timer));

        timer.restart();
        proxy.setSortRole(HubWorkspaceModelList::CreationTsRole);
        proxy.setSortOrder(true);
        sortCreated.append(elapsedMs(timer));

        timer.restart();
        proxy.setFilterString(QStringLiteral("quarterly"));
        filter.append(elapsedMs(timer));
        if (proxy.rowCount() == 0) {
            std::fprintf(stderr, "bench_hubmodels: the filter found nothing\n");
            std::exit(1);
        }

        timer.restart();
        proxy.setFilterString(QString());
        clearFilter.append(elapsedMs(timer));
    }
    flushDeletions();
    // From the records to the sorted view, as the workspace list control will do it; then the
    // list's share of it (its copies, the index and the view's insertions).
    BenchSupport::print("workspaces_load_1000_ms", BenchSupport::percentile(load, 0.5), "ms");
    BenchSupport::print("workspaces_load_1000_cpu_ms", BenchSupport::percentile(loadCpu, 0.5), "ms");
    BenchSupport::print("workspaces_listed_1000_ms", BenchSupport::percentile(listed, 0.5), "ms");
    BenchSupport::print("workspaces_sort_title_1000_ms", BenchSupport::percentile(sortTitle, 0.5), "ms");
    BenchSupport::print("workspaces_sort_created_1000_ms", BenchSupport::percentile(sortCreated, 0.5), "ms");
    BenchSupport::print("workspaces_filter_1000_ms", BenchSupport::percentile(filter, 0.5), "ms");
    BenchSupport::print("workspaces_filter_cleared_1000_ms", BenchSupport::percentile(clearFilter, 0.5), "ms");
}

void benchDocuments()
{
    QVector<double> insert, insertCpu, clear;
    for (int round = 0; round < kRounds; ++round) {
        DocumentModelList list;
        DocumentSortProxyModel proxy;
        proxy.setDocumentModelList(&list);
        list.setSortProxy(&proxy);

        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        for (int n = 0; n < kDocuments; ++n) {
            DocumentModel document;
            document.setFileUid(QStringLiteral("{0b7e2c4a-0000-4000-8000-%1}").arg(n, 12, 10, QLatin1Char('0')));
            document.setName(QStringLiteral("Document %1.pdf").arg(n));
            document.setMimeType(QStringLiteral("pdf"));
            document.setSize(1048576 + n);
            document.setCreationTs(1700000000000LL + qint64(n) * 7919 % 100000 * 1000);
            // A fifth of them waiting for their upload.
            document.setState(n % 5 == 0 ? DocumentModel::DOCUMENT_STATE_WAITING : DocumentModel::DOCUMENT_STATE_UPLOADED);
            list.addDocument(document, true);
        }
        insert.append(elapsedMs(timer));
        insertCpu.append(threadCpuMs() - cpuStart);

        timer.restart();
        list.clearDocuments();
        flushDeletions();
        clear.append(elapsedMs(timer));
    }
    BenchSupport::print("documents_insert_1000_ms", BenchSupport::percentile(insert, 0.5), "ms");
    BenchSupport::print("documents_insert_1000_cpu_ms", BenchSupport::percentile(insertCpu, 0.5), "ms");
    BenchSupport::print("documents_clear_1000_ms", BenchSupport::percentile(clear, 0.5), "ms");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    benchWorkspaces();
    benchDocuments();
    return 0;
}
