#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QVector>

namespace Plovant {

// The body of a request, read piece by piece as the HTTP layer asks (files are streamed, never
// held in memory). Qt sends a request again on a fresh connection when the first one closes
// before any answer, and rewinds the body for that. A one-shot body cannot be rewound, so its
// request reaches the service at most once and fails instead (with no HTTP status).
class UploadBody : public QIODevice
{
    Q_OBJECT

public:
    explicit UploadBody(QObject* parent = nullptr);

    void append(const QByteArray& bytes);
    // An open device that can seek; it becomes a child of the body.
    void append(QIODevice* device);
    void setOneShot(bool oneShot) { m_oneShot = oneShot; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    struct Piece
    {
        QByteArray bytes;
        QIODevice* device = nullptr;
        qint64 start = 0;
        qint64 length = 0;
    };

    QVector<Piece> m_pieces;
    qint64 m_size = 0;
    bool m_oneShot = false;
};

// A multipart/form-data body: each part is its boundary line, its headers in the order given, an
// empty line, its body and a line end; the closing boundary ends it (finish).
class MultipartBody : public UploadBody
{
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    explicit MultipartBody(QObject* parent = nullptr);

    QByteArray boundary() const { return m_boundary; }
    void appendPart(const Headers& headers, const QByteArray& body);
    // The device (an open file) becomes a child of the body.
    void appendPart(const Headers& headers, QIODevice* device);
    void finish();

private:
    QByteArray _opening(const Headers& headers) const;

    QByteArray m_boundary;
};

} // namespace Plovant
