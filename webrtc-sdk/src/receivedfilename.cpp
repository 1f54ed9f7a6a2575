#include "webrtc-sdk/src/receivedfilename.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <regex>

namespace kvrtc {

namespace {

// The length of the UTF-8 character that starts with this byte (1 for a stray byte).
size_t characterLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// The longest prefix of at most limit bytes that ends where a character ends.
std::string cutAtCharacter(const std::string& text, size_t limit)
{
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + characterLength(static_cast<unsigned char>(text[end]));
        if (next > limit)
            break;
        end = next;
    }
    return text.substr(0, end);
}

bool occupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

std::string sanitizedFileName(const std::string& name)
{
    const size_t separator = name.find_last_of("/\\");
    std::string base = separator == std::string::npos ? name : name.substr(separator + 1);
    std::string clean;
    for (unsigned char c : base) {
        if (c >= 0x20 && c != 0x7F)
            clean += char(c);
    }
    // Valid UTF-8 only: what Qt would have to replace becomes "_".
    const QString decoded = QString::fromUtf8(clean.data(), int(clean.size()));
    clean = decoded.toUtf8().toStdString();
    for (size_t found = clean.find("\xEF\xBF\xBD"); found != std::string::npos; found = clean.find("\xEF\xBF\xBD"))
        clean.replace(found, 3, "_");
    const size_t start = clean.find_first_not_of(". ");
    clean = start == std::string::npos ? std::string() : clean.substr(start);
    while (!clean.empty() && (clean.back() == ' ' || clean.back() == '.'))
        clean.pop_back();
    if (clean.size() <= kMaxReceivedNameBytes)
        return clean;
    const size_t dot = clean.rfind('.');
    const std::string extension = dot != std::string::npos && clean.size() - dot <= 17 ? clean.substr(dot) : std::string();
    return cutAtCharacter(clean.substr(0, clean.size() - extension.size()), kMaxReceivedNameBytes - extension.size()) + extension;
}

std::string sanitizedExtension(const std::string& extension)
{
    if (extension.size() > 16)
        return std::string();
    for (char c : extension) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return std::string();
    }
    return extension;
}

std::string pathInFolder(const std::string& folder, const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos || folder.empty())
        return std::string();
    const QDir dir(QString::fromStdString(folder));
    const QString path = dir.absoluteFilePath(QString::fromStdString(name));
    // Inside the folder itself, not a level above or below.
    if (QFileInfo(path).absolutePath() != dir.absolutePath())
        return std::string();
    return path.toStdString();
}

std::string uniqueFileName(const std::string& folder, const std::string& name)
{
    static const std::regex numbered(".*_[1-9]+", std::regex::ECMAScript);
    std::string candidate = name;
    // Each try is a new name; a folder cannot hold this many of one name.
    for (int tries = 0; tries < 10000; ++tries) {
        const std::string path = pathInFolder(folder, candidate);
        if (path.empty())
            return std::string();
        if (!occupied(QString::fromStdString(path)))
            return candidate;
        const size_t dot = candidate.rfind('.');
        const std::string base = dot == std::string::npos ? candidate : candidate.substr(0, dot);
        const std::string extension = dot == std::string::npos ? std::string() : candidate.substr(dot);
        const size_t underscore = base.rfind('_');
        // A number too long to count on gets "_1" like any other base.
        if (std::regex_match(base, numbered) && base.size() - underscore <= 18) {
            const unsigned long long number = std::stoull(base.substr(underscore + 1));
            candidate = base.substr(0, underscore + 1) + std::to_string(number + 1) + extension;
        } else {
            candidate = base + "_1" + extension;
        }
        if (candidate.size() > kMaxReceivedNameBytes + 8)
            return std::string();
    }
    return std::string();
}

} // namespace kvrtc
