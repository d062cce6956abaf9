#include "userinput.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QString>
#include <QTest>
#include <QWidget>

namespace testsupport {

void typeKeys(QWidget& box, const QString& text) {
    box.setFocus();
    for (const QChar c : text) {
        if (c == u'\n') {
            QTest::keyClick(&box, Qt::Key_Return);
        } else if (c.unicode() < 0x80) {
            QTest::keyClicks(&box, QString(c));
        } else {
            QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void sendCharacterKeys(QWidget& box, const QString& text) {
    box.setFocus();
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void retype(QWidget& box, const QString& text) {
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Delete);
    typeKeys(box, text);
}

void paste(QWidget& box, const QString& text) {
    QApplication::clipboard()->setText(text);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
}

void commitFromInputMethod(QWidget& box, const QString& text) {
    box.setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(&box, &commit);
}

void composeAndCommit(QWidget& box, const QString& text) {
    box.setFocus();
    QInputMethodEvent composing(QStringLiteral("pinyin"), {});
    QApplication::sendEvent(&box, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(&box, &commit);
}

}  // namespace testsupport
