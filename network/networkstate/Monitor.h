#pragma once

#include <QObject>
#include <QStringList>

namespace networkstate {

class ObserverInterface;

// Whether the machine is on a network and reaches the internet, as its observer reports it.
// The observer's first report arrives during construction; holders see later changes.
class Monitor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
    Q_PROPERTY(bool internet READ internet NOTIFY internetChanged)
    Q_PROPERTY(bool accessPoint READ accessPoint NOTIFY accessPointChanged)
    Q_PROPERTY(QStringList networks READ networks NOTIFY networksChanged)

public:
    // Without both check URLs and a period there is nothing to observe with.
    Monitor(const QString& checkUrl, int period, const QString& checkUrl2, QObject* parent = nullptr);
    ~Monitor() override;

    bool online() const { return m_online; }
    bool internet() const { return m_internet; }
    bool accessPoint() const { return m_accessPoint; }
    QStringList networks() const { return m_networks; }

signals:
    void onlineChanged();
    void internetChanged();
    void accessPointChanged();
    void networksChanged();

private slots:
    void onOnlineStateChanged(bool onlineState);
    void onInternetStateChanged(bool internetState);
    void onAccessPointStateChanged(bool accessPointState);
    void onNetworksChanged(const QStringList& networks);

private:
    ObserverInterface* m_observer = nullptr;
    QString m_checkUrl;
    int m_period;
    QString m_checkUrl2;
    bool m_online = false;
    bool m_internet = false;
    bool m_accessPoint = false;
    QStringList m_networks;
};

} // namespace networkstate
