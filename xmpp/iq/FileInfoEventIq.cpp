#include "xmpp/iq/FileInfoEventIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

FileInfoEventIq::FileInfoEventIq(const char* element)
    : HubIq(QXmppIq::Get, QDateTime::currentDateTime())
    , m_element(element)
{
}

bool FileInfoEventIq::isKind(const QDomElement& iq, const char* element)
{
    return HubIq::isKind(iq, element, { "workspace-id", "creation-ts" });
}

void FileInfoEventIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, m_element);
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_creationTs = xml::toInt64(kind.attribute(QStringLiteral("creation-ts")));
    const QDomElement file = xml::child(kind, QStringLiteral("file-info"));
    if (file.isNull())
        return;
    m_uuid = file.attribute(QStringLiteral("uuid"));
    m_name = file.attribute(QStringLiteral("name"));
    m_url = file.attribute(QStringLiteral("url"));
    m_mimeType = file.attribute(QStringLiteral("mime-type"));
    m_fileSize = xml::toInt64(file.attribute(QStringLiteral("file-size")));
    m_md5sum = file.attribute(QStringLiteral("md5sum"));
}

} // namespace xmpp::iq
