#pragma once

#include "hub/HubConnectionManager.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "tests/hub/HubPeers.h"
#include "tests/hub/TestHub.h"
#include "tests/network/RestTestSupport.h"
#include "ui/native/LocalFiles.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QVariantMap>

#include <memory>

// A screen of the program over the real hub controller, against the cloud stand-in: the peers
// started once for the test case, one hub ("1001", "Alpha") signed in per test, and a QML host
// made from a test's own source with the context the screens read. Used by the tests that take
// a screen's request all the way to what the service receives.
class ServiceScreenFixture
{
public:
    // Starts the peers and registers the types the screens use; false with the reason in error.
    bool start(QString* error)
    {
        if (!m_peers.start(error))
            return false;
        m_account = m_peers.addHub(QStringLiteral("1001"), QStringLiteral("Alpha"));
        HubConnectionManager::registerQmlType();
        LocalFiles::registerQmlType();
        return true;
    }

    HubPeers& peers() { return m_peers; }
    const TestHubAccount& account() const { return m_account; }

    // A hub of this process signed in at the service (REST only), or null when it was not.
    std::unique_ptr<TestHub> signedInHub()
    {
        auto hub = std::make_unique<TestHub>(m_peers, m_account);
        QSignalSpy signedIn(hub->controller.get(), &HubConnectionManager::loginOk);
        hub->controller->login();
        return signedIn.wait(15000) ? std::move(hub) : nullptr;
    }

    // A new workspace of the hub at the service; empty when it was not made.
    static QString newWorkspace(TestHub& hub, const QString& name)
    {
        const Answer created = answerOf(hub.api->createWorkspace(name, QStringLiteral("made by the test"), 1920, 1080));
        if (created.signal != QByteArray("workspaceCreated"))
            return QString();
        return created.argument(0).value<Plovant::HubWorkspaceInfo>().uuid();
    }

    // The host made from source in an engine whose context has the hub's controller as
    // hubConnectionManager, the logger switched off, and the given properties; null with the
    // component's errors in error.
    static std::unique_ptr<QObject> host(QQmlEngine& engine, TestHub& hub, const char* source, const QString& name,
                                         const QVariantMap& properties, QString* error)
    {
        QQmlContext* context = engine.rootContext();
        context->setContextProperty(QStringLiteral("LOGGER_CONFIG"), QVariantMap { { QStringLiteral("enable"), false } });
        context->setContextProperty(QStringLiteral("hubConnectionManager"), hub.controller.get());
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            context->setContextProperty(it.key(), it.value());
        QQmlComponent component(&engine);
        component.setData(source, QUrl(QStringLiteral("qrc:/") + name + QStringLiteral(".qml")));
        std::unique_ptr<QObject> made(component.create());
        if (!made && error)
            *error = component.errorString();
        return made;
    }

private:
    HubPeers m_peers;
    TestHubAccount m_account;
};
