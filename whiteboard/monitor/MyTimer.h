#pragma once

#include <QQuickItem>

class QTimer;

// The timer item of the QML screens. It draws nothing. Each time it fires it emits triggered and
// then runningChanged, so that a binding on running sees a single-shot timer stop.
class MyTimer : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool repeat READ repeat WRITE setRepeat NOTIFY repeatChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    // 1000 ms, single-shot, not running.
    explicit MyTimer(QQuickItem* parent = nullptr);

    int interval() const;
    // Emits nothing.
    void setInterval(int milliseconds);
    bool repeat() const;
    // Always emits repeatChanged.
    void setRepeat(bool repeat);
    bool running() const;
    // The current value changes nothing; otherwise starts or stops and emits runningChanged.
    void setRunning(bool running);

    // Starts from zero (also when running) and emits runningChanged.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // Stops and starts, each followed by runningChanged.
    Q_INVOKABLE void restart();

signals:
    void triggered();
    // Declared for QML; the interval setter emits nothing.
    void intervalChanged();
    void repeatChanged();
    void runningChanged();

private:
    QTimer* m_timer;
};
