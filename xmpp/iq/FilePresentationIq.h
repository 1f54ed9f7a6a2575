#pragma once

#include "xmpp/iq/HubSignalingIq.h"

namespace xmpp::iq {

// The file invitation and presentation kinds between two hubs: the sender's hub name and the
// workspace, id and name of the file, all four required.
class FilePresentationIq : public HubSignalingIq
{
public:
    QString hubName() const { return m_hubName; }
    void setHubName(const QString& hubName) { m_hubName = hubName; }
    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString fileUuid() const { return m_fileUuid; }
    void setFileUuid(const QString& fileUuid) { m_fileUuid = fileUuid; }
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

protected:
    explicit FilePresentationIq(const char* element);

    static bool isKind(const QDomElement& iq, const char* element);
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    const char* m_element;
    QString m_hubName;
    QString m_workspaceId;
    QString m_fileUuid;
    QString m_fileName;
};

} // namespace xmpp::iq
