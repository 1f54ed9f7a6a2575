#pragma once

#include "canvas/ServiceWrite.h"

#include <QList>
#include <QObject>
#include <QString>

class QTimer;

// What the person is told of the changes given up: one short message for the changes given up
// together (those that follow one another within quietMs, told at most maxWaitMs after the
// first), whatever their number, naming what could not be stored (the kind of change and of
// shape) and saying that the board shows what is saved. GUI thread only.
class NotStoredNotice : public QObject
{
    Q_OBJECT

public:
    static constexpr int quietMs = 300;
    static constexpr int maxWaitMs = 2000;

    explicit NotStoredNotice(QObject* parent = nullptr);

    // A change of kind to a shape of shapeType (a MoxelTypes::ShapeType; None when unknown) is
    // given up for cause.
    void add(ServiceWrite::Kind kind, int shapeType, ServiceWrite::Cause cause);

    // The message of the changes given: one named in full, several counted with their shapes.
    struct Change
    {
        ServiceWrite::Kind kind = ServiceWrite::Update;
        int shapeType = 0;
        ServiceWrite::Cause cause = ServiceWrite::Cause::AttemptsSpent;
    };
    static QString message(const QList<Change>& changes);

signals:
    void told(QString message);

private:
    void _tell();

    QList<Change> m_changes;
    QTimer* m_quiet;
    QTimer* m_longest;
};
