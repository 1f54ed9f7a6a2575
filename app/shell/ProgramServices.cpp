#include "app/shell/ProgramServices.h"

#include "app/AppConfiguration.h"

#include <QApplication>

ProgramServices::ProgramServices(QApplication& application)
    : m_plovantAPI(Plovant::ClientSettings::fromConfiguration(AppConfiguration::instance()))
    , m_nativeEventFilter(nullptr)
{
    application.installEventFilter(&m_nativeEventFilter);
}

ProgramServices::~ProgramServices() = default;
