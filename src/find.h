// The search window `fin`: finds the first note, or the next one after the current note,
// whose title or content holds a keyword, and makes it current so that the main window's
// grid and content view show it. It moves the store's cursor and changes nothing else.
// A small window that stays above the others (a plain top-level window, not a tool window,
// which would lose its minimise button under several window managers); closing it only hides
// it. A search that fails on the store (one that is not open, a pending note that cannot be
// written) ends as one that found nothing; the search from the first note says first that it
// failed.
#pragma once

#include <QScopeGuard>
#include <QWidget>

#include <functional>
#include <string>

#include "dialogs.h"

namespace store {
class NoteTable;
}

class QLineEdit;
class QRadioButton;
class QToolButton;

class Tfin final : public QWidget {
    Q_OBJECT

public:
    // Searches the notes of `notes`, the store the main window shares.
    Tfin(platform::Dialogs& dialogs, store::NoteTable& notes, QWidget* parent = nullptr);

    void SpeedButton1Click();
    void SpeedButton2Click();

private:
    void createLayout();
    void connectSignals();
    bool eventFilter(QObject* watched, QEvent* event) override;

    int scopeField() const;
    bool moveToMatchOrLast(int fromRow) const;
    std::string keyword() const;
    QScopeGuard<std::function<void()>> keywordBoxDisabled();
    void enableKeywordBox();

    platform::Dialogs& dialogs_;
    store::NoteTable& notes_;
    QRadioButton* che1 = nullptr;
    QRadioButton* che2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    bool keywordHadFocus_ = false;
};

extern Tfin* fin;
