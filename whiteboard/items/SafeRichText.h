#pragma once

#include <QString>

class QTextDocument;

// The rich text of a text box as it may be shown, edited or exported. A board item's text comes
// from other hubs, so it is rebuilt from an allow-list of formatting: paragraphs with their
// alignment and indent, bullet and numbered lists, and per character bold, italic, underline,
// strike-out, a plain colour, a font family and a point size. Everything else goes: pictures,
// background pictures, style sheets, links, tables (their text stays, cell by cell). Nothing of
// the result makes a text viewer fetch an address or read a local file.
namespace SafeRichText {

// The allowed form of html. Any thread: only documents of its own are used.
QString withoutResources(const QString& html);
// The text without markup, read without loading anything.
QString plainText(const QString& html);
// Replaces the content of document with the allowed form of html.
void setAllowListedHtml(QTextDocument* document, const QString& html);

} // namespace SafeRichText
