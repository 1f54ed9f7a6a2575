#pragma once

#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// The page previews of one document: the number of pages (0: not asked yet, -1: no preview),
// each page picture's address and, once downloaded, its local file ("" until then), and the page
// shown.
//
// Page files: only the files the hub itself downloaded for a document (adoptPageFile) belong to
// that preview info, and only when they lie in the program's private temporary folder, judged on
// real paths. It deletes them when new contents replace them and when it goes. Copies own no file
// (the copy constructor and assignment carry the values only), and a path written through the
// properties, by QML or from another hub's data, is listed and never deleted.
class DocumentPreviewInfoModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int numberOfPages READ numberOfPages WRITE setNumberOfPages NOTIFY numberOfPagesChanged)
    Q_PROPERTY(QStringList pagesUrl READ pagesUrl WRITE setPagesUrl NOTIFY pagesUrlChanged)
    Q_PROPERTY(QStringList pagesLocalPath READ pagesLocalPath WRITE setPagesLocalPath NOTIFY pagesLocalPathChanged)
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)

public:
    explicit DocumentPreviewInfoModel(QObject* parent = nullptr);
    // The values, without parent and without any page file.
    DocumentPreviewInfoModel(const DocumentPreviewInfoModel& other);
    // Takes the other's values through the setters (with their signals). Page files of this one
    // that the new contents no longer list are deleted; the other's files stay the other's.
    DocumentPreviewInfoModel& operator=(const DocumentPreviewInfoModel& other);
    // Deletes the page files it owns.
    ~DocumentPreviewInfoModel() override;

    int numberOfPages() const { return m_numberOfPages; }
    void setNumberOfPages(int numberOfPages);
    QStringList pagesUrl() const { return m_pagesUrl; }
    void setPagesUrl(const QStringList& pagesUrl);
    QStringList pagesLocalPath() const { return m_pagesLocalPath; }
    void setPagesLocalPath(const QStringList& pagesLocalPath);
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int currentPage);

    // Lists the path for a page (0 <= page < pagesLocalPath's length) when it differs; nothing
    // otherwise. The file stays whoever's it was.
    void setPageLocalPath(int page, const QString& path);
    // The hub has downloaded the page's picture into path: lists it as setPageLocalPath does and
    // takes the file over when it is a regular file of the private temporary folder. False, with
    // a log line, when it is not taken over.
    bool adoptPageFile(int page, const QString& path);
    // The page files it owns, by their real paths.
    QStringList ownedFiles() const;
    // Deletes every page file it owns that still lies in the private temporary folder.
    void removeLocalFiles();

    // Whether path names a regular file (not a link) whose real folder is the private temporary
    // folder or lies inside it; its real path then, else "".
    static QString ownTemporaryFile(const QString& path);

signals:
    void numberOfPagesChanged();
    void pagesUrlChanged();
    void pagesLocalPathChanged();
    void currentPageChanged();

private:
    // Deletes the owned files that are not listed among keep.
    void _removeFilesExcept(const QStringList& keep);

    int m_numberOfPages = 0;
    QStringList m_pagesUrl;
    QStringList m_pagesLocalPath;
    int m_currentPage = 0;
    // Real paths of the page files this object downloaded and will delete.
    QSet<QString> m_ownedFiles;
};

Q_DECLARE_METATYPE(DocumentPreviewInfoModel)
Q_DECLARE_METATYPE(DocumentPreviewInfoModel*)
