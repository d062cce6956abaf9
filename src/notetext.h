// Texts between the store and the windows: the store keeps UTF-8, the windows QString. A title
// or a keyword crosses as it is; a content's lines are joined by CR LF in the store and by LF
// in the windows. Each conversion is one pass, so that a note of hundreds of megabytes costs
// what its bytes do.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace notetext {

QString fromStore(std::string_view text);
std::string toStore(const QString& text);
// CR LF becomes LF; a CR alone stays.
QString linesShown(std::string_view storedText);
// Every LF becomes CR LF.
std::string linesStored(const QString& shownText);

}  // namespace notetext
