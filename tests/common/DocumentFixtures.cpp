#include "tests/common/DocumentFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QList>
#include <QPair>
#include <tuple>
#include <QtGui/private/qzipwriter_p.h>

namespace {

const QByteArray xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const QByteArray relationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const QByteArray relationshipType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

using Parts = QList<QPair<QString, QByteArray>>;

QByteArray zip(const Parts& parts)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QZipWriter writer(&buffer);
    for (const auto& part : parts)
        writer.addFile(part.first, part.second);
    writer.close();
    return buffer.data();
}

// Relationships: (id, type below the office document's relationship types, target).
QByteArray relationships(const QList<std::tuple<QByteArray, QByteArray, QByteArray>>& items)
{
    QByteArray text = xmlHead + "<Relationships xmlns=\"" + relationshipsNs + "\">";
    for (const auto& [id, type, target] : items)
        text += "<Relationship Id=\"" + id + "\" Type=\"" + relationshipType + type + "\" Target=\"" + target + "\"/>";
    return text + "</Relationships>";
}

QByteArray contentTypes(const QList<QPair<QByteArray, QByteArray>>& overrides)
{
    QByteArray text = xmlHead + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    for (const auto& entry : overrides)
        text += "<Override PartName=\"" + entry.first + "\" ContentType=\"application/vnd.openxmlformats-officedocument." + entry.second + "\"/>";
    return text + "</Types>";
}

QByteArray number(int n) { return QByteArray::number(n); }

// A Word document of that body, with the relationships of its main part (external ones among
// them) and the name spaces its body uses besides the main one.
QByteArray wordPackage(const QByteArray& body, const QByteArray& partRelationships = QByteArray(),
                       const QByteArray& namespaces = QByteArray())
{
    Parts parts { { "[Content_Types].xml", contentTypes({ { "/word/document.xml", "wordprocessingml.document.main+xml" } }) },
                  { "_rels/.rels", relationships({ { "rId1", "officeDocument", "word/document.xml" } }) },
                  { "word/document.xml", xmlHead + "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
                                             + namespaces + "><w:body>" + body + "</w:body></w:document>" } };
    if (!partRelationships.isEmpty())
        parts.append({ "word/_rels/document.xml.rels", partRelationships });
    return zip(parts);
}

QByteArray wordDocument(int pages)
{
    QByteArray body;
    for (int page = 1; page <= pages; ++page)
        body += "<w:p><w:r><w:t>Page " + number(page) + "</w:t></w:r>"
            + (page < pages ? QByteArray("<w:r><w:br w:type=\"page\"/></w:r>") : QByteArray()) + "</w:p>";
    return wordPackage(body);
}

// A PDF file of the objects (numbered from 1, the first the catalogue), with its cross-reference
// table.
QByteArray pdfFile(const QList<QByteArray>& objects)
{
    QByteArray file = "%PDF-1.4\n";
    QList<int> offsets;
    for (int n = 0; n < objects.size(); ++n) {
        offsets << file.size();
        file += number(n + 1) + " 0 obj\n" + objects.at(n) + "\nendobj\n";
    }
    const int xref = file.size();
    file += "xref\n0 " + number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<< /Size " + number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + number(xref) + "\n%%EOF\n";
    return file;
}

QByteArray xmlText(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray spreadsheet(int sheets)
{
    QList<QPair<QByteArray, QByteArray>> types { { "/xl/workbook.xml", "spreadsheetml.sheet.main+xml" } };
    QList<std::tuple<QByteArray, QByteArray, QByteArray>> links;
    QByteArray list;
    Parts parts;
    for (int n = 1; n <= sheets; ++n) {
        const QByteArray file = "worksheets/sheet" + number(n) + ".xml";
        types.append({ "/xl/" + file, "spreadsheetml.worksheet+xml" });
        links.append({ "rId" + number(n), "worksheet", file });
        list += "<sheet name=\"Sheet" + number(n) + "\" sheetId=\"" + number(n) + "\" r:id=\"rId" + number(n) + "\"/>";
        parts.append({ "xl/" + file, xmlHead + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                              "<row r=\"1\"><c r=\"A1\"><v>" + number(n) + "</v></c></row></sheetData></worksheet>" });
    }
    parts.prepend({ "xl/_rels/workbook.xml.rels", relationships(links) });
    parts.prepend({ "xl/workbook.xml", xmlHead + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                                 "<sheets>" + list + "</sheets></workbook>" });
    parts.prepend({ "_rels/.rels", relationships({ { "rId1", "officeDocument", "xl/workbook.xml" } }) });
    parts.prepend({ "[Content_Types].xml", contentTypes(types) });
    return zip(parts);
}

QByteArray presentation(int slides)
{
    const QByteArray ns = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                          "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
    const auto tree = [](const QByteArray& shapes) {
        return "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>"
            + shapes + "</p:spTree></p:cSld>";
    };
    const auto textBox = [](const QByteArray& text) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Text\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
               "<a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"7315200\" cy=\"1828800\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
               "</a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-GB\" sz=\"4400\"/><a:t>"
            + text + "</a:t></a:r></a:p></p:txBody></p:sp>";
    };
    QByteArray colours;
    const QList<QPair<QByteArray, QByteArray>> scheme { { "dk1", "000000" }, { "lt1", "FFFFFF" }, { "dk2", "000000" },
                                                        { "lt2", "FFFFFF" }, { "accent1", "4472C4" }, { "accent2", "ED7D31" },
                                                        { "accent3", "A5A5A5" }, { "accent4", "FFC000" }, { "accent5", "5B9BD5" },
                                                        { "accent6", "70AD47" }, { "hlink", "0563C1" }, { "folHlink", "954F72" } };
    for (const auto& colour : scheme)
        colours += "<a:" + colour.first + "><a:srgbClr val=\"" + colour.second + "\"/></a:" + colour.first + ">";
    const QByteArray fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    const QByteArray font = "<a:latin typeface=\"DejaVu Sans\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>";
    const QByteArray theme = xmlHead + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Plain\">"
        "<a:themeElements><a:clrScheme name=\"Plain\">" + colours + "</a:clrScheme><a:fontScheme name=\"Plain\"><a:majorFont>" + font
        + "</a:majorFont><a:minorFont>" + font + "</a:minorFont></a:fontScheme><a:fmtScheme name=\"Plain\"><a:fillStyleLst>" + fill + fill
        + fill + "</a:fillStyleLst><a:lnStyleLst><a:ln w=\"6350\">" + fill + "</a:ln><a:ln w=\"12700\">" + fill + "</a:ln><a:ln w=\"19050\">"
        + fill + "</a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/>"
        "</a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>" + fill + fill + fill
        + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
    const QByteArray colourMap = "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
                                 "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
                                 "folHlink=\"folHlink\"/>";

    QList<QPair<QByteArray, QByteArray>> types { { "/ppt/presentation.xml", "presentationml.presentation.main+xml" },
                                                 { "/ppt/slideMasters/slideMaster1.xml", "presentationml.slideMaster+xml" },
                                                 { "/ppt/slideLayouts/slideLayout1.xml", "presentationml.slideLayout+xml" },
                                                 { "/ppt/theme/theme1.xml", "theme+xml" } };
    QList<std::tuple<QByteArray, QByteArray, QByteArray>> links { { "rId1", "slideMaster", "slideMasters/slideMaster1.xml" } };
    QByteArray slideIds;
    Parts slideParts;
    for (int n = 1; n <= slides; ++n) {
        types.append({ "/ppt/slides/slide" + number(n) + ".xml", "presentationml.slide+xml" });
        links.append({ "rId" + number(n + 1), "slide", "slides/slide" + number(n) + ".xml" });
        slideIds += "<p:sldId id=\"" + number(255 + n) + "\" r:id=\"rId" + number(n + 1) + "\"/>";
        slideParts.append({ "ppt/slides/slide" + number(n) + ".xml",
                            xmlHead + "<p:sld " + ns + ">" + tree(textBox("Slide " + number(n)))
                                + "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>" });
        slideParts.append({ "ppt/slides/_rels/slide" + number(n) + ".xml.rels",
                            relationships({ { "rId1", "slideLayout", "../slideLayouts/slideLayout1.xml" } }) });
    }
    links.append({ "rId" + number(slides + 2), "theme", "theme/theme1.xml" });
    Parts parts {
        { "[Content_Types].xml", contentTypes(types) },
        { "_rels/.rels", relationships({ { "rId1", "officeDocument", "ppt/presentation.xml" } }) },
        { "ppt/presentation.xml", xmlHead + "<p:presentation " + ns + "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
                                            "</p:sldMasterIdLst><p:sldIdLst>" + slideIds + "</p:sldIdLst><p:sldSz cx=\"9144000\" "
                                            "cy=\"6858000\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>" },
        { "ppt/_rels/presentation.xml.rels", relationships(links) },
        { "ppt/slideMasters/slideMaster1.xml", xmlHead + "<p:sldMaster " + ns + ">" + tree(QByteArray()) + colourMap
                                                   + "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>"
                                                     "</p:sldLayoutIdLst></p:sldMaster>" },
        { "ppt/slideMasters/_rels/slideMaster1.xml.rels",
          relationships({ { "rId1", "slideLayout", "../slideLayouts/slideLayout1.xml" }, { "rId2", "theme", "../theme/theme1.xml" } }) },
        { "ppt/slideLayouts/slideLayout1.xml", xmlHead + "<p:sldLayout " + ns + " type=\"blank\">" + tree(QByteArray())
                                                   + "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>" },
        { "ppt/slideLayouts/_rels/slideLayout1.xml.rels",
          relationships({ { "rId1", "slideMaster", "../slideMasters/slideMaster1.xml" } }) },
        { "ppt/theme/theme1.xml", theme },
    };
    return zip(parts + slideParts);
}

} // namespace

namespace DocumentFixtures {

QByteArray pdf(int pages, const QSizeF& pointSize)
{
    const int width = qRound(pointSize.width());
    const int height = qRound(pointSize.height());
    // Objects: 1 catalog, 2 page tree, then per page its page object and its content stream.
    QList<QByteArray> objects;
    QByteArray kids;
    for (int n = 0; n < pages; ++n)
        kids += number(3 + 2 * n) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + number(pages) + " >>";
    const double strip = double(width) / pages;
    for (int n = 0; n < pages; ++n) {
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width) + " " + number(height) + "] /Contents "
                + number(4 + 2 * n) + " 0 R /Resources << >> >>";
        const QByteArray content = "0 0 0 rg " + QByteArray::number(strip * n, 'f', 2) + " 0 " + QByteArray::number(strip, 'f', 2) + " "
            + number(height) + " re f\n";
        objects << "<< /Length " + number(content.size()) + " >>\nstream\n" + content + "endstream";
    }
    return pdfFile(objects);
}

QByteArray office(const QString& kind, int pages)
{
    if (kind == QLatin1String("docx"))
        return wordDocument(pages);
    if (kind == QLatin1String("xlsx"))
        return spreadsheet(pages);
    if (kind == QLatin1String("pptx"))
        return presentation(pages);
    return QByteArray();
}

QByteArray noisePdf(int pages)
{
    // Small pictures of noise drawn over the whole page with interpolation: the rendered page is
    // smooth colour everywhere, which PNG hardly compresses.
    const int width = 64;
    const int height = 90;
    QList<QByteArray> objects;
    QByteArray kids;
    for (int n = 0; n < pages; ++n)
        kids += number(3 + 3 * n) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + number(pages) + " >>";
    quint32 seed = 2463534242u;
    for (int n = 0; n < pages; ++n) {
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + number(4 + 3 * n)
                + " 0 R /Resources << /XObject << /Noise " + number(5 + 3 * n) + " 0 R >> >> >>";
        const QByteArray content = "q 595 0 0 842 0 0 cm /Noise Do Q\n";
        objects << "<< /Length " + number(content.size()) + " >>\nstream\n" + content + "endstream";
        QByteArray pixels(width * height * 3, Qt::Uninitialized);
        for (char& byte : pixels) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            byte = char(seed & 0xff);
        }
        objects << "<< /Type /XObject /Subtype /Image /Width " + number(width) + " /Height " + number(height)
                + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate true /Length " + number(pixels.size()) + " >>\nstream\n"
                + pixels + "\nendstream";
    }
    return pdfFile(objects);
}

QByteArray longWordDocument(int paragraphs)
{
    return wordPackage(QByteArray("<w:p/>").repeated(paragraphs));
}

QByteArray inflatingWordDocument(qint64 inflatedBytes)
{
    return wordPackage("<w:p><w:r><w:t>Inflating</w:t></w:r></w:p><!--" + QByteArray(int(inflatedBytes), ' ') + "-->");
}

QByteArray flatTextLinking(const QString& address)
{
    return xmlHead + "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                     "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                     "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
                     "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text><text:p>Linked "
                     "<draw:frame draw:name=\"picture\" svg:width=\"10cm\" svg:height=\"10cm\" text:anchor-type=\"as-char\">"
                     "<draw:image xlink:href=\"" + xmlText(address) + "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>"
                     "</draw:frame></text:p></office:text></office:body></office:document>";
}

QByteArray htmlLinking(const QString& address)
{
    return "<html><body><p>Linked</p><img src=\"" + xmlText(address) + "\" width=\"400\" height=\"400\"></body></html>";
}

QByteArray wordLinking(const QString& address)
{
    const QByteArray picture =
        "<w:p><w:r><w:t>Linked</w:t></w:r><w:r><w:drawing><wp:inline><wp:extent cx=\"3600000\" cy=\"3600000\"/><wp:docPr id=\"1\" "
        "name=\"Picture\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"picture\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:link=\"rId2\"/>"
        "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"3600000\" "
        "cy=\"3600000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
        "</wp:inline></w:drawing></w:r></w:p>";
    const QByteArray links = xmlHead + "<Relationships xmlns=\"" + relationshipsNs + "\"><Relationship Id=\"rId2\" Type=\""
        + relationshipType + "image\" Target=\"" + xmlText(address) + "\" TargetMode=\"External\"/></Relationships>";
    return wordPackage(picture, links,
                       " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                       "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                       "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"");
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace DocumentFixtures
