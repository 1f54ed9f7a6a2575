#pragma once

#include "whiteboard/items/TextItem.h"
#include "whiteboard/shapes/PostItModel.h"

// A post-it note: a text box whose default model is a post-it (yellow), centred, with one font
// size for the whole note that the editor fits to the note's height.
class PostItShapeItem : public TextItem
{
    Q_OBJECT

public:
    static constexpr int minFontSize = 8;
    static constexpr int maxFontSize = 240;
    // The font size reported while no editor is bound.
    static constexpr int defaultFontSize = 40;

    explicit PostItShapeItem(QQuickItem* parent = nullptr, TextModel* model = nullptr);

    void createDefaultModel() override;
    Qt::Alignment alignment() const override;
    int fontSize() const override;
    // The whole note, whatever the selection.
    void setFontSize(int size) override;

    // The largest font size from 8 to 240 at which the note's text is at most height tall in the
    // editor's document (8 when even that is taller), applied to the whole note; 0 without a
    // document. The editor calls it as the text or the note's size changes.
    Q_INVOKABLE int fitFontSize(double height);
};
