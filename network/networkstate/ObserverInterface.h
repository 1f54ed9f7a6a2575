#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace networkstate {

// What tells the connectivity monitor about the machine's networks: whether it is on a network,
// whether it reaches the internet, and the names of the networks it is on. An observer reports
// its first state from start().
class ObserverInterface : public QObject
{
    Q_OBJECT

public:
    ObserverInterface(const QString& checkUrl, int period, const QString& checkUrl2, QObject* parent = nullptr);

    virtual void start() = 0;

    QUrl checkUrl() const { return m_checkUrl; }
    QUrl checkUrl2() const { return m_checkUrl2; }
    int period() const { return m_period; }

signals:
    void inetConnectionChanged(bool inetConnection);
    void apConnected(bool apConnection);
    void onlineStateChanged(bool isOnline);
    void networksChanged(const QStringList& networks);

private:
    QUrl m_checkUrl;
    QUrl m_checkUrl2;
    int m_period;
};

} // namespace networkstate
