#pragma once

// The "Setup..." command of the main window.

#include <QObject>

class TForm1;

class TSetupCommand : public QObject
{
    Q_OBJECT
  public:
    explicit TSetupCommand(TForm1 &form);

    // Runs a fresh setup dialog on the settings. After OK the clipboard watch stops, its
    // button shows the new mode, and the folder tree shows or hides archives.
    void SetupBtnClick();

  private:
    TForm1 &m_form;
};
