/*
 * Builds a one-page PDF in memory. Text is first converted to escaped single-byte strings and
 * placed in a content stream, which is then wrapped in numbered objects. Byte offsets noted while
 * the objects are appended feed the cross-reference table, so nothing may be inserted ahead of
 * them afterwards.
 */
#include "invoice_pdf.h"

#include <cstdio>

namespace standin {

namespace {

// UTF-8 to the bytes of a PDF literal string in WinAnsi, escaped.
std::string pdfText(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        std::size_t length = 1;
        if (c >= 0xF0)
            length = 4;
        else if (c >= 0xE0)
            length = 3;
        else if (c >= 0xC0)
            length = 2;
        if (length > 1) {
            // Keeps the payload bits of the lead byte; each continuation byte adds six. For C3 A9
            // the mask is 0x1F, giving 3, then (3 << 6) | 0x29 = 0xE9. A sequence cut off by the
            // end of the input stops early.
            code = c & (0xFF >> (length + 1));
            for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
                code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += length;
        if (code == 0x2019 || code == 0x2018)
            code = '\'';
        else if (code == 0x2014 || code == 0x2013)
            code = '-';
        else if (code == 0x20AC)
            code = 0x80; // euro sign in WinAnsi
        if (code > 0xFF)
            code = '?';
        if (code == '(' || code == ')' || code == '\\')
            out += '\\';
        out += static_cast<char>(code);
    }
    return out;
}

} // namespace

std::string makePdf(const std::string& title, const std::vector<std::string>& lines)
{
    std::string content = "BT\n/F1 20 Tf\n60 770 Td\n(" + pdfText(title) + ") Tj\n/F1 12 Tf\n";
    // Td moves relative to the start of the previous line: the title sits at y 770, the first line
    // at 748, the next at 726.
    for (const auto& line : lines)
        content += "0 -22 Td\n(" + pdfText(line) + ") Tj\n";
    content += "ET\n";

    // Position sets the object number (index + 1), and the references are written by hand, so
    // reordering breaks them. The information dictionary must stay last, because the trailer finds
    // it by the object count.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Title (" + pdfText(title) + ") /Producer (Velmora stand-in) >>",
    };

    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const auto offset : offsets) {
        char entry[24];
        // Readers seek by entry number, so each entry must be exactly 20 bytes, including the
        // space before the newline.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info " +
        std::to_string(objects.size()) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace standin
