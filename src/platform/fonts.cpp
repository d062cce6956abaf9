#include "fonts.h"

#include <QStringList>

namespace platform {

using namespace Qt::StringLiterals;

namespace {

// From this ratio on, a 12-pixel stroke spans more than one device pixel.
constexpr qreal kSmoothFromRatio = 1.5;

}  // namespace

QFont songFont(qreal devicePixelRatio) {
    QFont font;
    // "AR PL UMing CN" comes with Debian's fonts-arphic-uming and is the usual stand-in.
    font.setFamilies({u"宋体"_s, u"SimSun"_s, u"NSimSun"_s, u"AR PL UMing CN"_s,
                      u"AR PL SungtiL GB"_s, u"Noto Serif CJK SC"_s});
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    // Song faces carry no shaping rules for Chinese: laying text out without running the shaper
    // looks the same and costs a fraction.
    const bool crisp = devicePixelRatio < kSmoothFromRatio;
    font.setStyleStrategy(crisp ? QFont::StyleStrategy(QFont::PreferNoShaping | QFont::NoAntialias)
                                : QFont::PreferNoShaping);
    return font;
}

}  // namespace platform
