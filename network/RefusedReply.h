#pragma once

#include <QNetworkReply>

// The reply of a request the client refused to send (an id that would change the path, a
// sign-in without a user id...). It fails like a reply without an HTTP status, from the event
// loop, so its response object answers the way callers already handle.
class RefusedReply : public QNetworkReply
{
    Q_OBJECT

public:
    RefusedReply(const QNetworkRequest& request, QNetworkAccessManager::Operation operation, const QString& reason,
                 QObject* parent = nullptr);

    void abort() override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private slots:
    void _fail();

private:
    void _finish(NetworkError error, const QString& text);
};
