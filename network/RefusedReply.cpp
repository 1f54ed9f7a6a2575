#include "network/RefusedReply.h"

#include <QMetaObject>

RefusedReply::RefusedReply(const QNetworkRequest& request, QNetworkAccessManager::Operation operation,
                           const QString& reason, QObject* parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    setErrorString(reason);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QMetaObject::invokeMethod(this, "_fail", Qt::QueuedConnection);
}

void RefusedReply::abort()
{
    _finish(OperationCanceledError, tr("Operation canceled"));
}

qint64 RefusedReply::bytesAvailable() const
{
    return QNetworkReply::bytesAvailable();
}

qint64 RefusedReply::readData(char* data, qint64 maxSize)
{
    Q_UNUSED(data)
    Q_UNUSED(maxSize)
    return -1;
}

void RefusedReply::_fail()
{
    _finish(ProtocolInvalidOperationError, errorString());
}

void RefusedReply::_finish(NetworkError error, const QString& text)
{
    if (isFinished())
        return;
    setError(error, text);
    setFinished(true);
    emit errorOccurred(error);
    emit finished();
}
