#pragma once

// The property dialog of a folder-list entry: its extension filter, round size and recursion
// switch. The path is shown only.

#include "core/FolderLists.h"

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class TBevelLabel;
class TValueEdit;

class TPropForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TPropForm(QWidget *parent = nullptr);

    // Shows the dialog modally with its top-left corner at the screen point topLeft, filled
    // from rec. OK writes the fields back into rec and appends the filter to extHistory when
    // no item there equals it without regard to letter case; returns true. Any other close
    // leaves both unchanged and returns false.
    static bool Execute(QWidget *parent, QPoint topLeft, TFolderRec &rec,
                        std::vector<std::string> &extHistory);

  private:
    void Fill(const TFolderRec &rec);
    void Store(TFolderRec &rec) const;

    TBevelLabel *FolderName;
    QComboBox *ExtList;
    TValueEdit *DivSize;
    QCheckBox *SubCheck;
    QPushButton *AllMediaTypes; // puts every common media extension into the filter
    QPushButton *Button1;
    QPushButton *Button2;
};
