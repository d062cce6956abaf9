// Qt's own texts in the program's language: a right click on a text box, through the window
// system, opens its menu in Chinese.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

#include "qttexts.h"
#include "userinput.h"

namespace {

TEST(QtTexts, ATextBoxsMenuSpeaksChinese) {
    const std::unique_ptr<QTranslator> chinese = platform::chineseQtTexts();
    ASSERT_TRUE(chinese) << "Qt's Chinese texts were not found";
    QApplication::installTranslator(chinese.get());
    QLineEdit box;
    box.setText(QStringLiteral("字"));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    testsupport::click(box, std::nullopt, Qt::RightButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the right click opened no menu";
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        // Without the shortcut after the tab.
        entries << action->text().section(u'\t', 0, 0);
    }
    menu->close();
    QApplication::removeTranslator(chinese.get());
    EXPECT_THAT(entries, testing::Contains(QStringLiteral("粘贴(&P)")))
        << entries.join(u'|').toStdString();
    EXPECT_THAT(entries, testing::Not(testing::Contains(QStringLiteral("&Paste"))));
}

}  // namespace
