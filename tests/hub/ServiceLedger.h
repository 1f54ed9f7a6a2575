#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class CloudStandIn;

// One workspace as the cloud stand-in holds and remembers it, read at one moment: its boards in
// order, the records on them, what happened to every record (the stand-in's history: each step's
// time, hub, request, board and, for a record that stays, its state), every item write the hubs
// asked of it with its outcome, and the journal of the events it sent of the workspace's changes
// (what it acknowledged to the hubs), replayed.
class ServiceLedger
{
public:
    struct Record
    {
        QString id;
        QString board;
        QJsonObject content;

        QString shape() const { return content.value(QStringLiteral("uuid")).toString(); }
    };

    // An item write a hub asked of the service, whatever became of it: the records it named, the
    // shapes its contents carry, when it came, when the service took it up (after a scripted
    // delay), and the status it was answered with (0: none).
    struct Write
    {
        QString hub;
        QString method;
        QString board;
        QStringList records;
        QStringList shapes;
        double arrived = 0;
        double at = 0;
        int status = 0;

        bool succeeded() const { return status >= 200 && status < 300; }
    };

    // A step of a record's history: {"at", "hub", "request", "requestNo" (the service's order of
    // requests), "change", "board", and for a record that stays "creationTs", "lastModificationTs",
    // "uuid", "type", "position", "size", "rotation", "scale", "lineColor", "lineWidth",
    // "brushColor", "text", "backgroundcolor", "url", "points" (a stroke's number of points)}.
    using Step = QJsonObject;

    ServiceLedger(CloudStandIn& cloud, const QString& workspace);

    // Reads it all again.
    void read();

    const QStringList& boards() const { return m_boards; }
    // The steps left to redo on board (an undo under way there), as read.
    int redoSteps(const QString& board) const { return m_redoSteps.value(board); }
    const QList<Record>& records() const { return m_records; }
    // Record ids with a history on the workspace's boards (also boards deleted since).
    QStringList historyRecords() const { return m_history.keys(); }
    const QList<Step>& history(const QString& record) const;
    // The shape a record holds, as its history names it.
    QString shapeOf(const QString& record) const { return m_shapeOf.value(record); }
    // Every record a shape was ever stored under.
    QStringList recordsOf(const QString& shape) const { return m_recordsOf.value(shape).values(); }
    // Whether the record existed at that time (created, or brought back, and not deleted since).
    bool existedAt(const QString& record, double at) const;
    // Whether a step is an undo's or a redo's, or a board's deletion.
    static bool byUndoOrRedo(const Step& step);
    static bool byBoardDeletion(const Step& step);

    // Every item write asked of the service, in order of arrival.
    const QList<Write>& writes() const { return m_writes; }

    // The journal replayed: the records the acknowledged changes leave, by record id.
    // shapesCreated: every shape a change created, with the boards it was created on.
    QHash<QString, Record> journal(QHash<QString, QSet<QString>>* shapesCreated) const;

private:
    CloudStandIn& m_cloud;
    const QString m_workspace;
    QStringList m_boards;
    QHash<QString, int> m_redoSteps;
    QList<Record> m_records;
    QHash<QString, QList<Step>> m_history;
    QHash<QString, QString> m_shapeOf;
    QHash<QString, QSet<QString>> m_recordsOf;
    QList<QJsonObject> m_events;
    QList<Write> m_writes;
};
