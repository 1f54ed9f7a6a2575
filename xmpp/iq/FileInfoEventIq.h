#pragma once

#include "xmpp/iq/HubIq.h"

namespace xmpp::iq {

// A file of a workspace was created or replaced: the workspace, the time and the file as its
// "file-info" child describes it. Never sent by a hub, so it keeps the wrapper-only writer.
class FileInfoEventIq : public HubIq
{
public:
    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& workspaceId) { m_workspaceId = workspaceId; }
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
    explicit FileInfoEventIq(const char* element);

    static bool isKind(const QDomElement& iq, const char* element);
    void parseElementFromChild(const QDomElement& element) override;

private:
    const char* m_element;
    QString m_workspaceId;
    qint64 m_creationTs = 0;
    QString m_uuid;
    QString m_name;
    QString m_url;
    QString m_mimeType;
    qint64 m_fileSize = 0;
    QString m_md5sum;
};

} // namespace xmpp::iq
