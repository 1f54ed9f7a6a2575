#include "app/shell/ProgramServices.h"

#include <QApplication>

ProgramServices::ProgramServices(QApplication& application)
    : m_nativeEventFilter(nullptr)
{
    application.installEventFilter(&m_nativeEventFilter);
}

ProgramServices::~ProgramServices() = default;
