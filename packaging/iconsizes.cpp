// iconsizes SOURCE NAME FOLDER SIZE...: writes the picture SOURCE as FOLDER/<SIZE>x<SIZE>/apps/
// NAME.png for every SIZE, the layout of an icon theme. A build step: the program's own icon in
// the sizes a desktop's menu and task bar ask for.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <optional>

#include "iconscale.h"

namespace {

using namespace Qt::StringLiterals;

constexpr int kLargestSize = 1024;

bool writeSize(const QImage& picture, const QString& name, const QString& folder, int size) {
    const QString sizeFolder = u"%1/%2x%2/apps"_s.arg(folder).arg(size);
    const QString path = u"%1/%2.png"_s.arg(sizeFolder, name);
    if (!QDir().mkpath(sizeFolder) || !scaledIcon(picture, size).save(path, "PNG")) {
        std::fprintf(stderr, "iconsizes: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: iconsizes SOURCE NAME FOLDER SIZE...\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QImage picture(source);
    if (picture.isNull()) {
        std::fprintf(stderr, "iconsizes: cannot read the picture %s\n", argv[1]);
        return 1;
    }
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    for (int index = 4; index < argc; ++index) {
        const std::optional<int> size = parseIconSize(argv[index], kLargestSize);
        if (!size) {
            std::fprintf(stderr, "iconsizes: %s is no icon size (1 to %d pixels)\n", argv[index],
                         kLargestSize);
            return 2;
        }
        if (!writeSize(picture, name, folder, *size)) {
            return 1;
        }
    }
    return 0;
}
