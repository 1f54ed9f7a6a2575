#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

// Small documents made at test time, for the service's rendering of documents and the programs
// that show them: a PDF whose page n (1-based) of count has the n-th of count vertical strips
// filled black (so a rendered page tells which page it is), and office documents of the
// given kind ("docx": pages, "pptx": slides, "xlsx": sheets), each page with its number as text.
namespace DocumentFixtures {

QByteArray pdf(int pages, const QSizeF& pointSize = QSizeF(595, 842));
// Empty for a kind it cannot make.
QByteArray office(const QString& kind, int pages);
// Writes the bytes to the file; false when it cannot.
bool write(const QString& path, const QByteArray& bytes);

} // namespace DocumentFixtures
