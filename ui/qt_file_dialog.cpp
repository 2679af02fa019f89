#include "qt_file_dialog.h"

#include <QDir>
#include <QFileDialog>

QString QtFileDialog::AskOpen(QWidget* owner) {
  return QFileDialog::getOpenFileName(owner, QStringLiteral("Wave file to open:"),
                                      QDir::currentPath(),
                                      QStringLiteral("Wave Files (*.wav);;All Files (*.*)"));
}
