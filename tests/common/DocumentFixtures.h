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
// A PDF whose every page is a picture of smoothed coloured noise: its rendered pages are as large
// as photographs' (about 1.5 MB each as PNG at 1280 pixels).
QByteArray noisePdf(int pages);
// A text document (.docx) of that many empty paragraphs: laying it out takes LibreOffice long
// (about 10 s for 20,000 on the development machine).
QByteArray longWordDocument(int paragraphs);
// A Word document (.docx) of one line whose main part holds a comment of that many blanks besides:
// a few kilobytes that inflate to that many bytes.
QByteArray inflatingWordDocument(qint64 inflatedBytes);
// Documents that link a picture at the address (file:// or http://) instead of holding it: a
// flat OpenDocument text, an HTML page and a Word document (.docx, an external relationship),
// each with the picture 10 cm wide on its first page.
QByteArray flatTextLinking(const QString& address);
QByteArray htmlLinking(const QString& address);
QByteArray wordLinking(const QString& address);
// Writes the bytes to the file; false when it cannot.
bool write(const QString& path, const QByteArray& bytes);

} // namespace DocumentFixtures
