#include "whiteboard/items/SafeRichText.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>

namespace {

// Parsing must not load anything either: a style sheet link is fetched while the HTML is read.
class ClosedDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

constexpr int maxFamilyLength = 256;
constexpr double maxPointSize = 1000;
constexpr int maxIndent = 40;

QTextCharFormat allowedCharFormat(const QTextCharFormat& source)
{
    QTextCharFormat format;
    if (source.hasProperty(QTextFormat::FontWeight))
        format.setFontWeight(std::clamp(source.fontWeight(), 0, 99));
    if (source.hasProperty(QTextFormat::FontItalic))
        format.setFontItalic(source.fontItalic());
    if (source.hasProperty(QTextFormat::TextUnderlineStyle) || source.hasProperty(QTextFormat::FontUnderline))
        format.setFontUnderline(source.fontUnderline());
    if (source.hasProperty(QTextFormat::FontStrikeOut))
        format.setFontStrikeOut(source.fontStrikeOut());
    if (source.hasProperty(QTextFormat::ForegroundBrush)) {
        const QBrush brush = source.foreground();
        if (brush.style() == Qt::SolidPattern)
            format.setForeground(QBrush(brush.color()));
    }
    if (source.hasProperty(QTextFormat::FontFamily)) {
        const QString family = source.fontFamily();
        if (!family.isEmpty() && family.size() <= maxFamilyLength)
            format.setFontFamily(family);
    }
    if (source.hasProperty(QTextFormat::FontPointSize)) {
        const double size = source.fontPointSize();
        if (size > 0 && size <= maxPointSize)
            format.setFontPointSize(size);
    }
    return format;
}

QTextBlockFormat allowedBlockFormat(const QTextBlockFormat& source)
{
    QTextBlockFormat format;
    if (source.hasProperty(QTextFormat::BlockAlignment))
        format.setAlignment(source.alignment() & (Qt::AlignHorizontal_Mask));
    if (source.hasProperty(QTextFormat::BlockIndent))
        format.setIndent(std::clamp(source.indent(), 0, maxIndent));
    return format;
}

QTextListFormat allowedListFormat(const QTextListFormat& source)
{
    QTextListFormat format;
    switch (source.style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        format.setStyle(source.style());
        break;
    default:
        format.setStyle(QTextListFormat::ListDisc);
    }
    format.setIndent(std::clamp(source.indent(), 1, maxIndent));
    return format;
}

// Copies the allowed parts of source into the empty document target.
void rebuild(const QTextDocument& source, QTextDocument* target)
{
    target->clear();
    QTextCursor cursor(target);
    QHash<const QTextList*, QTextList*> lists;
    bool first = true;
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat blockFormat = allowedBlockFormat(block.blockFormat());
        const QTextCharFormat blockCharFormat = allowedCharFormat(block.charFormat());
        if (first) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(blockCharFormat);
        } else {
            cursor.insertBlock(blockFormat, blockCharFormat);
        }
        first = false;
        if (const QTextList* list = block.textList()) {
            QTextList*& made = lists[list];
            if (made)
                made->add(cursor.block());
            else
                made = cursor.createList(allowedListFormat(list->format()));
        }
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.charFormat().isImageFormat())
                continue;
            QString text = fragment.text();
            text.remove(QChar::ObjectReplacementCharacter);
            if (!text.isEmpty())
                cursor.insertText(text, allowedCharFormat(fragment.charFormat()));
        }
    }
}

} // namespace

namespace SafeRichText {

QString withoutResources(const QString& html)
{
    ClosedDocument source;
    source.setHtml(html);
    ClosedDocument target;
    rebuild(source, &target);
    return target.toHtml();
}

QString plainText(const QString& html)
{
    ClosedDocument source;
    source.setHtml(html);
    return source.toPlainText().remove(QChar::ObjectReplacementCharacter);
}

void setAllowListedHtml(QTextDocument* document, const QString& html)
{
    if (!document)
        return;
    ClosedDocument source;
    source.setHtml(html);
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    rebuild(source, document);
    document->setUndoRedoEnabled(undo);
}

} // namespace SafeRichText
