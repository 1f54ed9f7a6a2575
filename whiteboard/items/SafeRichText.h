#pragma once

#include <QString>

// The rich text of a text box as it may be shown: the same text and formatting, without anything
// that makes a text viewer load a resource (pictures, picture backgrounds, style sheets). A board
// item's text comes from other hubs; such a resource could name any local file, a device that
// never ends or an address on the network.
namespace SafeRichText {

QString withoutResources(const QString& html);

} // namespace SafeRichText
