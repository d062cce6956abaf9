// A flat toolbar button with its picture above its caption. The style shortens a caption
// that does not fit inside its margins ("添…)"), although on these narrow buttons it fits
// the button itself; this button lets the style draw the frame and the picture and writes
// the caption whole, with its access letter underlined.
#pragma once

#include <QToolButton>

namespace platform {

class SpeedButton final : public QToolButton {
    Q_OBJECT

public:
    explicit SpeedButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform
