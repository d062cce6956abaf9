// The 12-pixel Song text as the screen shows it at one device pixel to the pixel: every pixel
// of a stroke is the text's own colour, the content view's blue and the grid's black, with no
// grey of anti-aliasing between the strokes and the background.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QImage>
#include <QPlainTextEdit>
#include <QTableView>

#include "Unit1.h"
#include "programwindows.h"

namespace {

using testsupport::ProgramWindows;

const QRgb kContentText = qRgb(48, 144, 207);
const QRgb kGridText = qRgb(0, 0, 0);

struct Pixels {
    int ofText = 0;
    int between = 0;  // neither the background nor the text's colour
};

// The pixels of a picture of text, against the background its first pixel shows.
Pixels countPixels(const QImage& picture, QRgb text) {
    const QRgb background = picture.pixel(0, 0);
    Pixels pixels;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            pixels.ofText += pixel == text ? 1 : 0;
            pixels.between += pixel != text && pixel != background ? 1 : 0;
        }
    }
    return pixels;
}

class CrispTextTest : public testing::Test {
protected:
    ProgramWindows program_{{{"题目甲", "内容一"}, {"笔记乙", "第二条笔记的内容"}}};
};

TEST_F(CrispTextTest, TheContentViewDrawsItsTextInItsOwnBlue) {
    ASSERT_EQ(program_.main().devicePixelRatioF(), 1.0);
    QWidget& view = *program_.content().viewport();
    // The text's top-left corner, clear of the frame and of the scroll bars.
    const QImage picture =
        view.grab(QRect(0, 0, view.width() / 2, 3 * view.fontMetrics().height())).toImage();
    const Pixels pixels = countPixels(picture, kContentText);
    EXPECT_GT(pixels.ofText, 20) << "no stroke reaches the text's colour";
    EXPECT_EQ(pixels.between, 0) << "anti-aliased strokes";
}

TEST_F(CrispTextTest, TheGridDrawsItsTitlesInBlack) {
    QTableView& grid = program_.grid();
    // The second note's title: not the current row, which is drawn highlighted. Inside its
    // cell, clear of the lines between the rows.
    const QRect cell = grid.visualRect(grid.model()->index(1, 0)).adjusted(1, 1, -2, -2);
    const QImage picture = grid.viewport()->grab(cell).toImage();
    const Pixels pixels = countPixels(picture, kGridText);
    EXPECT_GT(pixels.ofText, 20) << "no stroke is black";
    EXPECT_EQ(pixels.between, 0) << "anti-aliased strokes";
}

}  // namespace
