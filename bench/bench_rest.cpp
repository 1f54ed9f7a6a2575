// REST requests per second through the client's frame (request object, token, TLS, fresh cookie
// store, dispatch to the response object) against the cloud stand-in on loopback: one request at
// a time, and several in flight. A refresh is a PUT with a body: Qt writes the headers and the
// body apart, so each such request also waits for the peer's delayed acknowledgement.
#include "CloudClientSettings.h"
#include "CloudStandIn.h"
#include "PlovantAPI.h"
#include "TestEnvironment.h"
#include "responses/RefreshLoginResponse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

namespace {

// Sends total token refreshes keeping inFlight of them running; returns requests per second,
// or -1 when one failed.
double refreshesPerSecond(Plovant::PlovantAPI& api, const QString& token, int total, int inFlight)
{
    int started = 0;
    int finished = 0;
    bool failed = false;
    QEventLoop loop;
    std::function<void()> startOne = [&]() {
        ++started;
        Plovant::RefreshLoginResponse* response = api.refreshLogin(token);
        auto done = [&, response](bool ok) {
            failed = failed || !ok;
            response->disconnect();
            response->deleteLater();
            if (++finished == total)
                loop.quit();
            else if (started < total)
                startOne();
        };
        QObject::connect(response, &Plovant::RefreshLoginResponse::refreshLoginOk, [done](QString, int) { done(true); });
        QObject::connect(response, &Plovant::RefreshLoginResponse::refreshLoginError, [done](int) { done(false); });
    };
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < inFlight && started < total; ++i)
        startOne();
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return failed ? -1.0 : total / seconds;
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
    refreshesPerSecond(api, token, 20, 1); // connections and TLS sessions warm up

    const int total = 200;
    for (int inFlight : { 1, 4, 16 }) {
        standIn.clearRequests();
        const double rate = refreshesPerSecond(api, token, total, inFlight);
        std::printf("REST token refreshes, %2d in flight: %8.0f requests/s (%d requests)\n", inFlight, rate, total);
    }
    return 0;
}
