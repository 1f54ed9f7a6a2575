#include "tests/ui/FakeNativeObjects.h"

void CallLog::record(const QString& name, const QVariantList& arguments)
{
    m_entries.append(name);
    m_arguments.append(arguments);
    emit changed();
}

int CallLog::count(const QString& name) const
{
    return int(m_entries.count(name));
}

QVariantList CallLog::lastArguments(const QString& name) const
{
    const int index = int(m_entries.lastIndexOf(name));
    return index < 0 ? QVariantList() : m_arguments.at(index);
}

int CallLog::indexOf(const QString& name) const
{
    return int(m_entries.indexOf(name));
}

void CallLog::clear()
{
    m_entries.clear();
    m_arguments.clear();
    emit changed();
}

RecordingObject::RecordingObject(const QString& name, CallLog* log, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_log(log)
{
}

void RecordingObject::_record(const char* method, const QVariantList& arguments) const
{
    m_log->record(m_name + QLatin1Char('.') + QLatin1String(method), arguments);
}

FakeHubConnectionManager::FakeHubConnectionManager(CallLog* log, QObject* parent)
    : RecordingObject(QStringLiteral("hubConnectionManager"), log, parent)
{
}

void FakeHubConnectionManager::setCallStatus(int status)
{
    if (status == m_callStatus)
        return;
    m_callStatus = status;
    emit callStatusChanged();
}

void FakeHubConnectionManager::setWorkspaceStatus(int status)
{
    if (status == m_workspaceStatus)
        return;
    m_workspaceStatus = status;
    emit workspaceStatusChanged();
}

FakeCanvasManager::FakeCanvasManager(CallLog* log, QObject* parent)
    : RecordingObject(QStringLiteral("canvasManager"), log, parent)
    , m_ipAddresses({ QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.7") })
{
}

void FakeCanvasManager::setCurrentCanvasId(const QString& id)
{
    if (id == m_currentCanvasId)
        return;
    m_currentCanvasId = id;
    emit currentCanvasIdChanged();
}

void FakeCanvasManager::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    emit lockedChanged();
}
