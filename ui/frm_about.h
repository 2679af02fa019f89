#pragma once
// The about box: title, version, credits and a performance note, with OK and System Info.
// Shown modally and destroyed afterwards; OK is pressed by Enter and by Esc alike.
#include <QDialog>

#include "system_info.h"

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
  Q_OBJECT

 public:
  explicit frmAbout(SystemInfoServices& systemInfo, QWidget* parent = nullptr);

  QLabel* picIcon;
  QLabel* lblTitle;
  QLabel* lblVersion;
  QLabel* lblAuthor;
  QLabel* lblFftCredit;
  QLabel* lblFftSource;
  QLabel* lblDisclaimer;
  QPushButton* cmdOK;
  QPushButton* cmdSysInfo;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();

  SystemInfoServices& m_systemInfo;
};

// "Version " with the major and minor numbers in decimal: 1 and 80 give "Version 1.80".
QString VersionText(int major, int minor);
