#include <QGuiApplication>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analyze_options.h"
#include "analyze_program.h"
#include "version.h"

namespace {

// Qt's start-up notes (an unset XDG_RUNTIME_DIR, say) would mix with the file messages.
void KeepSeriousQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << text.toStdString() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const AnalyzeArguments parsed = ParseAnalyzeArguments(args);
  if (std::holds_alternative<AnalyzeHelpRequest>(parsed)) {
    std::cout << AnalyzeHelpText();
    return ExitAllAnalyzed;
  }
  if (std::holds_alternative<AnalyzeVersionRequest>(parsed)) {
    std::cout << ProgramNameAndVersion << '\n';
    return ExitAllAnalyzed;
  }
  if (const auto* error = std::get_if<AnalyzeUsageError>(&parsed)) {
    std::cerr << "kestrava-analyze: " << error->message << '\n';
    return ExitUsage;
  }
  const auto& options = std::get<AnalyzeOptions>(parsed);
  // Only the picture needs Qt's fonts, and it needs no display.
  std::unique_ptr<QGuiApplication> app;
  if (!options.pngPath.empty()) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(KeepSeriousQtMessages);
    app = std::make_unique<QGuiApplication>(argc, argv);
  }
  std::ios::sync_with_stdio(false);
  return RunAnalyze(options, std::cout, std::cerr, std::time(nullptr));
}
