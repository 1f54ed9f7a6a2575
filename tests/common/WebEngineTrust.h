#pragma once

#include <QString>

// The web engine trusts what NSS trusts: puts the test PKI's CA into an NSS database in the
// test's private home. Call it before the engine loads its first page (it reads the trusted CAs
// when it first needs them). Needs certutil (Debian package libnss3-tools).
bool trustTestAuthorityInWebEngine();
// The same in the NSS database of another home folder (".pki/nssdb" below it): for a program
// started with that home.
bool trustTestAuthorityInWebEngine(const QString& homeFolder);
