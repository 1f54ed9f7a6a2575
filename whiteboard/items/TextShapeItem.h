#pragma once

#include "whiteboard/items/Shape.h"
#include "whiteboard/shapes/TextModel.h"

#include <QPointer>
#include <QTextCursor>
#include <QUrl>

#include <QTextDocument>

// A text box on the board: its background drawn as geometry, its rich text by Qt Quick's own
// text item (see QuickComponents), a child that spans the item inside the text frame's margin.
// While the QML editor is bound (target), the editor's document shows the text instead and the
// item offers the formatting of the editor's cursor or selection as properties. Every text that
// reaches a document passes the allow-list of SafeRichText first. GUI thread.
class TextShapeItem : public Shape<TextModel>
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(int cursorPosition READ cursorPosition WRITE setCursorPosition NOTIFY cursorPositionChanged)
    Q_PROPERTY(int selectionStart READ selectionStart WRITE setSelectionStart NOTIFY selectionStartChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd WRITE setSelectionEnd NOTIFY selectionEndChanged)
    Q_PROPERTY(bool bold READ bold WRITE setBold NOTIFY boldChanged)
    Q_PROPERTY(bool italic READ italic WRITE setItalic NOTIFY italicChanged)
    Q_PROPERTY(bool underline READ underline WRITE setUnderline NOTIFY underlineChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontFamilyChanged)
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(bool bulletList READ bulletList WRITE setBulletList NOTIFY bulletListChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(QUrl fileUrl READ fileUrl WRITE setFileUrl NOTIFY fileUrlChanged)

public:
    // A box that the drag left smaller than this in both directions gets the default size.
    static constexpr double smallFrame = 200;
    static QSizeF defaultSize() { return QSizeF(450, 60); }
    // The size a finished box keeps: its own, or the default when both sides are below 200.
    static QSizeF finishedSize(const QSizeF& drawn);
    // An HTML file loaded into a box is read up to this size.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    explicit TextShapeItem(QQuickItem* parent = nullptr, TextModel* model = nullptr);

    void createDefaultModel() override;
    void connectModel() override;
    // The model's frame creator sizes the box around the points of the drag.
    void addPoint(const QPointF& point) override;
    bool isValid() const override;
    bool pinchEnabled() const override { return false; }
    QString text() const override;
    void setText(const QString& text, bool notifyPersistence) override;
    // Something is written: the text without its markup is not blank.
    bool hasContent() const override;
    bool isInHitArea(const QPointF& point, int) override { return boundingRect().contains(point); }
    using Shape<TextModel>::isInHitArea;
    // An edit ends: the item's final geometry and text; resized only when the frame or the colour
    // changed.
    Q_INVOKABLE void resizeFinished(const QPointF& position, const QSizeF& size, const QString& text,
                                    bool colorChanged = false, bool notifyPersistence = true);
    ShapeDrawData drawData() const override;

    // The text item that shows the text while no editor is bound (null when it could not be made).
    QQuickItem* textItem() const { return m_text; }
    // The bound editor's document, or null.
    QTextDocument* document() const { return m_document; }

    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);
    virtual Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);
    int cursorPosition() const { return m_cursorPosition; }
    void setCursorPosition(int position);
    int selectionStart() const { return m_selectionStart; }
    void setSelectionStart(int position) { m_selectionStart = position; }
    int selectionEnd() const { return m_selectionEnd; }
    void setSelectionEnd(int position) { m_selectionEnd = position; }
    bool bold() const;
    void setBold(bool bold);
    bool italic() const;
    void setItalic(bool italic);
    bool underline() const;
    void setUnderline(bool underline);
    QColor textColor() const;
    void setTextColor(const QColor& color);
    QString fontFamily() const;
    void setFontFamily(const QString& family);
    virtual int fontSize() const;
    virtual void setFontSize(int size);
    bool bulletList() const;
    void setBulletList(bool bulletList);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    QUrl fileUrl() const { return m_fileUrl; }
    void setFileUrl(const QUrl& url);

signals:
    void targetChanged();
    void alignmentChanged();
    void cursorPositionChanged();
    void selectionStartChanged();
    void selectionEndChanged();
    void boldChanged();
    void italicChanged();
    void underlineChanged();
    void fontFamilyChanged();
    void fontSizeChanged();
    void textColorChanged();
    void bulletListChanged();
    void backgroundColorChanged();
    void fileUrlChanged();

protected:
    std::shared_ptr<ItemPainter> createItemPainter() override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    // The cursor every format works on: the selection, else the cursor position; null without a
    // document.
    QTextCursor textCursor() const;
    void emitFormatChanged();

private:
    void _showText();
    // The form of text the text item shows, worked out once for each text: empty, with the
    // reason in refused, for a text beyond what can be shown.
    QString _shownForm(const QString& text, QString* refused);
    // Merges format into the selection, or into the word under the cursor, and emits changed
    // when there was a cursor to merge into.
    void _mergeCharFormat(const QTextCharFormat& format, void (TextShapeItem::*changed)());
    // The format at the cursor; an empty one (nothing bold, italic, underlined or coloured)
    // without a document.
    QTextCharFormat _cursorCharFormat() const;
    // The selection alone, whatever the cursor position; null without a document.
    QTextCursor _selectionCursor() const;

    QPointer<QQuickItem> m_text;
    QPointer<QQuickItem> m_target;
    QPointer<QTextDocument> m_document;
    int m_cursorPosition = -1;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    QUrl m_fileUrl;
    QString m_shownSource;
    QString m_shown;
    QString m_shownRefusal;
    bool m_shownKnown = false;
    QPointF m_lastResizePosition { ShapeJson::unset, ShapeJson::unset };
};
