/*
 * Holds the page count, URLs, local picture paths and current page of a document's preview, and
 * deletes the pictures it has adopted. The listed paths and the owned files are separate: a path
 * may be listed without being owned, and only owned files are deleted. adoptPageFile takes
 * ownership; assignment, removeLocalFiles and the destructor give it up through
 * _removeFilesExcept, which checks each file against the temporary folder again before removing
 * it.
 */
#include "hub/DocumentPreviewInfoModel.h"

#include "app/Logging.h"
#include "app/StandardPaths.h"
#include "hub/TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>

DocumentPreviewInfoModel::DocumentPreviewInfoModel(QObject* parent)
    : QObject(parent)
{
}

// m_ownedFiles is not copied, so the original alone deletes the pictures; the copy's paths are
// good only while those files exist.
DocumentPreviewInfoModel::DocumentPreviewInfoModel(const DocumentPreviewInfoModel& other)
    : QObject(nullptr)
    , m_numberOfPages(other.m_numberOfPages)
    , m_pagesUrl(other.m_pagesUrl)
    , m_pagesLocalPath(other.m_pagesLocalPath)
    , m_currentPage(other.m_currentPage)
{
}

DocumentPreviewInfoModel& DocumentPreviewInfoModel::operator=(const DocumentPreviewInfoModel& other)
{
    if (&other == this)
        return *this;
    // Owning A and B and taking over a list of B and C deletes A, keeps B owned, and lists C
    // without owning it.
    _removeFilesExcept(other.m_pagesLocalPath);
    setNumberOfPages(other.m_numberOfPages);
    setPagesUrl(other.m_pagesUrl);
    setPagesLocalPath(other.m_pagesLocalPath);
    setCurrentPage(other.m_currentPage);
    return *this;
}

DocumentPreviewInfoModel::~DocumentPreviewInfoModel()
{
    removeLocalFiles();
}

// Like the setters below, signals only a real change, so an assignment announces just the fields
// that differ.
void DocumentPreviewInfoModel::setNumberOfPages(int numberOfPages)
{
    if (m_numberOfPages == numberOfPages)
        return;
    m_numberOfPages = numberOfPages;
    emit numberOfPagesChanged();
}

void DocumentPreviewInfoModel::setPagesUrl(const QStringList& pagesUrl)
{
    if (m_pagesUrl == pagesUrl)
        return;
    m_pagesUrl = pagesUrl;
    emit pagesUrlChanged();
}

void DocumentPreviewInfoModel::setPagesLocalPath(const QStringList& pagesLocalPath)
{
    if (m_pagesLocalPath == pagesLocalPath)
        return;
    m_pagesLocalPath = pagesLocalPath;
    emit pagesLocalPathChanged();
}

void DocumentPreviewInfoModel::setCurrentPage(int currentPage)
{
    if (m_currentPage == currentPage)
        return;
    m_currentPage = currentPage;
    emit currentPageChanged();
}

void DocumentPreviewInfoModel::setPageLocalPath(int page, const QString& path)
{
    if (page < 0 || page >= m_pagesLocalPath.size() || m_pagesLocalPath.at(page) == path)
        return;
    m_pagesLocalPath[page] = path;
    emit pagesLocalPathChanged();
}

bool DocumentPreviewInfoModel::adoptPageFile(int page, const QString& path)
{
    if (page < 0 || page >= m_pagesLocalPath.size()) {
        LOG_WARN << "No page" << page << "among" << m_pagesLocalPath.size() << "for the preview file" << path;
        return false;
    }
    setPageLocalPath(page, path);
    const QString real = ownTemporaryFile(path);
    if (real.isEmpty()) {
        LOG_WARN << "The preview file" << path << "is not a file of the temporary folder; it is listed but never deleted";
        return false;
    }
    // Stores the path as ownTemporaryFile returned it, the form _removeFilesExcept compares with.
    // On a false return the file remains the caller's to remove.
    m_ownedFiles.insert(real);
    return true;
}

QStringList DocumentPreviewInfoModel::ownedFiles() const
{
    return QStringList(m_ownedFiles.cbegin(), m_ownedFiles.cend());
}

void DocumentPreviewInfoModel::removeLocalFiles()
{
    _removeFilesExcept(QStringList());
}

void DocumentPreviewInfoModel::_removeFilesExcept(const QStringList& keep)
{
    if (m_ownedFiles.isEmpty())
        return;
    QSet<QString> kept;
    for (const QString& path : keep) {
        const QString real = path.isEmpty() ? QString() : ownTemporaryFile(path);
        if (m_ownedFiles.contains(real))
            kept.insert(real);
    }
    for (const QString& file : qAsConst(m_ownedFiles)) {
        if (kept.contains(file))
            continue;
        // Judged again now: what lies at the path may have changed since it was downloaded.
        const QString real = ownTemporaryFile(file);
        if (real != file) {
            // exists() follows links and is false for a broken one, hence the second test. A file
            // that is simply gone gives no warning.
            if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
                LOG_WARN << "The preview file" << file << "is no longer a file of the temporary folder; it is left in place";
            continue;
        }
        if (!QFile::remove(real))
            LOG_WARN << "The preview file" << real << "could not be removed";
    }
    // Files left in place or not removed are dropped from ownership too, so they are not tried
    // again.
    m_ownedFiles = kept;
}

QString DocumentPreviewInfoModel::ownTemporaryFile(const QString& path)
{
    return TemporaryFolder(firstStandardLocation(QStandardPaths::TempLocation)).ownFile(path);
}
