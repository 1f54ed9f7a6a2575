#include "whiteboard/items/TextShapeItem.h"

#include "app/Logging.h"
#include "whiteboard/items/QuickComponents.h"
#include "whiteboard/items/SafeRichText.h"
#include "whiteboard/painters/TextPainter.h"

#include <QFile>
#include <QFileInfo>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextDocument>
#include <QTextList>

#include <cmath>

QSizeF TextShapeItem::finishedSize(const QSizeF& drawn)
{
    return drawn.width() < smallFrame && drawn.height() < smallFrame ? defaultSize() : drawn;
}

TextShapeItem::TextShapeItem(QQuickItem* parent, TextModel* model)
    : Shape<TextModel>(parent, model)
    , m_text(QuickComponents::createText(this))
{
}

void TextShapeItem::createDefaultModel()
{
    if (!m_model)
        m_model = new TextModel;
}

void TextShapeItem::connectModel()
{
    Shape<TextModel>::connectModel();
    if (!m_model)
        return;
    connect(m_model, &TextModel::textChanged, this, [this] { _showText(); });
    connect(m_model, &TextModel::backgroundColorChanged, this, [this] {
        requestSynchronize();
        emit backgroundColorChanged();
    });
    connect(m_model, &ShapeModel::currentStateChanged, this, [this] {
        if (m_model->currentState() == MoxelTypes::Drawed)
            update();
    });
    _showText();
}

void TextShapeItem::_showText()
{
    if (!m_text || !m_model)
        return;
    QString refused;
    const QString shown = _shownForm(m_model->text(), &refused);
    // Kept in the model all the same: only this hub does not show it.
    if (!refused.isEmpty())
        LOG_WARN << "Text of shape" << id() << "not shown:" << refused;
    m_text->setProperty("text", shown);
}

QString TextShapeItem::_shownForm(const QString& text, QString* refused)
{
    if (!m_shownKnown || text != m_shownSource) {
        m_shown = SafeRichText::withoutResources(text, &m_shownRefusal);
        m_shownSource = text;
        m_shownKnown = true;
    }
    *refused = m_shownRefusal;
    return m_shown;
}

void TextShapeItem::addPoint(const QPointF& point)
{
    if (m_model)
        m_model->addPoint(point);
}

bool TextShapeItem::isValid() const
{
    return m_model && !m_model->text().isEmpty();
}

QString TextShapeItem::text() const
{
    return m_model ? m_model->text() : QString();
}

void TextShapeItem::setText(const QString& text, bool notifyPersistence)
{
    // A text that cannot be shown within a frame is refused whole: the box keeps the one it has.
    QString refused;
    _shownForm(text, &refused);
    if (!refused.isEmpty()) {
        LOG_WARN << "Text for shape" << id() << "refused:" << refused;
        return;
    }
    // The editor's own text comes back unchanged and leaves its cursor alone; any other text
    // reaches the document through the allow-list.
    if (m_document && m_document->toHtml() != text)
        SafeRichText::setAllowListedHtml(m_document, text);
    if (!m_model || m_model->text() == text)
        return;
    m_model->setText(text);
    if (notifyPersistence)
        emit textChanged(QString::fromLatin1(id()), true);
}

bool TextShapeItem::hasContent() const
{
    if (!m_model)
        return false;
    QString refused;
    const QString plain = SafeRichText::plainText(m_model->text(), &refused);
    // A text too large to be shown is something all the same.
    return refused.isEmpty() ? !plain.trimmed().isEmpty() : !m_model->text().trimmed().isEmpty();
}

void TextShapeItem::resizeFinished(const QPointF& position, const QSizeF& size, const QString& text, bool colorChanged,
                                   bool notifyPersistence)
{
    if (!m_model)
        return;
    bool changed = false;
    if (std::abs(position.x() - m_lastResizePosition.x()) > 1e-12 || std::abs(position.y() - m_lastResizePosition.y()) > 1e-12) {
        m_lastResizePosition = position;
        m_model->setPosition(position);
        changed = true;
    }
    // QSizeF compares fuzzily.
    if (size != m_lastResizeSize) {
        m_lastResizeSize = size;
        m_model->setSize(size);
        changed = true;
    }
    m_model->setText(text);
    if (changed || colorChanged)
        emit resized(QString::fromLatin1(id()), ShapeResize(position, size), notifyPersistence);
}

ShapeDrawData TextShapeItem::drawData() const
{
    ShapeDrawData data = Shape<TextModel>::drawData();
    if (m_model)
        data.backgroundColor = m_model->backgroundColor();
    return data;
}

void TextShapeItem::setTarget(QQuickItem* target)
{
    m_target = target;
    if (!target)
        return;
    if (auto* quickDocument = target->property("textDocument").value<QQuickTextDocument*>())
        m_document = quickDocument->textDocument();
    if (m_document && m_model) {
        SafeRichText::setAllowListedHtml(m_document, m_model->text());
        // The editor shows the text now.
        if (m_text)
            m_text->setVisible(false);
    }
    emit targetChanged();
}

QTextCursor TextShapeItem::textCursor() const
{
    if (!m_document)
        return QTextCursor();
    QTextCursor cursor(m_document);
    const int end = std::max(0, m_document->characterCount() - 1);
    if (m_selectionStart == m_selectionEnd) {
        cursor.setPosition(std::clamp(m_cursorPosition, 0, end));
    } else {
        cursor.setPosition(std::clamp(m_selectionStart, 0, end));
        cursor.setPosition(std::clamp(m_selectionEnd, 0, end), QTextCursor::KeepAnchor);
    }
    return cursor;
}

void TextShapeItem::_mergeCharFormat(const QTextCharFormat& format, void (TextShapeItem::*changed)())
{
    QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return;
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    emit(this->*changed)();
}

QTextCharFormat TextShapeItem::_cursorCharFormat() const
{
    const QTextCursor cursor = textCursor();
    return cursor.isNull() ? QTextCharFormat() : cursor.charFormat();
}

QTextCursor TextShapeItem::_selectionCursor() const
{
    if (!m_document)
        return QTextCursor();
    QTextCursor cursor(m_document);
    const int end = std::max(0, m_document->characterCount() - 1);
    cursor.setPosition(std::clamp(m_selectionStart, 0, end));
    cursor.setPosition(std::clamp(m_selectionEnd, 0, end), QTextCursor::KeepAnchor);
    return cursor;
}

void TextShapeItem::emitFormatChanged()
{
    emit fontFamilyChanged();
    emit alignmentChanged();
    emit boldChanged();
    emit italicChanged();
    emit underlineChanged();
    emit fontSizeChanged();
    emit textColorChanged();
    emit backgroundColorChanged();
    emit bulletListChanged();
}

Qt::Alignment TextShapeItem::alignment() const
{
    const QTextCursor cursor = textCursor();
    return cursor.isNull() ? Qt::AlignLeft : cursor.blockFormat().alignment();
}

void TextShapeItem::setAlignment(Qt::Alignment alignment)
{
    QTextCursor cursor = _selectionCursor();
    if (cursor.isNull())
        return;
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.mergeBlockFormat(format);
    emit alignmentChanged();
}

void TextShapeItem::setCursorPosition(int position)
{
    if (position == m_cursorPosition)
        return;
    m_cursorPosition = position;
    emitFormatChanged();
}

bool TextShapeItem::bold() const
{
    return _cursorCharFormat().fontWeight() == QFont::Bold;
}

void TextShapeItem::setBold(bool bold)
{
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    _mergeCharFormat(format, &TextShapeItem::boldChanged);
}

bool TextShapeItem::italic() const
{
    return _cursorCharFormat().fontItalic();
}

void TextShapeItem::setItalic(bool italic)
{
    QTextCharFormat format;
    format.setFontItalic(italic);
    _mergeCharFormat(format, &TextShapeItem::italicChanged);
}

bool TextShapeItem::underline() const
{
    return _cursorCharFormat().fontUnderline();
}

void TextShapeItem::setUnderline(bool underline)
{
    QTextCharFormat format;
    format.setFontUnderline(underline);
    _mergeCharFormat(format, &TextShapeItem::underlineChanged);
}

QColor TextShapeItem::textColor() const
{
    // An empty format's brush is black.
    return _cursorCharFormat().foreground().color();
}

void TextShapeItem::setTextColor(const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(QBrush(color));
    _mergeCharFormat(format, &TextShapeItem::textColorChanged);
}

QString TextShapeItem::fontFamily() const
{
    const QTextCursor cursor = textCursor();
    return cursor.isNull() ? QString() : cursor.charFormat().font().family();
}

void TextShapeItem::setFontFamily(const QString& family)
{
    QTextCharFormat format;
    format.setFontFamily(family);
    _mergeCharFormat(format, &TextShapeItem::fontFamilyChanged);
}

int TextShapeItem::fontSize() const
{
    const QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return 0;
    const double size = cursor.charFormat().fontPointSize();
    return size > 0 ? qRound(size) : m_document->defaultFont().pointSize();
}

void TextShapeItem::setFontSize(int size)
{
    if (size <= 0)
        return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    _mergeCharFormat(format, &TextShapeItem::fontSizeChanged);
}

bool TextShapeItem::bulletList() const
{
    const QTextCursor cursor = textCursor();
    return !cursor.isNull() && cursor.currentList() != nullptr;
}

void TextShapeItem::setBulletList(bool bulletList)
{
    QTextCursor cursor = _selectionCursor();
    if (cursor.isNull())
        return;
    if (bulletList) {
        cursor.createList(QTextListFormat::ListDisc);
    } else {
        QTextCursor last(m_document);
        last.setPosition(cursor.position());
        QTextBlock block = last.block();
        if (QTextList* list = block.textList())
            list->remove(block);
        QTextBlockFormat format = block.blockFormat();
        format.setIndent(0);
        cursor.setBlockFormat(format);
    }
    emit bulletListChanged();
}

QColor TextShapeItem::backgroundColor() const
{
    return m_model ? m_model->backgroundColor() : QColor(Qt::transparent);
}

void TextShapeItem::setBackgroundColor(const QColor& color)
{
    if (m_model)
        m_model->setBackgroundColor(color);
}

void TextShapeItem::setFileUrl(const QUrl& url)
{
    if (url == m_fileUrl)
        return;
    m_fileUrl = url;
    const QString path = url.isLocalFile() ? url.toLocalFile()
        : url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path()
                                                : QString();
    QFile file(path);
    // A regular file only: a name that reaches a pipe or a device would never end.
    if (!path.isEmpty() && QFileInfo(path).isFile() && file.size() <= maxFileBytes && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.read(maxFileBytes);
        QTextCodec* codec = QTextCodec::codecForHtml(bytes, QTextCodec::codecForName("UTF-8"));
        setText(codec->toUnicode(bytes), true);
        if (m_document)
            m_document->setModified(false);
        emitFormatChanged();
    } else if (!path.isEmpty()) {
        LOG_WARN << "Text file" << path << "cannot be read";
    }
    emit fileUrlChanged();
}

std::shared_ptr<ItemPainter> TextShapeItem::createItemPainter()
{
    return std::make_shared<TextPainter>();
}

void TextShapeItem::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    Shape<TextModel>::geometryChanged(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        requestSynchronize();
}
