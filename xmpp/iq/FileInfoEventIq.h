#pragma once

#include "xmpp/iq/HubIq.h"
#include "xmpp/iq/KindFields.h"
#include "xmpp/iq/KindIq.h"

namespace xmpp::iq {

// A file of a workspace was created or replaced: the workspace, the time and the file as its
// "file-info" child describes it. Never sent by a hub, so it keeps the wrapper-only writer.
class FileInfoEventIq : public KindIq<HubIq, FileInfoEventIq, Written::WrapperOnly>, public WorkspaceIdField
{
public:
    qint64 creationTs() const { return m_creationTs; }
    void setCreationTs(qint64 creationTs) { m_creationTs = creationTs; }
    QString uuid() const { return m_uuid; }
    void setUuid(const QString& uuid) { m_uuid = uuid; }
    // Percent-encoded UTF-8 as the hub server sends it; the receiver decodes it.
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    QString mimeType() const { return m_mimeType; }
    void setMimeType(const QString& mimeType) { m_mimeType = mimeType; }
    qint64 fileSize() const { return m_fileSize; }
    void setFileSize(qint64 fileSize) { m_fileSize = fileSize; }
    QString md5sum() const { return m_md5sum; }
    void setMd5sum(const QString& md5sum) { m_md5sum = md5sum; }

protected:
    explicit FileInfoEventIq(const char* element)
        : KindIq(element, QXmppIq::Get)
    {
    }

    static bool isKind(const QDomElement& iq, const char* element) { return HubIq::isKind(iq, element, { "workspace-id", "creation-ts" }); }

private:
    friend KindIq;
    template <typename Self, typename Io>
    static void fields(Self& self, Io&& io)
    {
        io("workspace-id", self.m_workspaceId);
        io("creation-ts", self.m_creationTs);
        io.child("file-info", [&self](auto&& file) {
            file("uuid", self.m_uuid);
            file("name", self.m_name);
            file("url", self.m_url);
            file("mime-type", self.m_mimeType);
            file("file-size", self.m_fileSize);
            file("md5sum", self.m_md5sum);
        });
    }

    qint64 m_creationTs = 0;
    QString m_uuid;
    QString m_name;
    QString m_url;
    QString m_mimeType;
    qint64 m_fileSize = 0;
    QString m_md5sum;
};

} // namespace xmpp::iq
