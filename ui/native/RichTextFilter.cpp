#include "ui/native/RichTextFilter.h"

#include "whiteboard/items/SafeRichText.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QtQml/qqml.h>

namespace {

// Reads rich text without loading anything, and tells whether anything was asked for while
// reading (style sheets are fetched then).
class ProbeDocument : public QTextDocument
{
public:
    bool asked = false;

protected:
    QVariant loadResource(int, const QUrl&) override
    {
        asked = true;
        return QVariant();
    }
};

} // namespace

void RichTextFilter::registerQmlType()
{
    qmlRegisterSingletonType<RichTextFilter>("Moxel", 1, 0, "RichTextFilter", &RichTextFilter::_create);
}

QObject* RichTextFilter::_create(QQmlEngine*, QJSEngine*)
{
    return new RichTextFilter;
}

// A text that names nothing is shown as it stands, so that its formatting is exactly the one it
// was written with. Otherwise it is shown without what it names; the filter's rewritten text then
// states its own default font on its body, which would fix every character's font where the
// editor's own font belongs, so that statement goes.
QString RichTextFilter::withoutResources(const QString& html) const
{
    // Beyond what can be shown within a frame, nothing of the text is read.
    if (!SafeRichText::refusal(html).isEmpty())
        return QString();
    ProbeDocument probe;
    probe.setHtml(html);
    const QString filtered = SafeRichText::withoutResources(html);
    if (!probe.asked && probe.toHtml() == filtered)
        return html;
    static const QRegularExpression bodyStyle(QStringLiteral("<body style=\"[^\"]*\">"));
    QString shown = filtered;
    shown.replace(bodyStyle, QStringLiteral("<body>"));
    return shown;
}
