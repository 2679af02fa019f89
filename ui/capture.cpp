#include "capture.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "atomic_file.h"
#include "capture_data.h"

QString CaptureFilePath(const QString& folder, int number) {
  return folder + "/file" + QString::number(number).rightJustified(3, '0') + ".bmp";
}

namespace {

constexpr char CaptureErrorTitle[] = "Kestrava Capture Error";

// The number's two names, both created by this capture; their destructors give them back
// unless they are committed.
struct ClaimedNumber {
  std::unique_ptr<StagedFile> picture, data;
};

// Claims the picture's name, then the data's; none when either was not created: taken tells
// whether it existed, failedPath and reason what else went wrong.
std::optional<ClaimedNumber> ClaimNumber(const QString& folder, int number, bool* taken,
                                         QString* failedPath, std::string* reason) {
  const auto claim = [&](const QString& path) -> std::unique_ptr<StagedFile> {
    const ClaimResult result = ClaimFile(path, reason);
    *taken = result == ClaimResult::Exists;
    *failedPath = path;
    return result == ClaimResult::Created ? std::make_unique<StagedFile>(path) : nullptr;
  };
  ClaimedNumber claimed;
  claimed.picture = claim(CaptureFilePath(folder, number));
  if (!claimed.picture) return std::nullopt;
  claimed.data = claim(CaptureCsvPath(claimed.picture->Path()));
  if (!claimed.data) return std::nullopt;
  return claimed;
}

void ShowCaptureError(MessageBoxes& messages, const std::string& what, const QString& path,
                      const std::string& reason) {
  messages.Show(what + " could not be written to " + path.toStdString() + ": " + reason,
                CaptureErrorTitle, MessageIcon::Exclamation);
}

}  // namespace

std::optional<QString> SaveCapture(const Surface& picture, const std::string& csv,
                                   const QString& folder, MessageBoxes& messages) {
  std::optional<ClaimedNumber> claimed;
  for (int n = 1; n <= LastCaptureNumber && !claimed; ++n) {
    bool taken = false;
    QString failedPath;
    std::string reason;
    claimed = ClaimNumber(folder, n, &taken, &failedPath, &reason);
    if (!claimed && !taken) {
      ShowCaptureError(messages, "The capture", failedPath, reason);
      return std::nullopt;
    }
  }
  if (!claimed) {
    messages.Show("Every capture file from file001.bmp to file" +
                      std::to_string(LastCaptureNumber) + ".bmp already exists in " +
                      folder.toStdString() + "; nothing was written.",
                  CaptureErrorTitle, MessageIcon::Exclamation);
    return std::nullopt;
  }
  StagedFile& bmp = *claimed->picture;
  StagedFile& data = *claimed->data;
  // Both files are written before either is renamed, so that a number never holds a picture
  // without its numbers.
  const std::vector<char> bmpBytes = picture.BmpImage();
  if (bmpBytes.empty()) {
    ShowCaptureError(messages, "The capture", bmp.Path(), std::strerror(ENOMEM));
    return std::nullopt;
  }
  if (!bmp.Write(bmpBytes)) {
    ShowCaptureError(messages, "The capture", bmp.Path(), bmp.Reason());
    return std::nullopt;
  }
  if (!data.Write(csv) || !bmp.Commit() || !data.Commit()) {
    bmp.Withdraw();
    if (!bmp.Reason().empty()) {
      ShowCaptureError(messages, "The capture", bmp.Path(), bmp.Reason());
    } else {
      ShowCaptureError(messages, "The capture data", data.Path(),
                       data.Reason() + "; the picture was not kept either");
    }
    return std::nullopt;
  }
  return bmp.Path();
}
