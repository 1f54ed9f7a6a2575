#include "whiteboard/items/PostItShapeItem.h"

#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

void applyPointSize(QTextDocument* document, int size)
{
    QTextCursor cursor(document);
    cursor.setPosition(0);
    cursor.setPosition(std::max(0, document->characterCount() - 1), QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontPointSize(size);
    cursor.mergeCharFormat(format);
    // Typing after the last character takes the size too.
    QFont font = document->defaultFont();
    font.setPointSize(size);
    document->setDefaultFont(font);
}

} // namespace

PostItShapeItem::PostItShapeItem(QQuickItem* parent, TextModel* model)
    : TextItem(parent, model)
{
}

void PostItShapeItem::createDefaultModel()
{
    if (!m_model)
        m_model = new PostItModel;
}

Qt::Alignment PostItShapeItem::alignment() const
{
    return document() ? TextItem::alignment() : Qt::AlignHCenter;
}

int PostItShapeItem::fontSize() const
{
    const int size = TextItem::fontSize();
    return size == 0 ? defaultFontSize : size;
}

void PostItShapeItem::setFontSize(int size)
{
    QTextDocument* doc = document();
    if (!doc)
        return;
    QTextCursor start(doc);
    start.setPosition(0);
    if (qRound(start.charFormat().fontPointSize()) == size)
        return;
    applyPointSize(doc, size);
    emit fontSizeChanged();
}

int PostItShapeItem::fitFontSize(double height)
{
    QTextDocument* doc = document();
    if (!doc)
        return 0;
    // Measured on a copy, so that the editor's document changes once, to the size found. The
    // height of the laid-out text grows with the size: a bisection finds the largest that fits.
    const std::unique_ptr<QTextDocument> copy(doc->clone());
    copy->setTextWidth(doc->textWidth() > 0 ? doc->textWidth() : width());
    const auto fits = [&copy, height](int size) {
        applyPointSize(copy.get(), size);
        return copy->size().height() <= height;
    };
    int low = minFontSize;
    int high = maxFontSize;
    if (!fits(low)) {
        high = low;
    } else {
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (fits(middle))
                low = middle;
            else
                high = middle - 1;
        }
    }
    setFontSize(low);
    return low;
}
