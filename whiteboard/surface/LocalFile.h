#pragma once

#include <QString>
#include <QUrl>

// The local file a picture, document or export address names: file: addresses and bare paths
// through QUrl, never by cutting text off the address. Empty for any other scheme.
QString localFileOf(const QUrl& target);
