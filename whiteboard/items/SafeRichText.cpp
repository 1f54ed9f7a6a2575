#include "whiteboard/items/SafeRichText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// Reading the text must not load anything either: a style sheet link is fetched while parsing.
class ClosedDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

void clearBackgrounds(QTextFrame* frame)
{
    QTextFrameFormat format = frame->frameFormat();
    if (format.hasProperty(QTextFormat::BackgroundImageUrl)) {
        format.clearProperty(QTextFormat::BackgroundImageUrl);
        frame->setFrameFormat(format);
    }
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                QTextCharFormat cellFormat = cell.format();
                if (cellFormat.hasProperty(QTextFormat::BackgroundImageUrl)) {
                    cellFormat.clearProperty(QTextFormat::BackgroundImageUrl);
                    cell.setFormat(cellFormat);
                }
            }
        }
    }
    for (QTextFrame* child : frame->childFrames())
        clearBackgrounds(child);
}

} // namespace

namespace SafeRichText {

QString withoutResources(const QString& html)
{
    ClosedDocument document;
    document.setHtml(html);
    clearBackgrounds(document.rootFrame());
    // First look (the document unchanged), then change: formats first, as they move nothing, then
    // the pictures from the end, so that the positions found stay valid.
    QList<int> blockBackgrounds;
    QList<QPair<int, int>> characterBackgrounds;
    QList<QPair<int, int>> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(QTextFormat::BackgroundImageUrl))
            blockBackgrounds.append(block.position());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                pictures.append({ fragment.position(), fragment.length() });
            else if (fragment.charFormat().hasProperty(QTextFormat::BackgroundImageUrl))
                characterBackgrounds.append({ fragment.position(), fragment.length() });
        }
    }
    for (int position : qAsConst(blockBackgrounds)) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        QTextBlockFormat format = cursor.blockFormat();
        format.clearProperty(QTextFormat::BackgroundImageUrl);
        cursor.setBlockFormat(format);
    }
    for (const auto& range : qAsConst(characterBackgrounds)) {
        QTextCursor cursor(&document);
        cursor.setPosition(range.first);
        cursor.setPosition(range.first + range.second, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        format.clearProperty(QTextFormat::BackgroundImageUrl);
        cursor.setCharFormat(format);
    }
    for (auto range = pictures.crbegin(); range != pictures.crend(); ++range) {
        QTextCursor cursor(&document);
        cursor.setPosition(range->first);
        cursor.setPosition(range->first + range->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    return document.toHtml();
}

} // namespace SafeRichText
