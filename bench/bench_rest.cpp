// REST requests per second through the client's frame (request object, token, TLS, fresh cookie
// store, dispatch to the response object, records parsed) against the cloud stand-in on loopback:
// one request at a time, and several in flight; a PUT and a POST with small bodies beside a GET.
// Qt writes a request's headers and body apart; without TCP_NODELAY on the connection the body
// would wait for the peer's delayed acknowledgement of the headers (about 40 ms a request).
// Each figure is the median of three runs, printed as "name value unit".
#include "bench/BenchSupport.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/AddItemResponse.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "network/rest/responses/ListWorkspacesResponse.h"
#include "network/rest/responses/RefreshLoginResponse.h"
#include "tests/common/CloudClientSettings.h"
#include "tests/common/CloudStandIn.h"
#include "tests/common/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Sends total requests keeping inFlight of them running; returns requests per second, or -1
// when one failed. send starts one request and calls its argument with the outcome.
double requestsPerSecond(const std::function<void(std::function<void(bool)>)>& send, int total, int inFlight)
{
    int started = 0;
    int finished = 0;
    bool failed = false;
    QEventLoop loop;
    std::function<void()> startOne = [&]() {
        ++started;
        send([&](bool ok) {
            failed = failed || !ok;
            if (++finished == total)
                loop.quit();
            else if (started < total)
                startOne();
        });
    };
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < inFlight && started < total; ++i)
        startOne();
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return failed ? -1.0 : total / seconds;
}

// A token refresh: a PUT with a small body.
void refresh(Plovant::PlovantAPI& api, const QString& token, std::function<void(bool)> done)
{
    Plovant::RefreshLoginResponse* response = api.refreshLogin(token);
    // The client deletes the response after its answer.
    auto finish = [done](bool ok) { done(ok); };
    QObject::connect(response, &Plovant::RefreshLoginResponse::refreshLoginOk, [finish](QString, int) { finish(true); });
    QObject::connect(response, &Plovant::RefreshLoginResponse::refreshLoginError, [finish](int) { finish(false); });
}

// The workspace list: a GET whose answer is parsed into records.
void list(Plovant::PlovantAPI& api, std::function<void(bool)> done)
{
    Plovant::ListWorkspacesResponse* response = api.listWorkspaces();
    // The client deletes the response after its answer.
    auto finish = [done](bool ok) { done(ok); };
    QObject::connect(response, &Plovant::ListWorkspacesResponse::workspacesRetrieved, [finish](auto) { finish(true); });
    QObject::connect(response, &Plovant::ListWorkspacesResponse::errorRetrievingWorkspaces, [finish](int) { finish(false); });
}

// An added item: a POST with a small body, as every stored board change.
void add(Plovant::PlovantAPI& api, const QString& workspace, const QString& board, std::function<void(bool)> done)
{
    Plovant::AddItemResponse* response = api.addItem(workspace, board, QStringLiteral("{\"type\":1}"));
    QObject::connect(response, &Plovant::AddItemResponse::itemAdded, [done](bool ok, Plovant::BoardItemCreationResponse) { done(ok); });
}

// The median of three runs.
double medianOfThree(const std::function<double()>& run)
{
    return BenchSupport::median(std::vector<double> { run(), run(), run() });
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::instance();
    QCoreApplication app(argc, argv);
    CloudStandIn standIn;
    if (!standIn.start()) {
        std::fprintf(stderr, "cannot start the cloud stand-in: %s\n", qPrintable(standIn.errorText()));
        return 1;
    }
    // The warnings of failed requests would only slow the figures down.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    Plovant::PlovantAPI api(cloudClientSettings(standIn));
    const QString token = standIn.issueToken();
    api.setApiToken(token);
    QString workspace;
    QString board;
    for (int i = 0; i < 5; ++i) {
        Plovant::CreateWorkspaceResponse* created = api.createWorkspace(QStringLiteral("Workspace %1").arg(i), QString(), 1920, 1080);
        QEventLoop wait;
        QObject::connect(created, &Plovant::CreateWorkspaceResponse::workspaceCreated, &wait, [&](const Plovant::HubWorkspaceInfo& made) {
            workspace = made.uuid();
            board = made.boards().value(0).uuid();
            wait.quit();
        });
        QObject::connect(created, &Plovant::CreateWorkspaceResponse::errorCreatingWorkspace, &wait, &QEventLoop::quit);
        wait.exec();
    }
    auto refreshes = [&](std::function<void(bool)> done) { refresh(api, token, done); };
    auto lists = [&](std::function<void(bool)> done) { list(api, done); };
    auto adds = [&](std::function<void(bool)> done) { add(api, workspace, board, done); };
    requestsPerSecond(refreshes, 20, 1); // connections and TLS sessions warm up

    const int total = 200;
    const struct {
        const char* name;
        std::function<void(std::function<void(bool)>)> send;
    } kinds[] = {
        { "rest_put_token_refresh", refreshes },
        { "rest_post_add_item", adds },
        { "rest_get_workspace_list", lists },
    };
    for (int inFlight : { 1, 4, 16 }) {
        for (const auto& kind : kinds) {
            const double figure = medianOfThree([&]() {
                standIn.clearRequests();
                return requestsPerSecond(kind.send, total, inFlight);
            });
            BenchSupport::print(QStringLiteral("%1_%2_in_flight").arg(QLatin1String(kind.name)).arg(inFlight), figure, "requests/s",
                                0);
        }
    }
    return 0;
}
