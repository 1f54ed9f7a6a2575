#include "xmpp/iq/UndoRedoStatusIq.h"

#include "xmpp/iq/StanzaXml.h"

namespace xmpp::iq {

UndoRedoStatusIq::UndoRedoStatusIq()
    : HubIq(QXmppIq::Set, QDateTime::currentDateTime())
{
}

bool UndoRedoStatusIq::isUndoRedoStatusIq(const QDomElement& iq)
{
    return isKind(iq, "undo-redo-status", { "workspace-id", "undo-enabled", "redo-enabled" });
}

void UndoRedoStatusIq::parseElementFromChild(const QDomElement& element)
{
    if (!parseWrapper(element))
        return;
    const QDomElement kind = kindElement(element, "undo-redo-status");
    if (kind.isNull())
        return;
    m_workspaceId = kind.attribute(QStringLiteral("workspace-id"));
    m_undoEnabled = xml::toBool(kind.attribute(QStringLiteral("undo-enabled")));
    m_redoEnabled = xml::toBool(kind.attribute(QStringLiteral("redo-enabled")));
}

void UndoRedoStatusIq::toXmlElementFromChild(QXmlStreamWriter* writer) const
{
    writeWrapperStart(writer);
    writer->writeStartElement(QStringLiteral("undo-redo-status"));
    xml::writeAttribute(writer, "workspace-id", m_workspaceId);
    xml::writeAttribute(writer, "undo-enabled", xml::fromBool(m_undoEnabled));
    xml::writeAttribute(writer, "redo-enabled", xml::fromBool(m_redoEnabled));
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace xmpp::iq
