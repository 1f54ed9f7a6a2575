#pragma once

#include "xmpp/iq/HubSignalingIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// The file invitation and presentation kinds between two hubs: the sender's hub name and the
// workspace, id and name of the file, all four required.
class FilePresentationIq : public KindIq<HubSignalingIq, FilePresentationIq>,
                           public HubNameField, public WorkspaceIdField, public FileUuidField
{
public:
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

protected:
    using KindIq::KindIq;

    static bool isKind(const QDomElement& iq, const char* element)
    {
        return HubSignalingIq::isKind(iq, element, { "hub-name", "workspace-id", "file-uuid", "file-name" });
    }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("hub-name", self.m_hubName);
        io("workspace-id", self.m_workspaceId);
        io("file-uuid", self.m_fileUuid);
        io("file-name", self.m_fileName);
    }

    QString m_fileName;
};

} // namespace xmpp::iq
