#include "whiteboard/monitor/MyTimer.h"

#include <QTimer>

MyTimer::MyTimer(QQuickItem* parent)
    : QQuickItem(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    m_timer->setSingleShot(true);
    // Its users count whole seconds a person is given (an invitation's 15 s): a coarse timer
    // may end them up to 5 % early.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] {
        emit triggered();
        emit runningChanged();
    });
}

int MyTimer::interval() const
{
    return m_timer->interval();
}

void MyTimer::setInterval(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

bool MyTimer::repeat() const
{
    return !m_timer->isSingleShot();
}

void MyTimer::setRepeat(bool repeat)
{
    m_timer->setSingleShot(!repeat);
    emit repeatChanged();
}

bool MyTimer::running() const
{
    return m_timer->isActive();
}

void MyTimer::setRunning(bool running)
{
    if (running == m_timer->isActive())
        return;
    if (running)
        m_timer->start();
    else
        m_timer->stop();
    emit runningChanged();
}

void MyTimer::start()
{
    m_timer->start();
    emit runningChanged();
}

void MyTimer::stop()
{
    m_timer->stop();
    emit runningChanged();
}

void MyTimer::restart()
{
    m_timer->stop();
    emit runningChanged();
    m_timer->start();
    emit runningChanged();
}
