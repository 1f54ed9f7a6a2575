#include "canvas/IPCFacade.h"

#include "app/Logging.h"
#include "network/rest/records/JsonReading.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QtQml/qqml.h>

IPCFacade::IPCFacade(QObject* parent)
    : QObject(parent)
{
}

void IPCFacade::registerQmlType()
{
    qmlRegisterType<IPCFacade>("Canvas", 1, 0, "IPCFacade");
}

void IPCFacade::setIsPPTX(bool isPPTX)
{
    if (m_isPPTX == isPPTX)
        return;
    m_isPPTX = isPPTX;
    emit isPPTXChanged();
}

void IPCFacade::setIsPortrait(bool isPortrait)
{
    if (m_isPortrait == isPortrait)
        return;
    m_isPortrait = isPortrait;
    emit isPortraitChanged();
}

void IPCFacade::onDocumentLoadFinished()
{
    emit documentLoadedFinished();
}

// For a presentation the message decides whether the demonstration button shows: exactly two
// hubs on the document means one more may watch this one present.
void IPCFacade::onUserPresences(const QString& presences)
{
    if (m_isPPTX) {
        QJsonObject message;
        if (!Plovant::json::objectDocument(presences.toUtf8(), Q_FUNC_INFO, &message)) {
            LOG_WARN << "No object in json";
            return;
        }
        if (!message.contains(QStringLiteral("users"))) {
            LOG_WARN << "Some expected field is not in the json";
            return;
        }
        if (message.value(QStringLiteral("users")).toArray().size() == 2)
            emit showDemonstrationButton();
    }
    emit userPresences(presences);
}

void IPCFacade::onGetCurrentDocumentPage(int pageNumber)
{
    emit currentDocumentPage(pageNumber);
}

void IPCFacade::onGetPageCount(int numPages)
{
    emit pageCount(numPages);
}

void IPCFacade::onPresentationStart()
{
    emit presentationStart();
}

// After a presentation the page's position may have moved: QML asks for it again.
void IPCFacade::onPresentationEnd()
{
    emit presentationEnd();
    emit getCurrentDocumentPage();
    emit getPageCount();
}

void IPCFacade::onGetPageDimensions(int width, int height)
{
    setIsPortrait(width < height);
}

void IPCFacade::sendGetCurrentDocumentPage()
{
    emit getCurrentDocumentPage();
}

void IPCFacade::sendGetPageCount()
{
    emit getPageCount();
}

void IPCFacade::sendSetCurrentDocumentPage(int pageNumber)
{
    emit setCurrentDocumentPage(pageNumber);
}

void IPCFacade::setEditingMode()
{
    emit setPresentationMode(0);
}

void IPCFacade::setPresentingMode()
{
    emit setPresentationMode(1);
}

void IPCFacade::setWatchingMode()
{
    emit setPresentationMode(2);
}

// Each request gets its own timer, owned by the facade, so that a facade gone first sends nothing.
void IPCFacade::sendSendPresentationPosition()
{
    QTimer::singleShot(presentationPositionDelayMs, this, [this] { emit sendPresentationPosition(); });
}

void IPCFacade::sendEndDemonstrationMode()
{
    emit endDemonstrationMode();
}

void IPCFacade::sendGetPageDimensions()
{
    emit getPageDimensions();
}
