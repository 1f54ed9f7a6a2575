#pragma once

#include "xmpp/iq/HubInfo.h"
#include "xmpp/iq/HubIq.h"

#include <QList>

namespace xmpp::iq {

// "open-file": this hub opens a file; the answer lists the hubs that have it open in "presence".
class OpenFileIq : public HubIq
{
public:
    OpenFileIq();

    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString fileUuid() const { return m_fileUuid; }
    void setFileUuid(const QString& fileUuid) { m_fileUuid = fileUuid; }
    QList<HubInfo> presence() const { return m_presence; }
    void setPresence(const QList<HubInfo>& presence) { m_presence = presence; }

    static bool isOpenFileIq(const QDomElement& iq);

protected:
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    QString m_workspaceId;
    QString m_fileUuid;
    QList<HubInfo> m_presence;
};

} // namespace xmpp::iq
