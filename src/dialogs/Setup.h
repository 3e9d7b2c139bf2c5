#pragma once

// The setup dialog: defaults of new folder-list entries, the clipboard observation mode, the
// archive switch of the folder tree, whether deleting goes to the trash, the media tools and
// the media file types, and the special tools' page when that facility is switched on. It
// works on the settings in memory only; they reach the settings file at the end of the
// program.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TEditButton;
class TInitParam;
class TValueEdit;
class TValueSpin;

class TSetupForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TSetupForm(QWidget *parent = nullptr);

    // Shows the dialog modally, kept on top and centred on the screen, filled from param.
    // OK writes every field back into param and returns true; Cancel, Esc and the close box
    // leave param unchanged and return false.
    static bool Execute(QWidget *parent, TInitParam &param);

    // The browse button of a program field: an open-file dialog preset with the field's
    // text; the chosen file goes into the field, as a full path for the media tools and as
    // the file name alone for the special tools.
    void DRMDBGBtnClick(TEditButton *field);

  private:
    void Fill(const TInitParam &param);
    void Store(TInitParam &param) const;
    void CentreOnScreen();
    QWidget *NewGeneralPage();
    QWidget *NewMediaToolsPage();
    QWidget *NewSpecialPage();
    TEditButton *NewProgramField(const char *name);
    // Names the media tools' programs that are set but cannot start.
    void ShowMissingPrograms();

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet3 = nullptr; // the special tools' page
    QComboBox *ExtList = nullptr;
    TValueEdit *DivSize = nullptr;
    QCheckBox *SubCheck = nullptr;
    QGroupBox *CBWatcher = nullptr;
    QButtonGroup *CBWatcherItems = nullptr;
    QCheckBox *ArchCheck = nullptr;
    QCheckBox *TrashCheck = nullptr;
    TEditButton *MWPlayer = nullptr;
    QLineEdit *MediaType = nullptr;
    TValueSpin *LengthStep = nullptr;  // seconds within which "by Length" takes twins
    QComboBox *LookSimilarity = nullptr; // strict, normal, loose: how alike "by Look" takes twins
    QLabel *ProgramsMissing = nullptr; // "Not installed: vlc"
    TEditButton *MWEditor = nullptr;
    TEditButton *MWRecover = nullptr;
    TEditButton *MWEncoder = nullptr;
    TEditButton *DRMDBG = nullptr;
    TEditButton *DRM2WMV = nullptr;
    TValueSpin *WaitValue = nullptr;
    QCheckBox *SendKey = nullptr;
    QCheckBox *AutoDel = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
};
