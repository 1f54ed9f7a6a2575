#pragma once

#include "xmpp/iq/HubSignalingIq.h"

namespace xmpp::iq {

// A hub opening or closing its window of a file tells the other hub on the board: the workspace
// and the file, no hub name.
class FileWindowIq : public HubSignalingIq
{
public:
    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString fileUuid() const { return m_fileUuid; }
    void setFileUuid(const QString& fileUuid) { m_fileUuid = fileUuid; }

protected:
    explicit FileWindowIq(const char* element);

    static bool isKind(const QDomElement& iq, const char* element);
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    const char* m_element;
    QString m_workspaceId;
    QString m_fileUuid;
};

} // namespace xmpp::iq
