#include "ui/native/VirtualKeyboardLauncher.h"

#include "app/Logging.h"

#include <QGuiApplication>
#include <QInputMethod>

VirtualKeyboardLauncher::VirtualKeyboardLauncher(QObject* parent)
    : QObject(parent)
{
    connect(QGuiApplication::inputMethod(), &QInputMethod::visibleChanged, this, &VirtualKeyboardLauncher::visibleChanged);
}

bool VirtualKeyboardLauncher::isVisible() const
{
    return QGuiApplication::inputMethod()->isVisible();
}

void VirtualKeyboardLauncher::show()
{
    emit showRequested();
    QInputMethod* inputMethod = QGuiApplication::inputMethod();
    inputMethod->show();
    if (!inputMethod->isVisible())
        LOG_WARN << "The on-screen keyboard is not available with the input method" << qgetenv("QT_IM_MODULE");
}

void VirtualKeyboardLauncher::hide()
{
    QGuiApplication::inputMethod()->hide();
}
