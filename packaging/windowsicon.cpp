// windowsicon SOURCE OUT SIZE...: writes the picture SOURCE as the Windows icon file OUT, one
// PNG image for every SIZE (16 to 256 pixels), as Windows Vista and later read them. A build
// step: the program's icon in Explorer, the task bar and the title bar.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <optional>
#include <vector>

#include "iconscale.h"

namespace {

using namespace Qt::StringLiterals;

constexpr int kLargestSize = 256;

void putLittleEndian(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// The icon file: a header, a directory entry for each image, then the images.
QByteArray iconFile(const std::vector<std::pair<int, QByteArray>>& images) {
    constexpr int kHeaderBytes = 6;
    constexpr int kEntryBytes = 16;
    QByteArray out;
    putLittleEndian(out, 0, 2);  // reserved
    putLittleEndian(out, 1, 2);  // an icon, not a cursor
    putLittleEndian(out, static_cast<quint32>(images.size()), 2);
    quint32 offset = kHeaderBytes + kEntryBytes * static_cast<quint32>(images.size());
    for (const auto& [size, png] : images) {
        // 256 pixels is written as 0.
        putLittleEndian(out, static_cast<quint32>(size % 256), 1);
        putLittleEndian(out, static_cast<quint32>(size % 256), 1);
        putLittleEndian(out, 0, 1);   // no palette
        putLittleEndian(out, 0, 1);   // reserved
        putLittleEndian(out, 1, 2);   // colour planes
        putLittleEndian(out, 32, 2);  // bits per pixel
        putLittleEndian(out, static_cast<quint32>(png.size()), 4);
        putLittleEndian(out, offset, 4);
        offset += static_cast<quint32>(png.size());
    }
    for (const auto& image : images) {
        out.append(image.second);
    }
    return out;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: windowsicon SOURCE OUT SIZE...\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "windowsicon: cannot read the picture %s\n", argv[1]);
        return 1;
    }
    std::vector<std::pair<int, QByteArray>> images;
    for (int index = 3; index < argc; ++index) {
        const std::optional<int> size = parseIconSize(argv[index], kLargestSize);
        if (!size) {
            std::fprintf(stderr, "windowsicon: %s is no icon size (1 to %d pixels)\n", argv[index],
                         kLargestSize);
            return 2;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!scaledIcon(picture, *size)
                 .convertToFormat(QImage::Format_ARGB32)
                 .save(&buffer, "PNG")) {
            std::fprintf(stderr, "windowsicon: cannot make the %d-pixel image\n", *size);
            return 1;
        }
        images.emplace_back(*size, png);
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(iconFile(images)) < 0) {
        std::fprintf(stderr, "windowsicon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
