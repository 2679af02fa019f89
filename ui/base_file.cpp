#include "base.h"

void Base::OnCmdFileClick() {}

void Base::OnFilesDropped(const QStringList&) {}
