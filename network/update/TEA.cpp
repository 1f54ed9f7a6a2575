#include "network/update/TEA.h"

#include <QtEndian>

namespace {

constexpr quint32 delta = 0x9e3779b9U;
constexpr int cycles = 32;
constexpr int blockSize = 8;

void readBlock(const char* bytes, quint32 block[2])
{
    block[0] = qFromBigEndian<quint32>(bytes);
    block[1] = qFromBigEndian<quint32>(bytes + 4);
}

void writeBlock(const quint32 block[2], char* bytes)
{
    qToBigEndian<quint32>(block[0], bytes);
    qToBigEndian<quint32>(block[1], bytes + 4);
}

} // namespace

TEA::TEA(const QByteArray& key, QObject* parent)
    : QObject(parent)
    , m_valid(key.size() == 16)
{
    if (m_valid)
        for (int i = 0; i < 4; ++i)
            m_key[size_t(i)] = qFromBigEndian<quint32>(key.constData() + 4 * i);
}

void TEA::encryptBlock(quint32 block[2], const Key& key)
{
    quint32 v0 = block[0];
    quint32 v1 = block[1];
    quint32 sum = 0;
    for (int i = 0; i < cycles; ++i) {
        sum += delta;
        v0 += ((v1 << 4) + key[0]) ^ (v1 + sum) ^ ((v1 >> 5) + key[1]);
        v1 += ((v0 << 4) + key[2]) ^ (v0 + sum) ^ ((v0 >> 5) + key[3]);
    }
    block[0] = v0;
    block[1] = v1;
}

void TEA::decryptBlock(quint32 block[2], const Key& key)
{
    quint32 v0 = block[0];
    quint32 v1 = block[1];
    quint32 sum = delta * cycles;
    for (int i = 0; i < cycles; ++i) {
        v1 -= ((v0 << 4) + key[2]) ^ (v0 + sum) ^ ((v0 >> 5) + key[3]);
        v0 -= ((v1 << 4) + key[0]) ^ (v1 + sum) ^ ((v1 >> 5) + key[1]);
        sum -= delta;
    }
    block[0] = v0;
    block[1] = v1;
}

QByteArray TEA::encryptBytes(const QByteArray& plain) const
{
    if (!m_valid)
        return QByteArray();
    QByteArray data = plain;
    const int padding = blockSize - data.size() % blockSize;
    data.append(QByteArray(padding, char(padding)));
    quint32 chain[2] = { 0, 0 };
    for (int offset = 0; offset < data.size(); offset += blockSize) {
        quint32 block[2];
        readBlock(data.constData() + offset, block);
        block[0] ^= chain[0];
        block[1] ^= chain[1];
        encryptBlock(block, m_key);
        writeBlock(block, data.data() + offset);
        chain[0] = block[0];
        chain[1] = block[1];
    }
    return data;
}

QByteArray TEA::decryptBytes(const QByteArray& cipher) const
{
    if (!m_valid || cipher.isEmpty() || cipher.size() % blockSize != 0)
        return QByteArray();
    QByteArray data = cipher;
    quint32 chain[2] = { 0, 0 };
    for (int offset = 0; offset < data.size(); offset += blockSize) {
        quint32 block[2];
        readBlock(data.constData() + offset, block);
        const quint32 next[2] = { block[0], block[1] };
        decryptBlock(block, m_key);
        block[0] ^= chain[0];
        block[1] ^= chain[1];
        writeBlock(block, data.data() + offset);
        chain[0] = next[0];
        chain[1] = next[1];
    }
    const int padding = quint8(data.back());
    if (padding < 1 || padding > blockSize)
        return QByteArray();
    for (int i = data.size() - padding; i < data.size(); ++i)
        if (quint8(data.at(i)) != padding)
            return QByteArray();
    data.chop(padding);
    return data;
}

QString TEA::encrypt(const QString& text) const
{
    return QString::fromLatin1(encryptBytes(text.toUtf8()).toHex());
}
