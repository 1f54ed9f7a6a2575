#pragma once

#include "xmpp/iq/HubIq.h"

namespace xmpp::iq {

// The file stanzas that name a workspace and a file only: the "close-file" request (which this
// hub writes) and the deleted, preview-updated and preview-failed events (which it never sends,
// so they keep the wrapper-only writer).
class FileIdIq : public HubIq
{
public:
    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
    QString fileUuid() const { return m_fileUuid; }
    void setFileUuid(const QString& fileUuid) { m_fileUuid = fileUuid; }

protected:
    enum class Role { Request, Event };
    FileIdIq(const char* element, Role role);

    static bool isKind(const QDomElement& iq, const char* element);
    void parseElementFromChild(const QDomElement& element) override;
    void toXmlElementFromChild(QXmlStreamWriter* writer) const override;

private:
    const char* m_element;
    Role m_role;
    QString m_workspaceId;
    QString m_fileUuid;
};

} // namespace xmpp::iq
