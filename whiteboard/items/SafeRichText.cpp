#include "whiteboard/items/SafeRichText.h"

#include <QHash>
#include <QTextBlock>
#include <QTextBoundaryFinder>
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
    // One edit: a document that is laid out (the editor's) is laid out once, not after each
    // paragraph.
    cursor.beginEditBlock();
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
    cursor.endEditBlock();
}

// The longest stretch of a block's text between two places where a line may break, without the
// blanks that end it: what the line layout must measure whole.
int longestUnbrokenRun(const QTextDocument& document)
{
    int longest = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        int start = 0;
        for (int end = breaks.toNextBoundary(); end > 0; end = breaks.toNextBoundary()) {
            int last = end;
            while (last > start && text.at(last - 1).isSpace())
                --last;
            longest = std::max(longest, last - start);
            start = end;
        }
    }
    return longest;
}

// Why html is beyond the limits that can be told before reading it.
QString markupRefusal(const QString& html)
{
    if (html.size() > SafeRichText::maxLength)
        return QStringLiteral("%1 characters of markup, more than %2").arg(html.size()).arg(SafeRichText::maxLength);
    // Qt's reader starts an element at every '<', even a stray one.
    const int tags = html.count(QLatin1Char('<'));
    if (tags > SafeRichText::maxTags)
        return QStringLiteral("%1 tags, more than %2").arg(tags).arg(SafeRichText::maxTags);
    return QString();
}

// Reads html into source when it is within the limits; otherwise says why in refused.
bool readWithinLimits(const QString& html, QTextDocument& source, QString* refused)
{
    QString why = markupRefusal(html);
    if (why.isEmpty()) {
        source.setHtml(html);
        const int run = longestUnbrokenRun(source);
        if (run > SafeRichText::maxUnbrokenRun)
            why = QStringLiteral("%1 characters without a place to break the line, more than %2")
                      .arg(run)
                      .arg(SafeRichText::maxUnbrokenRun);
    }
    if (refused)
        *refused = why;
    return why.isEmpty();
}

} // namespace

namespace SafeRichText {

QString refusal(const QString& html)
{
    QString why;
    ClosedDocument source;
    readWithinLimits(html, source, &why);
    return why;
}

QString withoutResources(const QString& html, QString* refused)
{
    ClosedDocument source;
    if (!readWithinLimits(html, source, refused))
        return QString();
    ClosedDocument target;
    rebuild(source, &target);
    return target.toHtml();
}

QString plainText(const QString& html, QString* refused)
{
    ClosedDocument source;
    if (!readWithinLimits(html, source, refused))
        return QString();
    return source.toPlainText().remove(QChar::ObjectReplacementCharacter);
}

bool setAllowListedHtml(QTextDocument* document, const QString& html, QString* refused)
{
    ClosedDocument source;
    if (!readWithinLimits(html, source, refused))
        return false;
    if (!document)
        return true;
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    rebuild(source, document);
    document->setUndoRedoEnabled(undo);
    return true;
}

} // namespace SafeRichText
