#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>

// The client-token cipher of the release service: TEA (Wheeler and Needham's Tiny Encryption
// Algorithm: 64-bit blocks, a 128-bit key, 32 cycles) in CBC mode with an all-zero
// initialisation vector and PKCS#7 padding (1 to 8 bytes, so the output is always longer than
// the input). Bytes are read into the cipher's 32-bit words big-endian, the key likewise. The
// output is lower-case hexadecimal. The key is the deployment's (see HubServiceAPI).
class TEA : public QObject
{
    Q_OBJECT

public:
    using Key = std::array<quint32, 4>;

    // A key of 16 bytes; any other length makes the cipher unusable (isValid).
    explicit TEA(const QByteArray& key, QObject* parent = nullptr);

    bool isValid() const { return m_valid; }

    // The UTF-8 bytes of the text, enciphered, as hexadecimal; empty without a valid key.
    Q_INVOKABLE QString encrypt(const QString& text) const;
    QByteArray encryptBytes(const QByteArray& plain) const;
    // The inverse, for the service's side and the tests; empty when the padding is wrong.
    QByteArray decryptBytes(const QByteArray& cipher) const;

    // One block of two words, in place.
    static void encryptBlock(quint32 block[2], const Key& key);
    static void decryptBlock(quint32 block[2], const Key& key);

private:
    Key m_key {};
    bool m_valid = false;
};
