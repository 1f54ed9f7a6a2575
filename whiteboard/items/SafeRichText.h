#pragma once

#include <QString>

class QTextDocument;

// The rich text of a text box as it may be shown, edited or exported. A board item's text comes
// from other hubs, so it is rebuilt from an allow-list of formatting: paragraphs with their
// alignment and indent, bullet and numbered lists, and per character bold, italic, underline,
// strike-out, a plain colour, a font family and a point size. Everything else goes: pictures,
// background pictures, style sheets, links, tables (their text stays, cell by cell). Nothing of
// the result makes a text viewer fetch an address or read a local file.
//
// Only a text that can be shown within about a frame is read at all. Qt's HTML reader and its line
// layout take time that grows with the square of the nesting, of a list's length and of a run of
// characters without a place to break the line, so a text beyond any of these limits is refused;
// the first two are counted before the reader sees the text, in linear time.
namespace SafeRichText {

// Characters of markup.
constexpr int maxLength = 32768;
// Tags, opening or closing (every '<' counts): about 80 paragraphs as the editor writes them.
constexpr int maxTags = 500;
// Characters of one line with no place to break it, trailing blanks aside.
constexpr int maxUnbrokenRun = 1000;

// Why html cannot be shown, or an empty string when it can. Loads nothing.
QString refusal(const QString& html);
// The allowed form of html; empty, and the reason in refused, for a text beyond the limits. Any
// thread: only documents of its own are used.
QString withoutResources(const QString& html, QString* refused = nullptr);
// The text without markup, read without loading anything; empty beyond the limits, as above.
QString plainText(const QString& html, QString* refused = nullptr);
// Replaces the content of document with the allowed form of html. A text beyond the limits
// leaves the document as it was and gives false.
bool setAllowListedHtml(QTextDocument* document, const QString& html, QString* refused = nullptr);

} // namespace SafeRichText
