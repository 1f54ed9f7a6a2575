#include "network/rest/UploadBody.h"

#include <QRandomGenerator>

#include <algorithm>

namespace Plovant {

UploadBody::UploadBody(QObject* parent)
    : QIODevice(parent)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void UploadBody::append(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_pieces.append({ bytes, nullptr, m_size, bytes.size() });
    m_size += bytes.size();
}

void UploadBody::append(QIODevice* device)
{
    device->setParent(this);
    const qint64 length = device->size();
    m_pieces.append({ QByteArray(), device, m_size, length });
    m_size += length;
}

bool UploadBody::seek(qint64 position)
{
    // Reading goes forward on its own; a seek is the HTTP layer rewinding to send again.
    if (m_oneShot)
        return false;
    return QIODevice::seek(position);
}

qint64 UploadBody::readData(char* data, qint64 maxSize)
{
    qint64 position = pos();
    qint64 done = 0;
    for (const Piece& piece : qAsConst(m_pieces)) {
        if (done == maxSize)
            break;
        if (position >= piece.start + piece.length)
            continue;
        const qint64 offset = position - piece.start;
        const qint64 wanted = std::min(maxSize - done, piece.length - offset);
        qint64 got = 0;
        if (piece.device) {
            if (!piece.device->seek(offset))
                return done ? done : -1;
            got = piece.device->read(data + done, wanted);
            if (got <= 0)
                return done ? done : -1;
        } else {
            std::copy_n(piece.bytes.constData() + offset, wanted, data + done);
            got = wanted;
        }
        done += got;
        position += got;
    }
    return done;
}

qint64 UploadBody::writeData(const char* data, qint64 maxSize)
{
    Q_UNUSED(data)
    Q_UNUSED(maxSize)
    return -1;
}

MultipartBody::MultipartBody(QObject* parent)
    : UploadBody(parent)
{
    // The form Qt's own multipart bodies use: a fixed prefix and 24 random bytes in base64.
    QByteArray random(24, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
    m_boundary = "boundary_.oOo._" + random.toBase64();
}

QByteArray MultipartBody::_opening(const Headers& headers) const
{
    QByteArray opening = "--" + m_boundary + "\r\n";
    for (const auto& header : headers)
        opening += header.first + ": " + header.second + "\r\n";
    return opening + "\r\n";
}

void MultipartBody::appendPart(const Headers& headers, const QByteArray& body)
{
    append(_opening(headers) + body + "\r\n");
}

void MultipartBody::appendPart(const Headers& headers, QIODevice* device)
{
    append(_opening(headers));
    append(device);
    append(QByteArrayLiteral("\r\n"));
}

void MultipartBody::finish()
{
    append("--" + m_boundary + "--\r\n");
}

} // namespace Plovant
