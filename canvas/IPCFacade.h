#pragma once

#include <QObject>
#include <QString>

// The object an office-document page talks to (QML type IPCFacade of "Canvas" 1.0), published
// on the page's web channel as "ipc". The page calls the on* slots to report what it shows; the
// signals carry the application's requests to the page and the page's reports to QML. Everything
// the page sends is passed on as data: texts are never markup here, and only the presence message
// is read, to find out whether a second hub watches a presentation. GUI thread only.
//
// The order of the signals, slots and invokable methods is the one the pages know.
class IPCFacade : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPPTX READ isPPTX WRITE setIsPPTX NOTIFY isPPTXChanged)
    Q_PROPERTY(bool isPortrait READ isPortrait WRITE setIsPortrait NOTIFY isPortraitChanged)

public:
    // The delay of sendPresentationPosition after its request: the watching hub's page needs the
    // time to follow a page change first.
    static constexpr int presentationPositionDelayMs = 1000;

    explicit IPCFacade(QObject* parent = nullptr);

    static void registerQmlType();

    bool isPPTX() const { return m_isPPTX; }
    void setIsPPTX(bool isPPTX);
    bool isPortrait() const { return m_isPortrait; }
    void setIsPortrait(bool isPortrait);

signals:
    void isPPTXChanged();
    void isPortraitChanged();
    // Reports of the page, for QML.
    void documentLoadedFinished();
    void userPresences(QString presences);
    void currentDocumentPage(int pageNumber);
    void pageCount(int numPages);
    void presentationStart();
    void presentationEnd();
    // Requests to the page.
    void getCurrentDocumentPage();
    void getPageCount();
    void setCurrentDocumentPage(int pageNumber);
    // 0 editing, 1 presenting, 2 watching.
    void setPresentationMode(int mode);
    void sendPresentationPosition();
    void endDemonstrationMode();
    void showDemonstrationButton();
    void hideDemonstrationButton();
    void getPageDimensions();

public slots:
    // Called by the page.
    void onDocumentLoadFinished();
    void onUserPresences(const QString& presences);
    void onGetCurrentDocumentPage(int pageNumber);
    void onGetPageCount(int numPages);
    void onPresentationStart();
    void onPresentationEnd();
    void onGetPageDimensions(int width, int height);

public:
    // Called by QML.
    Q_INVOKABLE void sendGetCurrentDocumentPage();
    Q_INVOKABLE void sendGetPageCount();
    Q_INVOKABLE void sendSetCurrentDocumentPage(int pageNumber);
    Q_INVOKABLE void setEditingMode();
    Q_INVOKABLE void setPresentingMode();
    Q_INVOKABLE void setWatchingMode();
    Q_INVOKABLE void sendSendPresentationPosition();
    Q_INVOKABLE void sendEndDemonstrationMode();
    Q_INVOKABLE void sendGetPageDimensions();

private:
    bool m_isPPTX = false;
    bool m_isPortrait = true;
};
