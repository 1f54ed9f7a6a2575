#pragma once

#include "tests/common/HubComponentStandIn.h"
#include "tests/common/ProsodyServer.h"
#include "xmpp/XMPPClient.h"
#include "xmpp/XMPPConstants.h"

#include <QMetaType>
#include <QSignalSpy>
#include <QString>

// The stanza types travel by value in signals; the spies need them known to the meta-type system.
Q_DECLARE_METATYPE(xmpp::iq::HubInfo)
Q_DECLARE_METATYPE(QList<xmpp::iq::HubInfo>)
Q_DECLARE_METATYPE(xmpp::iq::BoardOrder)
Q_DECLARE_METATYPE(QList<xmpp::iq::BoardOrder>)
Q_DECLARE_METATYPE(xmpp::iq::GetHubJidIq)
Q_DECLARE_METATYPE(xmpp::iq::OpenWorkspaceIq)
Q_DECLARE_METATYPE(xmpp::iq::JoinWorkspaceIq)
Q_DECLARE_METATYPE(xmpp::iq::LeaveWorkspaceIq)
Q_DECLARE_METATYPE(xmpp::iq::OpenBoardIq)
Q_DECLARE_METATYPE(xmpp::iq::CloseBoardIq)
Q_DECLARE_METATYPE(xmpp::iq::OpenFileIq)
Q_DECLARE_METATYPE(xmpp::iq::CloseFileIq)
Q_DECLARE_METATYPE(xmpp::iq::ItemCreatedIq)
Q_DECLARE_METATYPE(xmpp::iq::ItemUpdatedIq)
Q_DECLARE_METATYPE(xmpp::iq::WorkspaceJoinedIq)
Q_DECLARE_METATYPE(xmpp::iq::CallToHubIq)

namespace xmpptest {

inline const QString kPassword = QStringLiteral("test-xmpp-password");

inline void registerTypes()
{
    qRegisterMetaType<xmpp::iq::HubInfo>();
    qRegisterMetaType<QList<xmpp::iq::HubInfo>>();
    qRegisterMetaType<xmpp::iq::BoardOrder>();
    qRegisterMetaType<QList<xmpp::iq::BoardOrder>>();
    qRegisterMetaType<xmpp::iq::GetHubJidIq>();
    qRegisterMetaType<xmpp::iq::OpenWorkspaceIq>();
    qRegisterMetaType<xmpp::iq::JoinWorkspaceIq>();
    qRegisterMetaType<xmpp::iq::LeaveWorkspaceIq>();
    qRegisterMetaType<xmpp::iq::OpenBoardIq>();
    qRegisterMetaType<xmpp::iq::CloseBoardIq>();
    qRegisterMetaType<xmpp::iq::OpenFileIq>();
    qRegisterMetaType<xmpp::iq::CloseFileIq>();
    qRegisterMetaType<xmpp::iq::ItemCreatedIq>();
    qRegisterMetaType<xmpp::iq::ItemUpdatedIq>();
    qRegisterMetaType<xmpp::iq::WorkspaceJoinedIq>();
    qRegisterMetaType<xmpp::iq::CallToHubIq>();
}

inline QString fullJid(const QString& user, const QString& resource)
{
    return user + QLatin1Char('@') + QLatin1String(ProsodyServer::domain) + QLatin1Char('/') + resource;
}

// Logs a client in to the test server and waits for the outcome.
inline bool logIn(xmpp::XMPPClient& client, const ProsodyServer& server, const QString& user, const QString& resource,
                  const QString& password = kPassword)
{
    client.setCaCertificates(ProsodyServer::caCertificates());
    QSignalSpy connected(&client, &xmpp::XMPPClient::connected);
    QSignalSpy failed(&client, &xmpp::XMPPClient::loginFail);
    if (!client.login(QStringLiteral("127.0.0.1"), server.clientPort(), user, QLatin1String(ProsodyServer::domain), resource,
                      password))
        return false;
    for (int i = 0; i < 200 && connected.isEmpty() && failed.isEmpty(); ++i)
        connected.wait(100);
    return connected.count() == 1;
}

} // namespace xmpptest
