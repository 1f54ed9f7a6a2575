#include "network/rest/responses/FileWritingResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>
#include <QSaveFile>

namespace Plovant {

namespace {

// Bytes the reply may hold before it waits for them to be written.
constexpr qint64 kReadBufferSize = 1024 * 1024;

} // namespace

FileWritingResponse::~FileWritingResponse() = default;

void FileWritingResponse::replyStarted(QNetworkReply* reply)
{
    m_reply = reply;
    m_file = std::make_unique<QSaveFile>(m_localPath);
    m_created = !m_localPath.isEmpty() && m_file->open(QIODevice::WriteOnly);
    reply->setReadBufferSize(kReadBufferSize);
    connect(reply, &QIODevice::readyRead, this, &FileWritingResponse::_receive);
}

void FileWritingResponse::_receive()
{
    if (m_reply && m_reply->error() == QNetworkReply::NoError)
        _write(m_reply->readAll());
}

void FileWritingResponse::_write(const QByteArray& data)
{
    m_received += data.size();
    // Without a file, or after a failed write, the body is drained and dropped.
    if (!m_created || !m_writeError.isEmpty() || data.isEmpty())
        return;
    if (m_file->write(data) != data.size()) {
        m_writeError = m_file->errorString();
        m_file->cancelWriting();
    }
}

void FileWritingResponse::treatResponseData(QNetworkReply* reply)
{
    const Outcome outcome = _finish(reply);
    if (outcome == Outcome::Written) {
        m_answer(true);
        return;
    }
    {
        QDebug warning = tessary::log::line(qWarning(), "WARN", answeringFunction().constData());
        switch (outcome) {
        case Outcome::Written:
            break;
        case Outcome::Failed:
            warning << m_failureWords << reply->error() << m_failure;
            break;
        case Outcome::NotCreated:
            warning << m_notCreatedWords << m_localPath;
            break;
        case Outcome::NotWritten:
            warning << "Impossible to write" << m_localPath << ":" << m_writeError;
            break;
        }
    }
    m_answer(false);
}

FileWritingResponse::Outcome FileWritingResponse::_finish(QNetworkReply* reply)
{
    m_reply = nullptr;
    // Only a success status counts: the body of a redirect or an error page is no download.
    if (!succeeded(reply)) {
        m_failure = errorText(reply);
        // Dropping the unfinished file removes its temporary file; the target is untouched.
        m_file.reset();
        return Outcome::Failed;
    }
    if (!m_created) {
        reply->readAll();
        m_file.reset();
        return Outcome::NotCreated;
    }
    _write(reply->readAll());
    // The whole body or nothing: a body shorter than its declared length replaces no file.
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && !reply->hasRawHeader("Content-Encoding") && declared.toLongLong() != m_received) {
        m_failure = QStringLiteral("the body ended after %1 of %2 bytes").arg(m_received).arg(declared.toLongLong());
        m_file.reset();
        return Outcome::Failed;
    }
    if (m_writeError.isEmpty() && !m_file->commit())
        m_writeError = m_file->errorString();
    m_file.reset();
    return m_writeError.isEmpty() ? Outcome::Written : Outcome::NotWritten;
}

} // namespace Plovant
