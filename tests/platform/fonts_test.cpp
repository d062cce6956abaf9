#include "fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

namespace {

using namespace Qt::StringLiterals;

const QStringList kSongFaces = {u"宋体"_s,           u"SimSun"_s,           u"NSimSun"_s,
                                u"AR PL UMing CN"_s, u"AR PL SungtiL GB"_s, u"Noto Serif CJK SC"_s};

TEST(SongFont, AsksForTheSongFacesInOrderAtTwelvePixels) {
    const QFont font = platform::songFont(1.0);
    EXPECT_EQ(font.families(), kSongFaces);
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic());
}

// The set-up installs a face of the list (AR PL UMing); the font system must find one of them
// and it must be able to draw the program's Chinese texts.
TEST(SongFont, ResolvesToAnInstalledSongFaceThatDrawsChinese) {
    const QFont font = platform::songFont(1.0);
    const QFontInfo resolved(font);
    EXPECT_TRUE(kSongFaces.contains(resolved.family())) << resolved.family().toStdString();
    EXPECT_EQ(resolved.pixelSize(), 12);
    const QFontMetrics metrics(font);
    for (const QChar character : u"真的要退出吗?现在共有内容:条"_s) {
        EXPECT_TRUE(metrics.inFont(character))
            << "no glyph for U+" << std::hex << static_cast<int>(character.unicode());
    }
}

// One-pixel strokes are drawn crisp; from 1.5 device pixels to the pixel on, smooth.
TEST(SongFont, DrawsWithoutAntialiasingWhereAStrokeIsOneDevicePixel) {
    for (const auto& [ratio, smooth] :
         {std::pair{1.0, false}, {1.25, false}, {1.5, true}, {2.0, true}}) {
        const QFont font = platform::songFont(ratio);
        EXPECT_EQ((font.styleStrategy() & QFont::NoAntialias) == 0, smooth) << "at " << ratio;
        EXPECT_TRUE(font.styleStrategy() & QFont::PreferNoShaping) << "at " << ratio;
    }
}

}  // namespace
