#include "tests/hub/ServiceLedger.h"

#include "tests/common/CloudStandIn.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QXmlStreamReader>

ServiceLedger::ServiceLedger(CloudStandIn& cloud, const QString& workspace)
    : m_cloud(cloud)
    , m_workspace(workspace)
{
}

void ServiceLedger::read()
{
    const QJsonObject state = m_cloud.control("GET", "/state").toObject();
    m_boards.clear();
    for (const QJsonValue& workspace : state.value("workspaces").toArray())
        if (workspace["uuid"].toString() == m_workspace)
            for (const QJsonValue& board : workspace["boards"].toArray())
                m_boards.append(board["uuid"].toString());
    m_records.clear();
    m_redoSteps.clear();
    QSet<QString> workspaceBoards;
    for (const QJsonValue& board : state.value("boards").toArray()) {
        if (board["workspace"].toString() != m_workspace)
            continue;
        workspaceBoards.insert(board["uuid"].toString());
        m_redoSteps.insert(board["uuid"].toString(), board["redo"].toInt());
        // An item's content is JSON text inside the JSON, so it is parsed a second time; text that
        // is no object leaves an empty content and so an empty shape().
        for (const QJsonValue& item : board["items"].toArray())
            m_records.append({ item["uuid"].toString(), board["uuid"].toString(),
                               QJsonDocument::fromJson(item["content"].toString().toUtf8()).object() });
    }

    m_events.clear();
    // Starts from the boards of now, so that a board with no event yet still counts; the events
    // then add those that are gone.
    QSet<QString> everBoards = workspaceBoards;
    for (const QJsonValue& event : m_cloud.events())
        if (event["workspace"].toString() == m_workspace) {
            m_events.append(event.toObject());
            everBoards.insert(event["board"].toString());
        }

    m_writes.clear();
    // The stand-in's writes name no workspace: the boards, whose ids are unique, tell them apart.
    for (const QJsonValue& value : m_cloud.control("GET", "/writes").toArray()) {
        Write write;
        write.hub = value["hub"].toString();
        write.method = value["method"].toString();
        write.board = value["board"].toString();
        for (const QJsonValue& record : value["records"].toArray())
            write.records.append(record.toString());
        for (const QJsonValue& shape : value["shapes"].toArray())
            write.shapes.append(shape.toString());
        write.arrived = value["arrived"].toDouble();
        write.at = value["at"].toDouble();
        write.status = value["status"].toInt();
        m_writes.append(write);
    }

    m_history.clear();
    m_shapeOf.clear();
    m_recordsOf.clear();
    const QJsonObject history = m_cloud.control("GET", "/history").toObject();
    for (auto it = history.constBegin(); it != history.constEnd(); ++it) {
        QList<Step> steps;
        for (const QJsonValue& step : it.value().toArray())
            steps.append(step.toObject());
        // A record belongs to the workspace by the board of its first step; the emptiness test
        // must come first, as first() needs an element.
        if (steps.isEmpty() || !everBoards.contains(steps.first().value("board").toString()))
            continue;
        // The first step that names a shape settles it, since a deletion's step carries none. One
        // shape can gather several records, so recordsOf keeps a set.
        for (const Step& step : qAsConst(steps))
            if (step.contains("uuid")) {
                m_shapeOf.insert(it.key(), step.value("uuid").toString());
                m_recordsOf[step.value("uuid").toString()].insert(it.key());
                break;
            }
        m_history.insert(it.key(), steps);
    }
}

const QList<ServiceLedger::Step>& ServiceLedger::history(const QString& record) const
{
    // The empty list is static because a reference is returned; a found list's reference holds
    // only until the next read().
    static const QList<Step> none;
    const auto found = m_history.constFind(record);
    return found == m_history.constEnd() ? none : found.value();
}

bool ServiceLedger::existedAt(const QString& record, double at) const
{
    // Relies on the steps being in order of time. Created at 100, deleted at 200 and brought back
    // at 300, a record is absent at 250 and there at 300, as a step at the very time asked counts.
    bool exists = false;
    for (const Step& step : history(record)) {
        if (step.value("at").toDouble() > at)
            break;
        exists = step.value("change").toString() != QLatin1String("deleted");
    }
    return exists;
}

bool ServiceLedger::byUndoOrRedo(const Step& step)
{
    const QString request = step.value("request").toString();
    return request.startsWith(QLatin1String("undo of board")) || request.startsWith(QLatin1String("redo of board"));
}

bool ServiceLedger::byBoardDeletion(const Step& step)
{
    // A DELETE with /items in its path removes items, not the board.
    const QString request = step.value("request").toString();
    return request.startsWith(QLatin1String("DELETE ")) && !request.contains(QLatin1String("/items"));
}

QHash<QString, ServiceLedger::Record> ServiceLedger::journal(QHash<QString, QSet<QString>>* shapesCreated) const
{
    QHash<QString, Record> replayed;
    for (const QJsonObject& event : m_events) {
        const QString board = event.value("board").toString();
        QXmlStreamReader xml(event.value("xml").toString());
        // An item-id counts as deleted only after items-deleted was met in the same event; the
        // flag starts afresh with each event.
        bool deletion = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringRef name = xml.name();
            if (name == QLatin1String("items-deleted")) {
                deletion = true;
            } else if (name == QLatin1String("item-id") && deletion) {
                replayed.remove(xml.readElementText());
            } else if (name == QLatin1String("board-deleted")) {
                // The board's items go with it.
                const QString gone = xml.attributes().value("board-id").toString();
                // erase() hands back the next entry, so the loop steps on by itself only when it
                // keeps one.
                for (auto it = replayed.begin(); it != replayed.end();)
                    it = it.value().board == gone ? replayed.erase(it) : std::next(it);
            } else if (name == QLatin1String("item-created") || name == QLatin1String("item-updated")) {
                const QString id = xml.attributes().value("item-id").toString();
                const QJsonObject content = QJsonDocument::fromJson(xml.attributes().value("item-content").toUtf8()).object();
                // Replaces what was held under the id, so the last change wins, and an update of
                // an id not held adds it.
                replayed.insert(id, { id, board, content });
                if (name == QLatin1String("item-created") && shapesCreated)
                    (*shapesCreated)[content.value("uuid").toString()].insert(board);
            }
        }
    }
    return replayed;
}
