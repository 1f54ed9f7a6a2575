#pragma once

#include <QObject>
#include <QPointF>

class TextModel;

// Frames a text box or post-it while it is drawn: the rectangle between the first point and the
// latest one, with a margin of 18 and no size limit. Runs on the GUI thread.
class TextShapeFrameCreator : public QObject
{
    Q_OBJECT

public:
    // A child of the model it frames.
    explicit TextShapeFrameCreator(TextModel* model);

    void addPoint(const QPointF& point);

private:
    TextModel* m_model;
    QPointF m_first;
};
