#pragma once

// What the tests that show web pages share (they link Qt5::WebEngine and Qt5::Widgets): their
// main, in place of TESSARY_TEST_MAIN,
//   int main(int argc, char* argv[]) { return webEngineTestMain<TestObject>(argc, argv, [] { ... }); }
// and the office-document page server.

#include "tests/common/CloudStandIn.h"
#include "tests/common/PeerProcess.h"
#include "tests/common/TestEnvironment.h"
#include "tests/common/WebEngineSandbox.h"
#include "tests/common/WebEngineTrust.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QtWebEngine/qtwebengineglobal.h>

// The private environment, then the web engine set up before the application object exists (no
// sandbox as root, no GPU, shared GL contexts) and the test PKI's CA trusted before the first
// page, then registerTypes() (the test's QML types), then the test.
template <typename TestObject>
int webEngineTestMain(int argc, char* argv[], void (*registerTypes)())
{
    TestEnvironment::instance();
    WebEngineSandbox::allowRootHere();
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    // The engine reads the trusted CAs when it first needs them.
    if (!CloudStandIn::ensurePki() || !trustTestAuthorityInWebEngine()) {
        qCritical("Cannot make the test PKI or trust its CA (certutil, Debian package libnss3-tools)");
        return 1;
    }
    registerTypes();
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

// Starts the office-document page server (tests/peers/documentpage) with the test PKI and a copy
// of Qt's qwebchannel.js in folder, which its pages load; false, with a warning, when it cannot.
inline bool startDocumentPages(PeerProcess& pages, const QString& folder)
{
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!channelScript.open(QIODevice::ReadOnly)) {
        qWarning("Qt's qwebchannel.js is not in the resources");
        return false;
    }
    const QString scriptPath = folder + QStringLiteral("/qwebchannel.js");
    QFile copy(scriptPath);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(channelScript.readAll()) < 0 || !copy.flush()) {
        qWarning("Cannot write %s", qPrintable(scriptPath));
        return false;
    }
    copy.close();
    if (pages.start(sourceTree() + QStringLiteral("/tests/peers/documentpage/server.js"),
                    { QStringLiteral("--pki"), CloudStandIn::pkiFolder(), QStringLiteral("--channel-script"), scriptPath }))
        return true;
    qWarning("The document page server did not start: %s", qPrintable(pages.errorText()));
    return false;
}
